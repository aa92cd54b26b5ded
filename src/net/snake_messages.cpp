// Messages that create, turn, move, grow, shrink and remove snakes. The server owns the body
// points; we only smooth how each change is shown, through the snake's and the view's easing
// rings, while the snake is on screen.
//
//   onSnakeMessage     "s": a snake with its whole body, or its removal
//   onTurnMessage      "e" "E" "3" "4" "5": turn direction, heading, wanted heading, speed
//   onFullnessMessage  "h"
//   onTailMessage      "r": the oldest live tail point starts dying
//   onMoveMessage      "g" "n" "G" "N": a new head point, then the head pushed ahead by our lateness
#include <algorithm>
#include <cmath>
#include <optional>

#include "net/text_units.h"
#include "proto/wire.h"
#include "shell/main.h"
#include "world/easing.h"

namespace wrendal {

namespace {

Snake* known(std::unordered_map<int, SnakeRef>& os, int id) {
  auto it = os.find(id);
  return it == os.end() ? nullptr : it->second.get();
}

struct TurnFields {
  std::optional<int> dir;
  std::optional<double> ang, wang, sp;
};

// Which fields an "e"-family message holds depends on the protocol and on its length alone.
TurnFields readTurn(const uint8_t* f, size_t n, int protocol) {
  using namespace proto;
  TurnFields t;
  const char c = char(f[2]);
  if (protocol >= 6) {
    if (n == 8) {
      t.dir = c == 'e' ? 1 : 2;
      t.ang = angle8(f + 5);
      t.wang = angle8(f + 6);
      t.sp = speed8(f + 7);
    } else if (n == 7) {
      switch (c) {
        case 'e': t.ang = angle8(f + 5), t.sp = speed8(f + 6); break;
        case 'E': t.dir = 1, t.wang = angle8(f + 5), t.sp = speed8(f + 6); break;
        case '4': t.dir = 2, t.wang = angle8(f + 5), t.sp = speed8(f + 6); break;
        case '3': t.dir = 1, t.ang = angle8(f + 5), t.wang = angle8(f + 6); break;
        case '5': t.dir = 2, t.ang = angle8(f + 5), t.wang = angle8(f + 6); break;
      }
    } else if (n == 6) {
      switch (c) {
        case 'e': t.ang = angle8(f + 5); break;
        case 'E': t.dir = 1, t.wang = angle8(f + 5); break;
        case '4': t.dir = 2, t.wang = angle8(f + 5); break;
        case '3': t.sp = speed8(f + 5); break;
      }
    }
  } else if (protocol >= 3) {
    const bool three = c == '3';
    const int d = c == 'e' ? 1 : 2;
    if (n == 10 || n == 9) {
      if (!three) t.dir = d;
      t.ang = angle16(f + 5);
      t.wang = angle16(f + 7);
      if (n == 10) t.sp = speed8(f + 9);
    } else if (n == 8) {
      if (three) {
        t.ang = angle16(f + 5);
      } else {
        t.dir = d;
        t.wang = angle16(f + 5);
      }
      t.sp = speed8(f + 7);
    } else if (n == 7) {
      if (three) {
        t.ang = angle16(f + 5);
      } else {
        t.dir = d;
        t.wang = angle16(f + 5);
      }
    } else if (n == 6) {
      t.sp = speed8(f + 5);
    }
  } else {
    switch (n - 3) {
      case 11: t.dir = digit8(f + 5), t.ang = angle24(f + 6), t.wang = angle24(f + 9), t.sp = speed16(f + 12); break;
      case 9: t.dir = digit8(f + 5), t.ang = angle24(f + 6), t.wang = angle24(f + 9); break;
      case 8: t.dir = digit8(f + 5), t.wang = angle24(f + 6), t.sp = speed16(f + 9); break;
      case 7: t.ang = angle24(f + 5), t.sp = speed16(f + 8); break;
      case 6: t.dir = digit8(f + 5), t.wang = angle24(f + 6); break;
      case 5: t.ang = angle24(f + 5); break;
      case 4: t.sp = speed16(f + 5); break;
    }
  }
  return t;
}

}  // namespace

void Main::onTurnMessage(const uint8_t* f, size_t n) {
  if (shortMessage(f, n, 5)) return;
  const TurnFields t = readTurn(f, n, protocol_version);
  Snake* o = known(os, int(proto::readU16(f + 3)));
  if (!o) return;
  if (t.dir) o->dir = *t.dir;
  if (t.ang) {
    if (o->iiv) {
      // the shown heading turns over the next ticks instead of jumping
      double da = std::fmod(*t.ang - o->ang, pi2);
      if (da < 0) da += pi2;
      if (da > pi1) da -= pi2;
      addEasing(o->fas, o->fapos, afas, da);
      o->fatg = afc;
    }
    o->ang = *t.ang;
  }
  if (t.wang) {
    o->wang = *t.wang;
    // our own eyes follow the player's steering, not the server
    if (o != snake.get()) o->eang = *t.wang;
  }
  if (t.sp) {
    o->sp = *t.sp;
    o->spang = std::min(1.0, o->sp / spangdv);
  }
}

void Main::onFullnessMessage(const uint8_t* f, size_t n) {
  if (shortMessage(f, n, 8)) return;
  Snake* o = known(os, int(proto::readU16(f + 3)));
  if (!o) return;
  o->fam = proto::frac24(f + 5);
  snl(*o);
}

void Main::onTailMessage(const uint8_t* f, size_t n) {
  if (shortMessage(f, n, 5)) return;
  Snake* o = known(os, int(proto::readU16(f + 3)));
  if (!o) return;
  // the fullness needs all three of its bytes
  if (n >= 8) o->fam = proto::frac24(f + 5);
  for (auto& p : o->pts) {
    if (p->dying) continue;
    p->dying = true;
    --o->sct;
    sizeRefresh(*o);
    break;
  }
  snl(*o);
}

void Main::onMoveMessage(const uint8_t* f, size_t n) {
  if (!playing) return;
  const char c = char(f[2]);
  const bool grew = c == 'n' || c == 'N';
  const bool relative = protocol_version >= 3 && (c == 'G' || c == 'N');
  const size_t posBytes = protocol_version >= 3 ? (relative ? 2 : 4) : 6;
  if (shortMessage(f, n, 5 + posBytes + (grew ? 3 : 0))) return;
  Snake* o = known(os, int(proto::readU16(f + 3)));
  if (!o) return;
  // the new point
  double x, y;
  if (relative) {
    if (o->pts.empty()) return;  // nothing to step from
    const SnakePoint& prev = *o->pts.back();
    x = prev.xx + f[5] - 128.0;
    y = prev.yy + f[6] - 128.0;
  } else if (protocol_version >= 3) {
    x = proto::coord16(f + 5);
    y = proto::coord16(f + 7);
  } else {
    x = proto::coord24(f + 5);
    y = proto::coord24(f + 8);
  }
  if (grew) o->fam = proto::frac24(f + 5 + posBytes);
  // the server's point becomes the new head
  SnakePoint* np = appendHeadPoint(*o, x, y, grew);
  // the new point is first drawn where the head is drawn
  if (o->iiv) addPointCorrection(*np, o->xx + o->fx - x, o->yy + o->fy - y, 1);
  // remember the own shown head: the camera eases from it
  const bool own = o == snake.get();
  if (own) {
    ovxx = o->xx + o->fx;
    ovyy = o->yy + o->fy;
  }
  // the server's point is some ms old: push the head on by as far as it has gone since
  const double csp = o->sp * (etm / 8) / 4 * lag_mult;
  const double ox = o->xx, oy = o->yy, ochl = o->chl - 1;
  o->chl = csp / o->msl;
  o->xx = x + std::cos(o->ang) * csp;
  o->yy = y + std::sin(o->ang) * csp;
  // in view, the jump is eased in over the next ticks
  if (o->iiv) {
    addEasing(o->fxs, o->fpos, rfas, o->xx - ox);
    addEasing(o->fys, o->fpos, rfas, o->yy - oy);
    addEasing(o->fchls, o->fpos, rfas, o->chl - ochl);
    o->fx = o->fxs[size_t(o->fpos)];
    o->fy = o->fys[size_t(o->fpos)];
    o->fchl = o->fchls[size_t(o->fpos)];
    o->ftg = rfc;
  }
  // the camera follows the own head at once (appendHeadPoint did the rest)
  if (own) followOwnHead(ovxx, ovyy);
}

void Main::onSnakeMessage(const uint8_t* f, size_t n) {
  using namespace proto;
  if (n > 9) {
    // an addition
    if (shortMessage(f, n, 25)) return;
    const size_t L = f[24];
    if (shortMessage(f, n, 31 + L)) return;
    const int id = int(readU16(f + 3));
    const double ang = angle24(f + 5);
    const double wang = angle24(f + 9);
    const double sp = speed16(f + 12);
    const double fam = frac24(f + 14);
    const int skin = int(f[17]);
    const double hx = coord24(f + 18), hy = coord24(f + 21);
    // the body, tail first: one absolute point, then half-unit steps
    PointList pts;
    const size_t count = 1 + (n - 31 - L) / 2;
    pts.reserve(count);
    double px = coord24(f + 25 + L), py = coord24(f + 28 + L);
    for (size_t k = 0; k < count; ++k) {
      double ebx = 0, eby = 0;
      if (k > 0) {
        const uint8_t* d = f + 31 + L + 2 * (k - 1);
        ebx = (d[0] - 127) / 2.0;
        eby = (d[1] - 127) / 2.0;
        px += ebx;
        py += eby;
      }
      auto p = takePoint(px, py);
      p->ebx = ebx;
      p->eby = eby;
      p->pid = int(k);
      pts.push_back(std::move(p));
    }
    const double nx = px, ny = py;
    SnakeRef o = newSnake(id, hx, hy, skin, ang, std::move(pts));
    o->cpid = int(count);
    if (!snake) {
      // the first snake after the setup message is ours
      snake = o;
      view_xx = lvx = nx;
      view_yy = lvy = ny;
      twang = ang;
      o->nick = my_nick;
    } else {
      std::string nick = textOfBytes(f + 25, L);
      o->nick = gdnm(nick) ? nick : std::string();
    }
    o->eang = o->wang = wang;
    o->sp = sp;
    o->spang = std::min(1.0, sp / spangdv);
    o->fam = fam;
    sizeRefresh(*o);
    o->sep = o->wsep;
    snl(*o);
    return;
  }
  // a removal: 1 the snake died (it fades out), anything else it left the view
  if (shortMessage(f, n, 6)) return;
  const int id = int(readU16(f + 3));
  const bool died = f[5] == 1;
  for (size_t i = snakes.size(); i-- > 0;) {
    Snake& o = *snakes[i];
    if (o.id != id) continue;
    if (died) {
      killSnake(o);
    } else {
      SnakeRef keep = snakes[i];
      removeSnakeNow(o);
      o.id = -1234;
    }
    break;
  }
}

}  // namespace wrendal

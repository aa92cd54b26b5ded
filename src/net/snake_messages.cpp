// Messages that create, turn, move, grow, shrink and remove snakes: each is decoded, and handed
// to the world for the snake it names (world/server_updates.cpp smooths what it shows).
//
//   onSnakeMessage     "s": a snake with its whole body, or its removal
//   onTurnMessage      "e" "E" "3" "4" "5": turn direction, heading, wanted heading, speed
//   onFullnessMessage  "h"
//   onTailMessage      "r": the oldest live tail point starts dying
//   onMoveMessage      "g" "n" "G" "N": a new head point
#include <algorithm>

#include "filter/filter_state.h"
#include "net/net_client.h"
#include "net/net_events.h"
#include "net/text_units.h"
#include "proto/text_clean.h"
#include "world/world.h"

namespace wrendal {

namespace {

Snake* known(std::unordered_map<int, SnakeRef>& os, int id) {
  auto it = os.find(id);
  return it == os.end() ? nullptr : it->second.get();
}

}  // namespace

void NetClient::onTurnMessage(const uint8_t* f, size_t n) {
  proto::TurnMessage m;
  if (!decodeInbound(f, n, m)) return;
  if (Snake* o = known(world_.os, m.id)) world_.applyServerTurn(*o, m);
}

void NetClient::onFullnessMessage(const uint8_t* f, size_t n) {
  proto::FullnessMessage m;
  if (!decodeInbound(f, n, m)) return;
  Snake* o = known(world_.os, m.id);
  if (!o) return;
  o->fam = m.fam;
  world_.updateShownLength(*o);
}

void NetClient::onTailMessage(const uint8_t* f, size_t n) {
  proto::TailMessage m;
  if (!decodeInbound(f, n, m)) return;
  if (Snake* o = known(world_.os, m.id)) world_.applyServerTail(*o, m.fam);
}

void NetClient::onMoveMessage(const uint8_t* f, size_t n) {
  if (!playing) return;
  proto::MoveMessage m;
  if (!decodeInbound(f, n, m)) return;
  Snake* o = known(world_.os, m.id);
  if (!o) return;
  double x = m.x, y = m.y;
  if (m.relative) {
    if (o->pts.empty()) return;  // nothing to step from
    x += o->pts.back()->xx;
    y += o->pts.back()->yy;
  }
  world_.applyServerMove(*o, x, y, m.grew, m.fam, etm, lag_mult);
}

void NetClient::onSnakeMessage(const uint8_t* f, size_t n) {
  proto::SnakeMessage& m = in_snake;
  if (!decodeInbound(f, n, m)) return;
  if (m.removal) {
    // 1: the snake died (it fades out); anything else: it left the view
    std::vector<SnakeRef>& snakes = world_.snakes;
    for (size_t i = snakes.size(); i-- > 0;) {
      Snake& o = *snakes[i];
      if (o.id != m.id) continue;
      if (m.died) {
        world_.killSnake(o);
      } else {
        SnakeRef keep = snakes[i];
        world_.removeSnakeNow(o);
        o.id = -1234;
      }
      break;
    }
    return;
  }
  // the body, tail first, each point numbered and knowing its step from the one before
  PointList pts;
  pts.reserve(m.pts.size());
  for (size_t k = 0; k < m.pts.size(); ++k) {
    auto p = world_.takePoint(m.pts[k].x, m.pts[k].y);
    if (k > 0) {
      p->ebx = m.pts[k].x - m.pts[k - 1].x;
      p->eby = m.pts[k].y - m.pts[k - 1].y;
    }
    p->pid = int(k);
    pts.push_back(std::move(p));
  }
  const proto::Point newest = m.pts.back();
  SnakeRef o = world_.newSnake(m.id, m.x, m.y, m.skin, m.ang, std::move(pts));
  o->cpid = int(m.pts.size());
  World& w = world_;
  const bool own = !w.snake;
  if (own) {
    // the first snake after the setup message is ours
    w.snake = o;
    w.view_xx = w.lvx = newest.x;
    w.view_yy = w.lvy = newest.y;
    o->nick = w.my_nick;
  } else {
    std::string nick = proto::cleanText(textOfBytes(m.nick));
    o->nick = filter_.gdnm(nick) ? nick : std::string();
  }
  o->eang = o->wang = m.wang;
  o->sp = m.sp;
  o->spang = std::min(1.0, m.sp / w.spangdv);
  o->fam = m.fam;
  w.sizeRefresh(*o);
  o->sep = o->wsep;
  w.updateShownLength(*o);
  if (own) events_.ownSnakeAppeared(m.ang);
}

}  // namespace wrendal

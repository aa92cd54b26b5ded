#include "server/views_messages.h"

#include <algorithm>
#include <cmath>

#include "proto/wire.h"

namespace server::msg {

namespace {

proto::WireWriter letter(char c) {
  proto::WireWriter w;
  w.u8(uint8_t(c));
  return w;
}

// Names and messages travel one byte per character; a name never needs more than its length byte.
void text(proto::WireWriter& w, const std::string& s, size_t max) {
  size_t n = std::min(s.size(), max);
  w.raw(s.data(), n);
}

uint32_t scaledParam(double v, double scale, uint32_t max) {
  double x = std::round(v * scale);
  if (!(x > 0)) return 0;
  return x >= max ? max : uint32_t(x);
}

int pelletSize(double sz) { return std::clamp(int(std::lround(sz * 5)), 0, 255); }

}  // namespace

Bytes setup(const ArenaParams& p, int protocol) {
  auto w = letter('a');
  w.u24(uint32_t(std::clamp(p.gameRadius, 0, 0xFFFFFF)));
  w.u16(uint32_t(std::clamp(p.mscps, 0, 0xFFFF)));
  w.u16(uint32_t(std::clamp(p.sectorSize, 0, 0xFFFF)));
  w.u16(0);  // not read by the client
  w.u8(scaledParam(p.spangdv, 10, 255));
  w.u16(scaledParam(p.normalSpeed1, 100, 65535));
  w.u16(scaledParam(p.normalSpeed2, 100, 65535));
  w.u16(scaledParam(p.normalSpeed3, 100, 65535));
  w.u16(scaledParam(p.mamu, 1000, 65535));
  w.u16(scaledParam(p.mamu2, 1000, 65535));
  w.u16(scaledParam(p.cst, 1000, 65535));
  w.u8(uint32_t(std::clamp(protocol, 0, 255)));
  return w.bytes;
}

Bytes snakeAdd(const ArenaSnake& s) {
  auto w = letter('s');
  w.u16(uint32_t(s.id));
  w.angle24(s.ang);
  w.digit8(s.dir);
  w.angle24(s.wang);
  w.speed16(s.sp);
  w.frac24(s.fam);
  w.u8(uint32_t(s.skin) & 0xFF);
  w.coord24(s.xx);
  w.coord24(s.yy);
  size_t n = std::min<size_t>(s.nick.size(), 255);
  w.u8(uint32_t(n));
  text(w, s.nick, n);
  if (s.pts.empty()) {
    // a body of one point under the head: the client counts points from the frame length
    w.coord24(std::round(s.xx));
    w.coord24(std::round(s.yy));
    return w.bytes;
  }
  // The oldest point in whole units, then half-unit steps measured from where the client will
  // have put the point before, so rounding never adds up along the body; newer points lie on
  // whole units, so the newest comes out exact.
  double cx = std::round(s.pts.front().xx), cy = std::round(s.pts.front().yy);
  w.coord24(cx);
  w.coord24(cy);
  for (size_t i = 1; i < s.pts.size(); ++i) {
    long bx = std::clamp(std::lround((s.pts[i].xx - cx) * 2) + 127, 0L, 255L);
    long by = std::clamp(std::lround((s.pts[i].yy - cy) * 2) + 127, 0L, 255L);
    w.u8(uint32_t(bx));
    w.u8(uint32_t(by));
    cx += (bx - 127) / 2.0;
    cy += (by - 127) / 2.0;
  }
  return w.bytes;
}

Bytes snakeRemove(int id, bool died) {
  auto w = letter('s');
  w.u16(uint32_t(id));
  w.u8(died ? 1 : 0);
  return w.bytes;
}

Bytes heading(const ArenaSnake& s, int protocol) {
  // A snake going straight is sent as turning by nothing: the client stops on the wanted heading.
  if (protocol >= 6) {
    auto w = letter(s.dir == 2 ? 'E' : 'e');
    w.u16(uint32_t(s.id));
    w.angle8(s.ang);
    w.angle8(s.wang);
    w.speed8(s.sp);
    return w.bytes;
  }
  if (protocol >= 3) {
    auto w = letter(s.dir == 2 ? 'E' : 'e');
    w.u16(uint32_t(s.id));
    w.angle16(s.ang);
    w.angle16(s.wang);
    w.speed8(s.sp);
    return w.bytes;
  }
  auto w = letter('e');
  w.u16(uint32_t(s.id));
  w.digit8(s.dir);
  w.angle24(s.ang);
  w.angle24(s.wang);
  w.speed16(s.sp);
  return w.bytes;
}

Bytes move(int id, double x, double y, double px, double py, bool grew, double fam, int protocol) {
  proto::WireWriter w;
  if (protocol >= 3) {
    long dx = std::lround(x - px), dy = std::lround(y - py);
    bool exact = double(dx) == x - px && double(dy) == y - py;
    if (exact && dx >= -128 && dx <= 127 && dy >= -128 && dy <= 127) {
      w = letter(grew ? 'N' : 'G');
      w.u16(uint32_t(id));
      w.u8(uint32_t(dx + 128));
      w.u8(uint32_t(dy + 128));
    } else {
      w = letter(grew ? 'n' : 'g');
      w.u16(uint32_t(id));
      w.coord16(x);
      w.coord16(y);
    }
  } else {
    w = letter(grew ? 'n' : 'g');
    w.u16(uint32_t(id));
    w.coord24(x);
    w.coord24(y);
  }
  if (grew) w.frac24(fam);
  return w.bytes;
}

Bytes tail(int id, double fam) {
  auto w = letter('r');
  w.u16(uint32_t(id));
  w.frac24(fam);
  return w.bytes;
}

Bytes fullness(int id, double fam) {
  auto w = letter('h');
  w.u16(uint32_t(id));
  w.frac24(fam);
  return w.bytes;
}

Bytes foodBatch(const std::vector<ArenaFood>& foods, size_t from, size_t count) {
  auto w = letter('F');
  for (size_t i = from; i < foods.size() && i < from + count; ++i) {
    const ArenaFood& f = foods[i];
    w.u8(uint32_t(f.colour) & 0xFF);
    w.u16(uint32_t(f.x));
    w.u16(uint32_t(f.y));
    w.u8(uint32_t(pelletSize(f.sz)));
  }
  return w.bytes;
}

Bytes foodAdd(const ArenaFood& f) {
  auto w = letter(f.fast ? 'b' : 'f');
  w.u8(uint32_t(f.colour) & 0xFF);
  w.u16(uint32_t(f.x));
  w.u16(uint32_t(f.y));
  w.u8(uint32_t(pelletSize(f.sz)));
  return w.bytes;
}

Bytes foodEaten(int x, int y, int eater) {
  auto w = letter('c');
  w.u16(uint32_t(x));
  w.u16(uint32_t(y));
  if (eater >= 0) w.u16(uint32_t(eater));
  return w.bytes;
}

Bytes sectorDrop(int sx, int sy, int protocol) {
  auto w = letter('w');
  if (protocol >= 8) {
    w.u8(uint32_t(sx) & 0xFF);
    w.u8(uint32_t(sy) & 0xFF);
  } else {
    w.u8(0);  // any mode but 1 drops the sector
    w.u16(uint32_t(sx) & 0xFFFF);
    w.u16(uint32_t(sy) & 0xFFFF);
  }
  return w.bytes;
}

Bytes preyAdd(const ArenaPrey& p) {
  auto w = letter('y');
  w.u16(uint32_t(p.id));
  w.u8(uint32_t(p.colour) & 0xFF);
  w.coord24(p.xx);
  w.coord24(p.yy);
  w.u8(uint32_t(pelletSize(p.sz)));
  w.digit8(p.dir);
  w.angle24(p.wang);  // the wanted heading comes first here
  w.angle24(p.ang);
  w.speed16(p.sp);
  return w.bytes;
}

Bytes preyRemove(int id, int eater) {
  auto w = letter('y');
  w.u16(uint32_t(id));
  if (eater >= 0) w.u16(uint32_t(eater));
  return w.bytes;
}

Bytes preyMove(const ArenaPrey& p) {
  auto w = letter('j');
  w.u16(uint32_t(p.id));
  // places travel in steps of 3: x = 1 + 3 × the number sent
  w.u16(uint32_t(std::clamp(std::lround((p.xx - 1) / 3), 0L, 65535L)));
  w.u16(uint32_t(std::clamp(std::lround((p.yy - 1) / 3), 0L, 65535L)));
  w.digit8(p.dir);
  w.angle24(p.ang);
  w.angle24(p.wang);
  w.speed16(p.sp);
  return w.bytes;
}

Bytes leaderboard(int ownRow, int rank, int count, const std::vector<LeaderRow>& rows) {
  auto w = letter('l');
  w.u8(uint32_t(std::clamp(ownRow, 0, 255)));
  w.u16(uint32_t(std::clamp(rank, 0, 65535)));
  w.u16(uint32_t(std::clamp(count, 0, 65535)));
  for (const auto& r : rows) {
    w.u16(uint32_t(std::clamp(r.sct, 0, 65535)));
    w.frac24(r.fam);
    w.u8(uint32_t(r.colour) & 0xFF);
    size_t n = std::min<size_t>(r.name.size(), 255);
    w.u8(uint32_t(n));
    text(w, r.name, n);
  }
  return w.bytes;
}

Bytes todaysLongest(int sct, double fam, const std::string& name, const std::string& message) {
  auto w = letter('m');
  w.u24(uint32_t(std::clamp(sct, 0, 0xFFFFFF)));
  w.frac24(fam);
  size_t n = std::min<size_t>(name.size(), 255);
  w.u8(uint32_t(n));
  text(w, name, n);
  text(w, message, message.size());
  return w.bytes;
}

Bytes death(int value) {
  auto w = letter('v');
  w.u8(uint32_t(value) & 0xFF);
  return w.bytes;
}

Bytes pong() { return letter('p').bytes; }

int skinColour(int skin) {
  // the first colour of each skin's pattern; plain skins are one colour each
  static const int first[44] = {0,  1,  2,  3,  4,  5,  6,  7,  8,  7,  9,  11, 7,  14, 9,  0,  15, 9,  7,  9,  3,  3,
                                5,  16, 23, 21, 24, 25, 18, 11, 10, 10, 20, 12, 7,  7,  16, 22, 18, 23, 26, 27, 2,  28};
  if (skin >= 0 && skin < 44) return first[skin];
  return ((skin % 8) + 8) % 8;  // unknown skins fold into the plain ones, as the client folds them
}

}  // namespace server::msg

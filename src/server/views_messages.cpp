/*
 * Builds the bytes of the server's outbound messages: a function copies arena values or its
 * arguments into a proto struct, and proto::encode turns that into the returned buffer. Nothing is
 * stored between calls, so they may come in any order. Where the version matters the caller passes
 * protocol; elsewhere kAnyVersion goes to the encoder. skinColour stands apart: it encodes nothing
 * and maps a skin number to a palette colour.
 */
#include "server/views_messages.h"

#include <algorithm>
#include <cmath>

#include "proto/constants.h"
#include "proto/messages.h"

namespace server::msg {

// What each message tells, taken from the arena; the layouts are all in proto/messages.

namespace {
// for the layouts that are the same at every version
constexpr int kAnyVersion = proto::kDefaultProtocolVersion;
}  // namespace

Bytes setup(const ArenaParams& p, int protocol) {
  // The sizes are unsigned in the message, so a negative setting is raised to 0 first; cast
  // directly, -1 would become 4294967295.
  const proto::SetupMessage m{.gameRadius = uint32_t(std::max(0, p.gameRadius)),
                              .mscps = uint32_t(std::max(0, p.mscps)),
                              .sectorSize = uint32_t(std::max(0, p.sectorSize)),
                              .spangdv = p.spangdv,
                              .normalSpeed1 = p.normalSpeed1,
                              .normalSpeed2 = p.normalSpeed2,
                              .normalSpeed3 = p.normalSpeed3,
                              .mamu = p.mamu,
                              .mamu2 = p.mamu2,
                              .cst = p.cst,
                              .version = protocol};
  return proto::encode(m, protocol);
}

Bytes snakeAdd(const ArenaSnake& s) {
  proto::SnakeMessage m{.id = s.id, .ang = s.ang, .wang = s.wang, .sp = s.sp, .fam = s.fam, .dir = s.dir,
                        .skin = s.skin, .x = s.xx, .y = s.yy, .nick = s.nick, .pts = {}};
  m.pts.reserve(s.pts.size());
  for (const ArenaPoint& p : s.pts) m.pts.push_back({p.xx, p.yy});
  return proto::encode(m, kAnyVersion);
}

Bytes snakeRemove(int id, bool died) {
  proto::SnakeMessage m;
  m.id = id;
  m.removal = true;
  m.died = died;
  return proto::encode(m, kAnyVersion);
}

// From version 3 any dir other than 2 goes out as 1, so 0 becomes 1; before that s.dir is sent as
// it stands.
Bytes heading(const ArenaSnake& s, int protocol) {
  // From version 3 the letter carries the direction: a snake going straight is sent as turning
  // by nothing, and the client stops on the wanted heading.
  const int dir = protocol >= 3 ? (s.dir == 2 ? 2 : 1) : s.dir;
  return proto::encode(proto::TurnMessage{.id = s.id, .dir = dir, .ang = s.ang, .wang = s.wang, .sp = s.sp}, protocol);
}

Bytes move(int id, double x, double y, double px, double py, bool grew, double fam, int protocol) {
  // The version is used twice, to build the step from (px, py) to (x, y) and to lay it out, and
  // both must agree.
  return proto::encode(proto::moveBetween(id, x, y, px, py, grew, fam, protocol), protocol);
}

Bytes tail(int id, double fam) { return proto::encode(proto::TailMessage{id, fam}, kAnyVersion); }

Bytes fullness(int id, double fam) {
  return proto::encode(proto::FullnessMessage{id, fam}, kAnyVersion);
}

namespace {
proto::Pellet pelletOf(const ArenaFood& f) { return {f.colour, f.x, f.y, f.sz}; }
}  // namespace

Bytes foodBatch(const std::vector<ArenaFood>& foods, size_t from, size_t count) {
  proto::FoodBatchMessage m;
  // Stops at the end of foods or after count pellets, whichever comes first: with 10 foods, from 8
  // and count 5 it takes items 8 and 9. A from past the end gives an empty batch.
  for (size_t i = from; i < foods.size() && i < from + count; ++i) m.pellets.push_back(pelletOf(foods[i]));
  return proto::encode(m, kAnyVersion);
}

Bytes foodAdd(const ArenaFood& f) {
  return proto::encode(proto::FoodMessage{f.fast, pelletOf(f)}, kAnyVersion);
}

Bytes foodEaten(int x, int y, int eater) {
  proto::FoodEatenMessage m{x, y, std::nullopt};
  // Id 0 counts as an eater; only a negative id leaves the optional field unset.
  if (eater >= 0) m.eater = eater;
  return proto::encode(m, kAnyVersion);
}

Bytes sectorDrop(int sx, int sy, int protocol) {
  // before version 8 the mode travels too: any but 1 drops the sector
  return proto::encode(proto::SectorDropMessage{0, sx, sy}, protocol);
}

Bytes preyAdd(const ArenaPrey& p) {
  return proto::encode(proto::PreyMessage{.kind = proto::PreyMessage::Kind::Added, .id = p.id, .colour = p.colour,
                                          .x = p.xx, .y = p.yy, .size = p.sz, .dir = p.dir, .wang = p.wang,
                                          .ang = p.ang, .sp = p.sp},
                       kAnyVersion);
}

Bytes preyRemove(int id, int eater) {
  using Kind = proto::PreyMessage::Kind;
  // The sign of eater picks the kind, with 0 again counting as a snake.
  return proto::encode(proto::PreyMessage{.kind = eater >= 0 ? Kind::Eaten : Kind::Removed, .id = id, .eater = eater},
                       kAnyVersion);
}

Bytes preyMove(const ArenaPrey& p) {
  return proto::encode(
      proto::PreyMoveMessage{.id = p.id, .x = p.xx, .y = p.yy, .dir = p.dir, .ang = p.ang, .wang = p.wang, .sp = p.sp},
      kAnyVersion);
}

Bytes leaderboard(int ownRow, int rank, int count, const std::vector<LeaderRow>& rows) {
  proto::LeaderboardMessage m;
  m.ownRow = ownRow;
  m.rank = rank;
  m.count = count;
  m.rows.reserve(rows.size());
  // Rows keep the caller's order; nothing here sorts them or checks ownRow or rank against them.
  for (const LeaderRow& r : rows) m.rows.push_back({r.sct, r.fam, r.colour, r.name});
  return proto::encode(m, kAnyVersion);
}

Bytes todaysLongest(int sct, double fam, const std::string& name, const std::string& message) {
  return proto::encode(proto::TodaysLongestMessage{uint32_t(std::max(0, sct)), fam, name, message},
                       kAnyVersion);
}

Bytes death(int value) { return proto::encode(proto::DeathMessage{value}, kAnyVersion); }

Bytes pong() { return proto::encode(proto::PongMessage{}, kAnyVersion); }

int skinColour(int skin) {
  // the first colour of each skin's pattern; plain skins are one colour each
  static const int first[44] = {0,  1,  2,  3,  4,  5,  6,  7,  8,  7,  9,  11, 7,  14, 9,  0,  15, 9,  7,  9,  3,  3,
                                5,  16, 23, 21, 24, 25, 18, 11, 10, 10, 20, 12, 7,  7,  16, 22, 18, 23, 26, 27, 2,  28};
  // Skin 9 gives first[9], which is 7. The bound must stay equal to the table's length, or the
  // lookup could read past its end.
  if (skin >= 0 && skin < 44) return first[skin];
  // The + 8 is for negatives, where % keeps the sign: -1 % 8 is -1, which becomes 7. Skin 44 gives
  // 4.
  return ((skin % 8) + 8) % 8;  // unknown skins fold into the plain ones, as the client folds them
}

}  // namespace server::msg

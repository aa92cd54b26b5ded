/*
 * Turns message structs into message bodies and back, with the protocol version choosing between
 * layouts. Encoders clamp or mask numbers to their field widths, and the turn and move encoders
 * return an empty buffer when no layout can carry the message. Decoders check type and length
 * before they fill the struct and return false for a body that does not fit. Optional fields go
 * through layout tables that both directions share, so a changed row changes sending and receiving
 * together. No state is kept between calls, so both ends have to pass the same protocol version.
 */
#include "proto/messages.h"

#include <algorithm>
#include <cmath>

#include "proto/wire.h"

// Offsets below count in the body: the type letter is byte 0, the payload starts at byte 1.
//
//   helpers            letters, texts, clamps
//   optional fields    the turn layouts and the old layout that "j" shares with them
//   client to server   hello, login, heading, boost, ping, victory, decodeClientMessage
//   server to client   in the order of the header

namespace proto {

namespace {

// ---- helpers

WireWriter letter(char c) {
  WireWriter w;
  w.u8(uint8_t(c));
  return w;
}

// Names and messages travel one byte per character.
void text(WireWriter& w, const std::string& s, size_t max) { w.raw(s.data(), std::min(s.size(), max)); }

void textOf(const uint8_t* p, size_t n, std::string& out) { out.assign(reinterpret_cast<const char*>(p), n); }

// The wide signed parameter lets negative and oversized values be compared before they are
// narrowed.
uint32_t clampU(long long v, uint32_t max) { return v < 0 ? 0 : v > max ? max : uint32_t(v); }

// v × scale to the nearest whole number, within 0..max.
uint32_t scaled(double v, double scale, uint32_t max) {
  double x = std::round(v * scale);
  // The negated test also catches NaN, which has no defined conversion to an integer.
  if (!(x > 0)) return 0;
  return x >= max ? max : uint32_t(x);
}

// Sizes travel in fifths: 2.4 goes out as 12, and everything from 51 up as 255.
uint32_t pelletSize(double size) { return clampU(std::lround(size * 5), 255); }

bool isTurnLetter(uint8_t c) { return c == 'e' || c == 'E' || c == '3' || c == '4' || c == '5'; }
bool isMoveLetter(uint8_t c) { return c == 'g' || c == 'n' || c == 'G' || c == 'N'; }

// ---- optional fields: direction, heading, wanted heading, speed

enum Field : uint8_t { kDir = 1, kAng = 2, kWang = 4, kSp = 8 };

// The field widths: one byte each from version 6 on, two-byte angles from 3, and before 3 the
// direction as a digit, 24-bit angles and 16-bit speeds. The direction is a field only before 3;
// later it comes from the letter.
enum class Band { Byte, Short, Old };

Band bandOf(int protocol) { return protocol >= 6 ? Band::Byte : protocol >= 3 ? Band::Short : Band::Old; }

// Turn and prey-move messages both hold the four optional fields dir, ang, wang and sp.
template <class M>
uint8_t presentFields(const M& m) {
  // Presence counts, not value: a field that holds 0 is still sent.
  return uint8_t((m.dir ? kDir : 0) | (m.ang ? kAng : 0) | (m.wang ? kWang : 0) | (m.sp ? kSp : 0));
}

// Reads the fields of `set` in the order dir, ang, wang, sp; the caller has checked the length.
template <class M>
void readFields(const uint8_t* p, uint8_t set, Band band, M& m) {
  const int angleBytes = band == Band::Old ? 3 : band == Band::Short ? 2 : 1;
  auto angle = [&](const uint8_t* q) { return angleBytes == 3 ? angle24(q) : angleBytes == 2 ? angle16(q) : angle8(q); };
  // Each read moves p past its own bytes only when the field is in the set, so absent fields take
  // no room.
  if (set & kDir) m.dir = digit8(p), p += 1;
  if (set & kAng) m.ang = angle(p), p += angleBytes;
  if (set & kWang) m.wang = angle(p), p += angleBytes;
  // The speed is last, so p need not move on. With all four old fields it starts after 1 + 3 + 3
  // bytes and ends at 9.
  if (set & kSp) m.sp = band == Band::Old ? speed16(p) : speed8(p);
}

// Mirrors readFields and must keep its order. The optionals are dereferenced unchecked, so `set`
// may name only fields that are present in m.
template <class M>
void writeFields(WireWriter& w, uint8_t set, Band band, const M& m) {
  auto angle = [&](double a) {
    if (band == Band::Old) w.angle24(a);
    else if (band == Band::Short) w.angle16(a);
    else w.angle8(a);
  };
  if (set & kDir) w.digit8(*m.dir);
  if (set & kAng) angle(*m.ang);
  if (set & kWang) angle(*m.wang);
  if (set & kSp) band == Band::Old ? (void)w.speed16(*m.sp) : (void)w.speed8(*m.sp);
}

// Before version 3 (and in every prey move) the field bytes alone say which fields there are.
struct OldLayout {
  uint8_t bytes, fields;
};
// Sizes add up from 1 byte for the direction, 3 for each angle and 2 for the speed. Each size and
// each set appears once, so the table can be searched either way. A set whose size is already
// taken is left out: ang with wang would need 6 bytes, which already mean dir, wang and sp.
constexpr OldLayout kOldLayouts[] = {
    {9, kDir | kAng | kWang | kSp}, {7, kDir | kAng | kWang}, {6, kDir | kWang | kSp}, {5, kAng | kSp},
    {4, kDir | kWang},              {3, kAng},                {2, kSp},
};

uint8_t oldFieldsOf(size_t bytes) {
  for (const OldLayout& l : kOldLayouts)
    if (l.bytes == bytes) return l.fields;
  return 0;  // other lengths carry nothing
}

// The field bytes of a set, or -1 when no old layout carries exactly it.
int oldBytesOf(uint8_t set) {
  // An empty set is legal and adds no field bytes, unlike a set without a layout.
  if (set == 0) return 0;
  for (const OldLayout& l : kOldLayouts)
    if (l.fields == set) return l.bytes;
  return -1;
}

// From version 3 on, the letter and the payload length pick the fields, and the letter may carry
// the direction. letter '*' is any but "3", '?' any; dir -1 is "from the letter" (1 for "e",
// 2 for the others), 0 none.
struct TurnLayout {
  char letter;
  int8_t dir;
  uint8_t fields;
  // Bytes after the type letter: two for the id, then the fields.
  uint8_t payload;
};

constexpr uint8_t kAWS = kAng | kWang | kSp;
// Fields are one byte each here, so three fields make a payload of 5. A letter changes meaning
// with the length: 'E' gives direction 2 at payload 5 but direction 1 at payload 4. No letter and
// payload pair may appear twice, or the decoder would never reach the second row.
constexpr TurnLayout kByteLayouts[] = {
    {'e', 1, kAWS, 5},        {'E', 2, kAWS, 5},        {'3', 2, kAWS, 5},        {'4', 2, kAWS, 5},
    {'5', 2, kAWS, 5},        {'e', 0, kAng | kSp, 4},  {'E', 1, kWang | kSp, 4}, {'4', 2, kWang | kSp, 4},
    {'3', 1, kAng | kWang, 4}, {'5', 2, kAng | kWang, 4}, {'e', 0, kAng, 3},       {'E', 1, kWang, 3},
    {'4', 2, kWang, 3},       {'3', 0, kSp, 3},         {'5', 0, 0, 3},  // one byte that says nothing
};
// Angles take two bytes and the speed one, so all three fields make 2 + 2 + 2 + 1 = 7. At equal
// length the letter also picks the angle: payload 4 is the heading under '3' and the wanted
// heading under the others.
constexpr TurnLayout kShortLayouts[] = {
    {'3', 0, kAWS, 7},        {'*', -1, kAWS, 7},        {'3', 0, kAng | kWang, 6}, {'*', -1, kAng | kWang, 6},
    {'3', 0, kAng | kSp, 5},  {'*', -1, kWang | kSp, 5}, {'3', 0, kAng, 4},         {'*', -1, kWang, 4},
    {'?', 0, kSp, 3},
};

template <size_t N>
const TurnLayout* findTurnLayout(const TurnLayout (&table)[N], char c, size_t payload) {
  // At most one row of either table fits a given letter and payload, so row order does not matter
  // when decoding.
  for (const TurnLayout& l : table) {
    bool letterFits = l.letter == c || (l.letter == '*' && c != '3') || l.letter == '?';
    if (letterFits && l.payload == payload) return &l;
  }
  return nullptr;
}

// The layout that sends exactly `set` with this direction, and the letter to send it under.
template <size_t N>
const TurnLayout* turnLayoutFor(const TurnLayout (&table)[N], uint8_t set, const std::optional<int>& dir, char& c) {
  for (const TurnLayout& l : table) {
    if (l.fields != set) continue;
    // A row without a direction is passed over when the message has one, since the direction would
    // be lost on the way.
    if (l.dir == 0 && dir) continue;
    // An empty optional is unequal to every number, so this also passes over the row when the
    // message has no direction.
    if (l.dir > 0 && dir != int(l.dir)) continue;
    if (l.dir < 0 && dir != 1 && dir != 2) continue;
    // Wildcards have to become a real letter. Under '*' the letter is the direction, so 1 must go
    // out as 'e' and 2 as 'E'; under '?' no direction is read, so 'e' will do.
    c = l.letter == '*' ? (*dir == 1 ? 'e' : 'E') : l.letter == '?' ? 'e' : l.letter;
    return &l;
  }
  return nullptr;
}

}  // namespace

// ===== client to server

uint32_t headingStepsPerTurn(int protocol) { return protocol >= kControlBytesFromVersion ? 251 : 16777215; }

// Rounds down to a step. In the newer protocol a quarter of pi2 is 251 / 4 = 62.75, so 62 is sent.
uint32_t quantiseHeading(double a, int protocol) {
  const uint32_t steps = headingStepsPerTurn(protocol);
  // the newer byte stops one short of a whole turn; the 24-bit one may reach it
  const uint32_t top = protocol >= kControlBytesFromVersion ? steps - 1 : steps;
  const double q = std::floor(steps * a / pi2);
  // Angles outside the turn are clamped, not wrapped: a negative one becomes 0, and one past the
  // whole turn becomes top.
  return q <= 0 ? 0 : q >= top ? top : uint32_t(q);
}

double headingAngle(uint32_t steps, int protocol) { return steps * pi2 / headingStepsPerTurn(protocol); }

Bytes encode(const HelloMessage&, int) { return {kHelloByte}; }

bool decode(const uint8_t* b, size_t n, int, HelloMessage&) { return n == 1 && b[0] == kHelloByte; }

// Letters are reused between the two directions: 's' is a login from the client but a snake from
// the server. A body can only be read by someone who knows which side sent it.
Bytes encode(const LoginMessage& m, int) {
  WireWriter w = letter('s');
  // Only the low 8 bits of the skin travel, so 256 arrives as 0.
  w.u8(kLoginVersionByte).u8(uint32_t(m.skin) & 0xFF);
  // The nick runs to the end of the body and so needs no length byte; an empty one leaves three
  // bytes, the least the decoder accepts.
  w.raw(m.nick.data(), m.nick.size());
  return w.bytes;
}

bool decode(const uint8_t* b, size_t n, int, LoginMessage& out) {
  // the second byte is not checked: every client so far sends 8
  if (n < 3 || b[0] != 's') return false;
  out.skin = b[2];
  textOf(b + 3, n - 3, out.nick);
  return true;
}

Bytes encode(const HeadingMessage& m, int protocol) {
  // The newer heading is a bare byte without a letter. The cap keeps it below the control bytes,
  // which share the same single-byte space.
  if (protocol >= kControlBytesFromVersion) return {uint8_t(std::min<uint32_t>(m.steps, 250))};
  WireWriter w = letter('e');
  w.u24(std::min<uint32_t>(m.steps, 0xFFFFFF));
  return w.bytes;
}

bool decode(const uint8_t* b, size_t n, int protocol, HeadingMessage& out) {
  if (protocol >= kControlBytesFromVersion) {
    // From kPingByte up a lone byte is no heading; refusing it lets decodeClientMessage try the
    // other kinds.
    if (n != 1 || b[0] >= kPingByte) return false;
    out.steps = b[0];
    return true;
  }
  if (n != 4 || b[0] != 'e') return false;
  out.steps = readU24(b + 1);
  return true;
}

Bytes encode(const BoostMessage& m, int protocol) {
  if (protocol >= kControlBytesFromVersion) return {m.on ? kBoostOnByte : kBoostOffByte};
  return {uint8_t('m'), uint8_t(m.on ? 1 : 0)};
}

bool decode(const uint8_t* b, size_t n, int protocol, BoostMessage& out) {
  if (protocol >= kControlBytesFromVersion) {
    if (n != 1 || (b[0] != kBoostOnByte && b[0] != kBoostOffByte)) return false;
    out.on = b[0] == kBoostOnByte;
    return true;
  }
  if (n != 2 || b[0] != 'm') return false;
  // Only 1 means on; other values are read as off, not refused.
  out.on = b[1] == 1;
  return true;
}

Bytes encode(const PingMessage&, int protocol) {
  return {protocol >= kControlBytesFromVersion ? kPingByte : uint8_t('p')};
}

bool decode(const uint8_t* b, size_t n, int protocol, PingMessage&) {
  return n == 1 && b[0] == (protocol >= kControlBytesFromVersion ? kPingByte : uint8_t('p'));
}

Bytes encode(const VictoryMessage& m, int protocol) {
  WireWriter w;
  // Without this prefix an empty text would go out as a lone 'v', which is 118 and would be read
  // as a heading.
  if (protocol >= kControlBytesFromVersion) w.u8(kVictoryByte);
  w.u8('v');
  w.raw(m.text.data(), m.text.size());
  return w.bytes;
}

bool decode(const uint8_t* b, size_t n, int protocol, VictoryMessage& out) {
  const size_t skip = protocol >= kControlBytesFromVersion ? 2 : 1;
  // The length test has to come first, as the bytes up to skip - 1 are read right after it.
  if (n < skip || b[skip - 1] != 'v' || (skip == 2 && b[0] != kVictoryByte)) return false;
  textOf(b + skip, n - skip, out.text);
  return true;
}

// Tries the decoders one after another. Each checks before it writes, so a failed try leaves m as
// it was. Hello and login are not among them, so callers have to decode those themselves. A body
// that nothing matches keeps the kind a new ClientMessage starts with.
ClientMessage decodeClientMessage(const uint8_t* b, size_t n, int protocol) {
  using Kind = ClientMessage::Kind;
  ClientMessage m;
  if (decode(b, n, protocol, m.heading))
    m.kind = Kind::Heading;
  else if (decode(b, n, protocol, m.boost))
    m.kind = Kind::Boost;
  else if (PingMessage ping; decode(b, n, protocol, ping))
    m.kind = Kind::Ping;
  else if (decode(b, n, protocol, m.victory))
    m.kind = Kind::Victory;
  else if (protocol >= kControlBytesFromVersion && n == 1)
    m.kind = Kind::Nothing;  // 252 and a lone 255
  return m;
}

// ===== server to client

Bytes encode(const SetupMessage& m, int) {
  // The fixed part is 23 bytes. Fractions travel as whole tenths, hundredths or thousandths, so a
  // cst of 0.43 is sent as 430.
  WireWriter w = letter('a');
  w.u24(std::min<uint32_t>(m.gameRadius, 0xFFFFFF));
  w.u16(std::min<uint32_t>(m.mscps, 0xFFFF));
  w.u16(std::min<uint32_t>(m.sectorSize, 0xFFFF));
  w.u16(0);  // not read by the client
  w.u8(scaled(m.spangdv, 10, 255));
  w.u16(scaled(m.normalSpeed1, 100, 65535));
  w.u16(scaled(m.normalSpeed2, 100, 65535));
  w.u16(scaled(m.normalSpeed3, 100, 65535));
  w.u16(scaled(m.mamu, 1000, 65535));
  w.u16(scaled(m.mamu2, 1000, 65535));
  w.u16(scaled(m.cst, 1000, 65535));
  // A negative version leaves the byte out, and the decoder reads its absence back as -1.
  if (m.version >= 0) w.u8(clampU(m.version, 255));
  return w.bytes;
}

bool decode(const uint8_t* b, size_t n, int, SetupMessage& out) {
  if (n < 23 || b[0] != 'a') return false;
  out.gameRadius = readU24(b + 1);
  out.mscps = readU16(b + 4);
  out.sectorSize = readU16(b + 6);
  // Bytes 8 and 9 are the unused pair the encoder fills with 0, so reading goes on at 10.
  out.spangdv = readU8(b + 10) / 10.0;
  out.normalSpeed1 = readU16(b + 11) / 100.0;
  out.normalSpeed2 = readU16(b + 13) / 100.0;
  out.normalSpeed3 = readU16(b + 15) / 100.0;
  out.mamu = readU16(b + 17) / 1000.0;
  out.mamu2 = readU16(b + 19) / 1000.0;
  out.cst = readU16(b + 21) / 1000.0;
  out.version = n > 23 ? int(b[23]) : -1;
  return true;
}

Bytes encode(const SnakeMessage& m, int) {
  WireWriter w = letter('s');
  w.u16(uint32_t(m.id) & 0xFFFF);
  // A removal ends after four bytes. The decoder recognises it by its length alone, so nothing may
  // be added here that takes it past 7 bytes.
  if (m.removal) {
    w.u8(m.died ? 1 : 0);
    return w.bytes;
  }
  w.angle24(m.ang);
  w.digit8(m.dir);
  w.angle24(m.wang);
  w.speed16(m.sp);
  w.frac24(m.fam);
  w.u8(uint32_t(m.skin) & 0xFF);
  w.coord24(m.x);
  w.coord24(m.y);
  // The length must fit one byte. The same L limits the text, so the points begin where the
  // decoder looks for them.
  const size_t L = std::min<size_t>(m.nick.size(), 255);
  w.u8(uint32_t(L));
  text(w, m.nick, L);
  if (m.pts.empty()) {
    // the layout needs one point; the count comes from the length
    w.coord24(std::round(m.x));
    w.coord24(std::round(m.y));
    return w.bytes;
  }
  // cx and cy follow the position the receiver will have rebuilt, not the exact one.
  double cx = std::round(m.pts.front().x), cy = std::round(m.pts.front().y);
  w.coord24(cx);
  w.coord24(cy);
  for (size_t i = 1; i < m.pts.size(); ++i) {
    // Offsets are half units around 127, measured from the rebuilt position so that rounding
    // errors do not add up. A step of 3.2 becomes 6 + 127 = 133, which the receiver reads as 3;
    // the missing 0.2 goes into the next offset. One offset reaches from -63.5 to 64, and a longer
    // step is cut, with the rest carried on in the same way.
    long bx = std::clamp(std::lround((m.pts[i].x - cx) * 2) + 127, 0L, 255L);
    long by = std::clamp(std::lround((m.pts[i].y - cy) * 2) + 127, 0L, 255L);
    w.u8(uint32_t(bx));
    w.u8(uint32_t(by));
    cx += (bx - 127) / 2.0;
    cy += (by - 127) / 2.0;
  }
  return w.bytes;
}

bool decode(const uint8_t* b, size_t n, int, SnakeMessage& out) {
  if (n < 4 || b[0] != 's') return false;
  out.id = int(readU16(b + 1));
  // Both forms share the letter, so length decides: up to 7 bytes is a removal, 8 to 22 is refused
  // below.
  out.removal = n <= 7;
  if (out.removal) {
    out.died = b[3] == 1;
    return true;
  }
  // Byte 22 holds the nick length and must exist before it is read.
  if (n < 23) return false;
  const size_t L = b[22];
  // 29 + L covers the fixed part, the nick and the six bytes of the first point. It also keeps the
  // unsigned subtraction for the point count from wrapping.
  if (n < 29 + L) return false;
  out.died = false;
  out.ang = angle24(b + 3);
  out.dir = digit8(b + 6);
  out.wang = angle24(b + 7);
  out.sp = speed16(b + 10);
  out.fam = frac24(b + 12);
  out.skin = b[15];
  out.x = coord24(b + 16);
  out.y = coord24(b + 19);
  textOf(b + 23, L, out.nick);
  // Two bytes make one more point, so 6 bytes after the first point give 1 + 3 = 4 points. An odd
  // last byte is ignored.
  const size_t count = 1 + (n - 29 - L) / 2;
  out.pts.resize(count);
  double px = coord24(b + 23 + L), py = coord24(b + 26 + L);
  out.pts[0] = {px, py};
  for (size_t k = 1; k < count; ++k) {
    const uint8_t* d = b + 29 + L + 2 * (k - 1);
    // px and py are running sums, because each pair is relative to the point before it.
    px += (d[0] - 127) / 2.0;
    py += (d[1] - 127) / 2.0;
    out.pts[k] = {px, py};
  }
  return true;
}

Bytes encode(const TurnMessage& m, int protocol) {
  const Band band = bandOf(protocol);
  uint8_t set = presentFields(m);
  char c = 'e';
  if (band == Band::Old) {
    // An empty result means the set cannot be sent. Before version 3 a wanted heading alone is
    // such a case, because its 3 bytes would be read as the heading.
    if (oldBytesOf(set) < 0) return {};
  } else if (set == 0) {
    // nothing to tell: a length that no layout lists carries nothing
  } else {
    // The direction now travels in the letter, so it leaves the field bytes, but m.dir still takes
    // part in choosing the row. A direction with no other field finds no row and cannot be sent.
    set &= uint8_t(~kDir);
    // At version 11, direction 1 with wang and sp picks 'E' with payload 4: the letter, two id
    // bytes and one byte for each field.
    const TurnLayout* l = band == Band::Byte ? turnLayoutFor(kByteLayouts, set, m.dir, c)
                                             : turnLayoutFor(kShortLayouts, set, m.dir, c);
    if (!l) return {};
  }
  WireWriter w = letter(c);
  w.u16(uint32_t(m.id) & 0xFFFF);
  writeFields(w, set, band, m);
  return w.bytes;
}

bool decode(const uint8_t* b, size_t n, int protocol, TurnMessage& out) {
  if (n < 3 || !isTurnLetter(b[0])) return false;
  // Clears optional fields left from an earlier message, which would otherwise look as if they had
  // just arrived.
  out = TurnMessage{};
  out.id = int(readU16(b + 1));
  const Band band = bandOf(protocol);
  if (band == Band::Old) {
    // All five turn letters mean the same here and only the length counts. A length without a
    // layout gives a message with no fields, not a failure.
    readFields(b + 3, oldFieldsOf(n - 3), band, out);
    return true;
  }
  const char c = char(b[0]);
  const TurnLayout* l =
      band == Band::Byte ? findTurnLayout(kByteLayouts, c, n - 1) : findTurnLayout(kShortLayouts, c, n - 1);
  if (!l) return true;  // a length that carries nothing
  if (l->dir > 0) out.dir = l->dir;
  if (l->dir < 0) out.dir = c == 'e' ? 1 : 2;
  // The matched payload already covers the id and these fields, so the reads stay within n.
  readFields(b + 3, l->fields, band, out);
  return true;
}

// Builds a move in the shorter form when nothing is lost by it. With `relative` set, x and y of
// the result are offsets from px and py, no longer places.
MoveMessage moveBetween(int id, double x, double y, double px, double py, bool grew, double fam, int protocol) {
  MoveMessage m;
  m.id = id;
  m.grew = grew;
  m.fam = fam;
  m.x = x;
  m.y = y;
  if (protocol >= 3) {
    const long dx = std::lround(x - px), dy = std::lround(y - py);
    // Relative moves carry whole units only. A step of 3 qualifies, while 2.5 would be rounded and
    // so stays an absolute place.
    const bool exact = double(dx) == x - px && double(dy) == y - py;
    if (exact && dx >= -128 && dx <= 127 && dy >= -128 && dy <= 127) {
      m.relative = true;
      m.x = double(dx);
      m.y = double(dy);
    }
  }
  return m;
}

Bytes encode(const MoveMessage& m, int protocol) {
  if (m.relative && protocol < 3) return {};  // no relative layout before version 3
  // Capitals mark relative moves and the N letters growth; the decoder takes both facts from the
  // letter.
  WireWriter w = letter(m.relative ? (m.grew ? 'N' : 'G') : (m.grew ? 'n' : 'g'));
  w.u16(uint32_t(m.id) & 0xFFFF);
  if (m.relative) {
    // Shifts -128..127 to 0..255, so an offset of 3 is sent as 131 and one of -128 as 0.
    w.u8(clampU(std::lround(m.x) + 128, 255));
    w.u8(clampU(std::lround(m.y) + 128, 255));
  } else if (protocol >= 3) {
    w.coord16(m.x);
    w.coord16(m.y);
  } else {
    w.coord24(m.x);
    w.coord24(m.y);
  }
  if (m.grew) w.frac24(m.fam);
  return w.bytes;
}

bool decode(const uint8_t* b, size_t n, int protocol, MoveMessage& out) {
  if (n < 1 || !isMoveLetter(b[0])) return false;
  const char c = char(b[0]);
  out.grew = c == 'n' || c == 'N';
  // Before version 3 a capital letter is read as the absolute form, since no relative one exists
  // there.
  out.relative = protocol >= 3 && (c == 'G' || c == 'N');
  // Bytes the position takes: two one-byte offsets, or two coordinates of 2 or 3 bytes. A growing
  // absolute move at version 11 needs 3 + 4 + 3 = 10 bytes.
  const size_t pos = protocol >= 3 ? (out.relative ? 2 : 4) : 6;
  if (n < 3 + pos + (out.grew ? 3 : 0)) return false;
  out.id = int(readU16(b + 1));
  if (out.relative) {
    out.x = b[3] - 128.0;
    out.y = b[4] - 128.0;
  } else if (protocol >= 3) {
    out.x = coord16(b + 3);
    out.y = coord16(b + 5);
  } else {
    out.x = coord24(b + 3);
    out.y = coord24(b + 6);
  }
  // A move without growth carries no fullness; the 0 only fills the field, and `grew` tells the
  // two apart.
  out.fam = out.grew ? frac24(b + 3 + pos) : 0;
  return true;
}

Bytes encode(const TailMessage& m, int) {
  WireWriter w = letter('r');
  w.u16(uint32_t(m.id) & 0xFFFF);
  if (m.fam) w.frac24(*m.fam);
  return w.bytes;
}

bool decode(const uint8_t* b, size_t n, int, TailMessage& out) {
  // the fullness needs all three of its bytes
  if (n < 3 || b[0] != 'r' || n == 4 || n == 5) return false;
  out.id = int(readU16(b + 1));
  // Without the reset, a short message would keep the fullness of the one decoded before it.
  out.fam.reset();
  if (n >= 6) out.fam = frac24(b + 3);
  return true;
}

Bytes encode(const FullnessMessage& m, int) {
  WireWriter w = letter('h');
  w.u16(uint32_t(m.id) & 0xFFFF);
  w.frac24(m.fam);
  return w.bytes;
}

bool decode(const uint8_t* b, size_t n, int, FullnessMessage& out) {
  if (n < 6 || b[0] != 'h') return false;
  out.id = int(readU16(b + 1));
  out.fam = frac24(b + 3);
  return true;
}

namespace {

// Takes exactly six bytes, which both food decoders count on. The colour is cut to its low byte,
// while places are clamped to 0..65535 instead of wrapping round.
void writePellet(WireWriter& w, const Pellet& p) {
  w.u8(uint32_t(p.colour) & 0xFF);
  w.u16(clampU(p.x, 0xFFFF));
  w.u16(clampU(p.y, 0xFFFF));
  w.u8(pelletSize(p.size));
}

// Reads six bytes without a check; callers test the length first.
Pellet readPellet(const uint8_t* p) { return {p[0], int(readU16(p + 1)), int(readU16(p + 3)), p[5] / 5.0}; }

}  // namespace

Bytes encode(const FoodBatchMessage& m, int) {
  WireWriter w = letter('F');
  w.bytes.reserve(1 + 6 * m.pellets.size());
  for (const Pellet& p : m.pellets) writePellet(w, p);
  return w.bytes;
}

bool decode(const uint8_t* b, size_t n, int, FoodBatchMessage& out) {
  if (n < 1 || b[0] != 'F') return false;
  // The count comes from the length alone, and a partial pellet at the end is dropped: 14 bytes
  // hold (14 - 1) / 6 = 2 pellets.
  out.pellets.resize((n - 1) / 6);
  for (size_t i = 0; i < out.pellets.size(); ++i) out.pellets[i] = readPellet(b + 1 + 6 * i);
  return true;
}

Bytes encode(const FoodMessage& m, int) {
  WireWriter w = letter(m.fast ? 'b' : 'f');
  if (m.pellet) writePellet(w, *m.pellet);
  return w.bytes;
}

bool decode(const uint8_t* b, size_t n, int, FoodMessage& out) {
  // Up to 5 bytes mean no pellet and 7 or more carry one; 6 would cut the pellet short by a byte
  // and is refused.
  if (n < 1 || (b[0] != 'b' && b[0] != 'f') || n == 6) return false;
  out.fast = b[0] == 'b';
  out.pellet.reset();
  if (n >= 7) out.pellet = readPellet(b + 1);
  return true;
}

Bytes encode(const FoodEatenMessage& m, int) {
  WireWriter w = letter('c');
  w.u16(clampU(m.x, 0xFFFF));
  w.u16(clampU(m.y, 0xFFFF));
  if (m.eater) w.u16(uint32_t(*m.eater) & 0xFFFF);
  return w.bytes;
}

bool decode(const uint8_t* b, size_t n, int, FoodEatenMessage& out) {
  // Five bytes name no eater and seven do; six would hold half an id.
  if (n < 5 || n == 6 || b[0] != 'c') return false;
  out.x = int(readU16(b + 1));
  out.y = int(readU16(b + 3));
  out.eater.reset();
  if (n >= 7) out.eater = int(readU16(b + 5));
  return true;
}

Bytes encode(const SectorDropMessage& m, int protocol) {
  WireWriter w = letter('w');
  // The newer form drops the mode and gives each sector number one byte, so numbers above 255 lose
  // their high bits.
  if (protocol >= 8) {
    w.u8(uint32_t(m.sx) & 0xFF);
    w.u8(uint32_t(m.sy) & 0xFF);
  } else {
    w.u8(uint32_t(m.mode) & 0xFF);
    w.u16(uint32_t(m.sx) & 0xFFFF);
    w.u16(uint32_t(m.sy) & 0xFFFF);
  }
  return w.bytes;
}

bool decode(const uint8_t* b, size_t n, int protocol, SectorDropMessage& out) {
  if (n < 1 || b[0] != 'w') return false;
  if (protocol >= 8) {
    if (n < 3) return false;
    // The short form carries no mode, so the decoder supplies a fixed one.
    out.mode = 2;
    out.sx = b[1];
    out.sy = b[2];
    return true;
  }
  if (n < 6) return false;
  out.mode = b[1];
  out.sx = int(readU16(b + 2));
  out.sy = int(readU16(b + 4));
  return true;
}

Bytes encode(const PreyMessage& m, int) {
  WireWriter w = letter('y');
  w.u16(uint32_t(m.id) & 0xFFFF);
  // The three kinds share the letter and differ in length: 3 bytes for removed, 5 for eaten, 20
  // for added.
  if (m.kind == PreyMessage::Kind::Removed) return w.bytes;
  if (m.kind == PreyMessage::Kind::Eaten) {
    w.u16(uint32_t(m.eater) & 0xFFFF);
    return w.bytes;
  }
  w.u8(uint32_t(m.colour) & 0xFF);
  w.coord24(m.x);
  w.coord24(m.y);
  w.u8(pelletSize(m.size));
  w.digit8(m.dir);
  w.angle24(m.wang);  // the wanted heading comes first here
  w.angle24(m.ang);
  w.speed16(m.sp);
  return w.bytes;
}

bool decode(const uint8_t* b, size_t n, int, PreyMessage& out) {
  using Kind = PreyMessage::Kind;
  if (n < 3 || b[0] != 'y') return false;
  out.id = int(readU16(b + 1));
  if (n == 3) {
    out.kind = Kind::Removed;
    return true;
  }
  if (n == 5) {
    out.kind = Kind::Eaten;
    out.eater = int(readU16(b + 3));
    return true;
  }
  // Lengths 4 and 6 to 19 fit no kind and are refused.
  if (n < 20) return false;
  out.kind = Kind::Added;
  out.colour = b[3];
  out.x = coord24(b + 4);
  out.y = coord24(b + 7);
  out.size = b[10] / 5.0;
  out.dir = digit8(b + 11);
  out.wang = angle24(b + 12);
  out.ang = angle24(b + 15);
  out.sp = speed16(b + 18);
  return true;
}

Bytes encode(const PreyMoveMessage& m, int) {
  const uint8_t set = presentFields(m);
  // Checked before anything is written, so a set without a layout gives an empty buffer instead of
  // a body that would be misread.
  if (oldBytesOf(set) < 0) return {};
  WireWriter w = letter('j');
  w.u16(uint32_t(m.id) & 0xFFFF);
  // places travel in steps of 3
  w.u16(clampU(std::lround((m.x - 1) / 3), 0xFFFF));
  // A y of 100 is sent as 33 and read back as 1 + 99 = 100; 101 is also sent as 33, so a place can
  // shift by up to 1.5.
  w.u16(clampU(std::lround((m.y - 1) / 3), 0xFFFF));
  // Prey moves keep the old field widths in every protocol version, and the decoder has to match.
  writeFields(w, set, Band::Old, m);
  return w.bytes;
}

bool decode(const uint8_t* b, size_t n, int, PreyMoveMessage& out) {
  if (n < 7 || b[0] != 'j') return false;
  out = PreyMoveMessage{};
  out.id = int(readU16(b + 1));
  out.x = 1 + 3.0 * readU16(b + 3);
  out.y = 1 + 3.0 * readU16(b + 5);
  readFields(b + 7, oldFieldsOf(n - 7), Band::Old, out);
  return true;
}

Bytes encode(const LeaderboardMessage& m, int) {
  WireWriter w = letter('l');
  w.u8(clampU(m.ownRow, 255));
  w.u16(clampU(m.rank, 65535));
  w.u16(clampU(m.count, 65535));
  // No row count is sent; the decoder reads rows until the body ends. Each takes 7 bytes plus its
  // name.
  for (const LeaderRowMessage& r : m.rows) {
    w.u16(clampU(r.sct, 65535));
    w.frac24(r.fam);
    w.u8(uint32_t(r.colour) & 0xFF);
    const size_t L = std::min<size_t>(r.name.size(), 255);
    w.u8(uint32_t(L));
    text(w, r.name, L);
  }
  return w.bytes;
}

bool decode(const uint8_t* b, size_t n, int, LeaderboardMessage& out) {
  if (n < 6 || b[0] != 'l') return false;
  out.ownRow = b[1];
  out.rank = int(readU16(b + 2));
  out.count = int(readU16(b + 4));
  size_t rows = 0;
  for (size_t p = 6; p + 7 <= n;) {
    const size_t L = b[p + 6];
    // A row whose name runs past the end stops the reading. The rows before it are kept and the
    // message still counts as valid.
    if (p + 7 + L > n) break;
    // Rows left from an earlier decode are overwritten in place, and the resize after the loop
    // drops those not reached.
    if (out.rows.size() <= rows) out.rows.emplace_back();
    LeaderRowMessage& r = out.rows[rows++];
    r.sct = int(readU16(b + p));
    r.fam = frac24(b + p + 2);
    r.colour = b[p + 5];
    textOf(b + p + 7, L, r.name);
    p += 7 + L;
  }
  out.rows.resize(rows);
  return true;
}

Bytes encode(const TodaysLongestMessage& m, int) {
  WireWriter w = letter('m');
  w.u24(std::min<uint32_t>(m.sct, 0xFFFFFF));
  w.frac24(m.fam);
  const size_t L = std::min<size_t>(m.name.size(), 255);
  // Only the name needs a length byte, to mark where the message starts; the message takes the
  // rest.
  w.u8(uint32_t(L));
  text(w, m.name, L);
  text(w, m.message, m.message.size());
  return w.bytes;
}

bool decode(const uint8_t* b, size_t n, int, TodaysLongestMessage& out) {
  if (n < 8 || b[0] != 'm') return false;
  const size_t L = b[7];
  // Also keeps n - 8 - L from wrapping when the message is empty.
  if (n < 8 + L) return false;
  out.sct = readU24(b + 1);
  out.fam = frac24(b + 4);
  textOf(b + 8, L, out.name);
  textOf(b + 8 + L, n - 8 - L, out.message);
  return true;
}

Bytes encode(const DeathMessage& m, int) { return {uint8_t('v'), uint8_t(uint32_t(m.value) & 0xFF)}; }

bool decode(const uint8_t* b, size_t n, int, DeathMessage& out) {
  if (n < 2 || b[0] != 'v') return false;
  out.value = b[1];
  return true;
}

Bytes encode(const LoopMessage& m, int) {
  WireWriter w = letter('z');
  w.u32(m.chances).u32(m.width).u32(m.height);
  w.u16(std::min<uint32_t>(m.csd, 0xFFFF)).u16(std::min<uint32_t>(m.vang, 0xFFFF));
  return w.bytes;
}

bool decode(const uint8_t* b, size_t n, int, LoopMessage& out) {
  // The letter, three 4-byte numbers and two 2-byte ones make 17; extra bytes are ignored.
  if (n < 17 || b[0] != 'z') return false;
  out.chances = readU32(b + 1);
  out.width = readU32(b + 5);
  out.height = readU32(b + 9);
  out.csd = readU16(b + 13);
  out.vang = readU16(b + 15);
  return true;
}

Bytes encode(const PongMessage&, int) { return {uint8_t('p')}; }

// Extra bytes after the letter are accepted here, while a ping has to be exactly one byte.
bool decode(const uint8_t* b, size_t n, int, PongMessage&) { return n >= 1 && b[0] == 'p'; }

}  // namespace proto

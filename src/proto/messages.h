#pragma once
// Every message of the game protocol, written down once: a struct per message, and an encoder and
// a decoder for it at each protocol version. The game server encodes only through these and the
// client decodes only through them, so the two sides cannot drift apart.
//
// A message here is its body: the type letter, then the payload. An inbound frame carries the
// 2-byte interval stamp in front of the body, so payload byte k of a body is byte k + 3 of the
// frame; outbound messages (client to server) are bodies as they are.
//
// Every encoder and decoder takes the protocol version, whether its layout depends on it or not,
// so a caller never has to know which do.
// - Decoders never read past the n bytes they are given. They return false ("refused") for a
//   body too short for its layout or not of their letter; a length that selects a shorter layout
//   (a tail message without fullness, fewer turn fields) is no error.
// - Encoders round each value to its field's nearest step and clamp it to the field's range.
// - Each struct compares field by field, so a round trip can be checked whole.
//
//   client to server   hello "c", login, heading, boost, ping, victory message; decodeClientMessage
//   server to client   "a" setup, "s", "e" family, "g" family, "r", "h", "F", "b"/"f", "c", "w",
//                      "y", "j", "l", "m", "v", "z", "p"
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace proto {

using Bytes = std::vector<uint8_t>;

// ===== client to server

// From this version on a one-byte message is a heading (0 to 250) or one of the control codes below.
inline constexpr int kControlBytesFromVersion = 5;
inline constexpr uint8_t kPingByte = 251;
inline constexpr uint8_t kUnusedByte = 252;  // never sent; a server lets it pass
inline constexpr uint8_t kBoostOnByte = 253;
inline constexpr uint8_t kBoostOffByte = 254;
inline constexpr uint8_t kVictoryByte = 255;  // first byte of a victory message (a lone one means nothing)
inline constexpr uint8_t kHelloByte = 'c';    // the client's first frame
inline constexpr uint8_t kLoginVersionByte = 8;

// The client's first frame, before the challenge.
struct HelloMessage {
  bool operator==(const HelloMessage&) const = default;
};

// The login packet: "s", 8, the skin, the nickname one byte per character, no length and no end.
struct LoginMessage {
  int skin = 0;
  std::string nick;
  bool operator==(const LoginMessage&) const = default;
};

// The wanted heading in whole steps of a turn: 251 steps from version 5 on, 16777215 before.
struct HeadingMessage {
  uint32_t steps = 0;
  bool operator==(const HeadingMessage&) const = default;
};
uint32_t headingStepsPerTurn(int protocol);
// a in [0, 2π) to steps; the same rounding as the client has always used
uint32_t quantiseHeading(double a, int protocol);
double headingAngle(uint32_t steps, int protocol);

struct BoostMessage {
  bool on = false;
  bool operator==(const BoostMessage&) const = default;
};

struct PingMessage {
  bool operator==(const PingMessage&) const = default;
};

// The day's champion's message, one byte per character, no length and no end.
struct VictoryMessage {
  std::string text;
  bool operator==(const VictoryMessage&) const = default;
};

// What a game server makes of one message from a playing client.
struct ClientMessage {
  enum class Kind { Heading, Boost, Ping, Victory, Nothing, Unknown };
  Kind kind = Kind::Unknown;
  HeadingMessage heading;
  BoostMessage boost;
  VictoryMessage victory;
};
ClientMessage decodeClientMessage(const uint8_t* b, size_t n, int protocol);

// ===== server to client

// "a": the arena. The version byte is left out when version < 0.
struct SetupMessage {
  uint32_t gameRadius = 16384;
  uint32_t mscps = 0;  // the body-part table size
  uint32_t sectorSize = 480;
  double spangdv = 4.8;
  double normalSpeed1 = 4.25, normalSpeed2 = 0.5, normalSpeed3 = 12;
  double mamu = 0.033, mamu2 = 0.028;
  double cst = 0.43;
  int version = -1;
  bool operator==(const SetupMessage&) const = default;
};

struct Point {
  double x = 0, y = 0;
  bool operator==(const Point&) const = default;
};

// "s": a snake comes into view with its whole body, or goes. The layout is chosen by the length:
// a payload of more than 6 bytes is an addition.
struct SnakeMessage {
  int id = 0;
  bool removal = false;
  bool died = false;  // removal: the snake died (it fades out) rather than left the view
  // addition
  double ang = 0, wang = 0, sp = 0, fam = 0;
  int dir = 0;  // sent, and not used by the client
  int skin = 0;
  double x = 0, y = 0;  // the head
  std::string nick;
  // Tail first. The tail travels whole, every further point as a half-unit step from the one
  // before (−63.5 to +64 units on each axis), so the encoder measures each step from where the
  // decoder will have put the point before: rounding never adds up along the body.
  std::vector<Point> pts;
  bool operator==(const SnakeMessage&) const = default;
};

// "e", "E", "3", "4", "5": which of the four fields a message holds depends on the version, the
// letter and the length. Encoding picks the layout that carries exactly the fields given (and,
// from version 3 on, the letter that carries the direction); a set no layout carries is refused.
struct TurnMessage {
  int id = 0;
  std::optional<int> dir;
  std::optional<double> ang, wang, sp;
  bool operator==(const TurnMessage&) const = default;
};

// "g", "n", "G", "N": the head laid a new point. Relative positions (version 3 and up) are a
// whole step from the snake's newest point, -128 to 127 on each axis; "n" and "N" also grow the
// snake and carry its fullness.
struct MoveMessage {
  int id = 0;
  bool grew = false;
  bool relative = false;
  double x = 0, y = 0;  // the new point, or the step to it when relative
  double fam = 0;       // when grew
  bool operator==(const MoveMessage&) const = default;
};
// The move from (px, py) to (x, y), relative when the step is whole and short enough to be.
MoveMessage moveBetween(int id, double x, double y, double px, double py, bool grew, double fam, int protocol);

// "r": the tail loses a point, sometimes with a new fullness.
struct TailMessage {
  int id = 0;
  std::optional<double> fam;
  bool operator==(const TailMessage&) const = default;
};

// "h": a new fullness.
struct FullnessMessage {
  int id = 0;
  double fam = 0;
  bool operator==(const FullnessMessage&) const = default;
};

// A pellet at a whole world position; its size travels in fifths.
struct Pellet {
  int colour = 0;
  int x = 0, y = 0;
  double size = 0;
  bool operator==(const Pellet&) const = default;
};

// "F": a sector's pellets, six bytes each to the end of the body (a cut-off record is dropped).
struct FoodBatchMessage {
  std::vector<Pellet> pellets;
  bool operator==(const FoodBatchMessage&) const = default;
};

// "b" (grows in fast) and "f": one pellet. A payload of 4 bytes or less holds no pellet.
struct FoodMessage {
  bool fast = false;
  std::optional<Pellet> pellet;
  bool operator==(const FoodMessage&) const = default;
};

// "c": the pellet at (x, y) was eaten, by eater when it is named.
struct FoodEatenMessage {
  int x = 0, y = 0;
  std::optional<int> eater;
  bool operator==(const FoodEatenMessage&) const = default;
};

// "w": the pellets of a sector dropped. Version 8 and up sends no mode (it is 2); mode 1 keeps them.
struct SectorDropMessage {
  int mode = 2;
  int sx = 0, sy = 0;
  bool operator==(const SectorDropMessage&) const = default;
};

// "y": a prey is removed (payload 2), eaten (payload 4) or added (any other length).
struct PreyMessage {
  enum class Kind { Removed, Eaten, Added };
  Kind kind = Kind::Added;
  int id = 0;
  int eater = 0;  // eaten
  // added
  int colour = 0;
  double x = 0, y = 0, size = 0;
  int dir = 0;
  double wang = 0, ang = 0, sp = 0;
  bool operator==(const PreyMessage&) const = default;
};

// "j": a prey's place (in steps of 3 units: 1 + 3 × the number sent) and the fields the length
// carries.
struct PreyMoveMessage {
  int id = 0;
  double x = 1, y = 1;
  std::optional<int> dir;
  std::optional<double> ang, wang, sp;
  bool operator==(const PreyMoveMessage&) const = default;
};

struct LeaderRowMessage {
  int sct = 0;
  double fam = 0;
  int colour = 0;
  std::string name;
  bool operator==(const LeaderRowMessage&) const = default;
};

// "l": the top rows, the own row number (counting from 1; no row when it matches none), the own
// rank and the number of players. Rows run to the end of the body; a row cut short ends the list.
struct LeaderboardMessage {
  int ownRow = 0;
  int rank = 0;
  int count = 0;
  std::vector<LeaderRowMessage> rows;
  bool operator==(const LeaderboardMessage&) const = default;
};

// "m": today's longest snake, its owner's name and message.
struct TodaysLongestMessage {
  uint32_t sct = 0;
  double fam = 0;
  std::string name, message;
  bool operator==(const TodaysLongestMessage&) const = default;
};

// "v": 0 death, 1 death of today's longest (a message may follow), 2 the message is stored.
struct DeathMessage {
  int value = 0;
  bool operator==(const DeathMessage&) const = default;
};

// "z": the server's loop-detection figures, for the log.
struct LoopMessage {
  uint32_t chances = 0, width = 0, height = 0;
  uint32_t csd = 0, vang = 0;
  bool operator==(const LoopMessage&) const = default;
};

// "p": the answer to a ping.
struct PongMessage {
  bool operator==(const PongMessage&) const = default;
};

// ===== encoders and decoders

Bytes encode(const HelloMessage& m, int protocol);
Bytes encode(const LoginMessage& m, int protocol);
Bytes encode(const HeadingMessage& m, int protocol);
Bytes encode(const BoostMessage& m, int protocol);
Bytes encode(const PingMessage& m, int protocol);
Bytes encode(const VictoryMessage& m, int protocol);
Bytes encode(const SetupMessage& m, int protocol);
Bytes encode(const SnakeMessage& m, int protocol);
Bytes encode(const TurnMessage& m, int protocol);  // empty when no layout carries its fields
Bytes encode(const MoveMessage& m, int protocol);
Bytes encode(const TailMessage& m, int protocol);
Bytes encode(const FullnessMessage& m, int protocol);
Bytes encode(const FoodBatchMessage& m, int protocol);
Bytes encode(const FoodMessage& m, int protocol);
Bytes encode(const FoodEatenMessage& m, int protocol);
Bytes encode(const SectorDropMessage& m, int protocol);
Bytes encode(const PreyMessage& m, int protocol);
Bytes encode(const PreyMoveMessage& m, int protocol);
Bytes encode(const LeaderboardMessage& m, int protocol);
Bytes encode(const TodaysLongestMessage& m, int protocol);
Bytes encode(const DeathMessage& m, int protocol);
Bytes encode(const LoopMessage& m, int protocol);
Bytes encode(const PongMessage& m, int protocol);

// Decoders fill `out` in place (its lists keep their memory from one message to the next).
bool decode(const uint8_t* b, size_t n, int protocol, HelloMessage& out);
bool decode(const uint8_t* b, size_t n, int protocol, LoginMessage& out);
bool decode(const uint8_t* b, size_t n, int protocol, HeadingMessage& out);
bool decode(const uint8_t* b, size_t n, int protocol, BoostMessage& out);
bool decode(const uint8_t* b, size_t n, int protocol, PingMessage& out);
bool decode(const uint8_t* b, size_t n, int protocol, VictoryMessage& out);
bool decode(const uint8_t* b, size_t n, int protocol, SetupMessage& out);
bool decode(const uint8_t* b, size_t n, int protocol, SnakeMessage& out);
bool decode(const uint8_t* b, size_t n, int protocol, TurnMessage& out);
bool decode(const uint8_t* b, size_t n, int protocol, MoveMessage& out);
bool decode(const uint8_t* b, size_t n, int protocol, TailMessage& out);
bool decode(const uint8_t* b, size_t n, int protocol, FullnessMessage& out);
bool decode(const uint8_t* b, size_t n, int protocol, FoodBatchMessage& out);
bool decode(const uint8_t* b, size_t n, int protocol, FoodMessage& out);
bool decode(const uint8_t* b, size_t n, int protocol, FoodEatenMessage& out);
bool decode(const uint8_t* b, size_t n, int protocol, SectorDropMessage& out);
bool decode(const uint8_t* b, size_t n, int protocol, PreyMessage& out);
bool decode(const uint8_t* b, size_t n, int protocol, PreyMoveMessage& out);
bool decode(const uint8_t* b, size_t n, int protocol, LeaderboardMessage& out);
bool decode(const uint8_t* b, size_t n, int protocol, TodaysLongestMessage& out);
bool decode(const uint8_t* b, size_t n, int protocol, DeathMessage& out);
bool decode(const uint8_t* b, size_t n, int protocol, LoopMessage& out);
bool decode(const uint8_t* b, size_t n, int protocol, PongMessage& out);

}  // namespace proto

#pragma once
// What a bad link does to a TCP stream, as the application above it sees it: every chunk comes
// late by a delay with some jitter, never out of order, and a lost segment holds the whole stream
// back until its retransmit. No sockets here, so that the schedule can be checked on its own.
#include <cstdint>
#include <optional>
#include <random>
#include <string>
#include <string_view>

namespace netlab {

struct LinkShape {
  double delayMs = 0;   // one way
  double jitterMs = 0;  // each chunk: delay plus or minus up to this, uniformly
  double lossPct = 0;   // chance per chunk that it is "lost" and stalls the stream
};

// Linux waits at least 200 ms before it sends a lost segment again, and the news of the loss
// takes a round trip.
inline double lossStallMs(const LinkShape& s) { return 200 + 2 * s.delayMs; }

// The hand-on times of one direction of one connection.
class DelayLine {
 public:
  explicit DelayLine(uint64_t seed) : rng_(seed) {}
  // When a chunk that arrived at nowMs goes on: never before the chunk ahead of it.
  double dueAt(double nowMs, const LinkShape& s);
  int stalls() const { return stalls_; }

 private:
  std::mt19937_64 rng_;
  double last_ = 0;
  int stalls_ = 0;
};

enum class Cut {
  None,
  Stall,   // host gone: nothing moves either way, new connections are taken and hear nothing
  Reset,   // every connection reset; new ones too
  Close,   // every connection closed in order; new ones too
  Refuse,  // every connection reset and the ports closed: connects are refused
};
const char* cutName(Cut c);

// One line of the control port: "cut stall|reset|close|refuse", "heal",
// "set [delay MS] [jitter MS] [loss PCT]", "stats".
struct Command {
  enum class Kind { CutLink, Heal, Set, Stats } kind = Kind::Stats;
  Cut cut = Cut::None;
  std::optional<double> delayMs, jitterMs, lossPct;
};
// Empty, with why set, for anything else.
std::optional<Command> parseCommand(std::string_view line, std::string& why);

}  // namespace netlab

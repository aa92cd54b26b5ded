/*
 * Works out when each chunk of a delayed stream goes on, and turns a control line into a Command.
 * DelayLine keeps its random state and last due time between calls, so results depend on the order
 * of calls. parseCommand reads the whole line before it returns a command, so a line with a bad
 * ending changes nothing.
 */
#include "netlab/link_shape.h"

#include <algorithm>
#include <cmath>
#include <sstream>

namespace netlab {

double DelayLine::dueAt(double nowMs, const LinkShape& s) {
  double d = s.delayMs;
  if (s.jitterMs > 0) d += std::uniform_real_distribution<double>(-s.jitterMs, s.jitterMs)(rng_);
  if (s.lossPct > 0 && std::uniform_real_distribution<double>(0, 100)(rng_) < s.lossPct) {
    d += lossStallMs(s);
    ++stalls_;
  }
  // With delay 50 and no jitter, a chunk lost at time 0 is due at 50 + 300 = 350; the next,
  // arriving at 10, would be due at 60 but waits until 350 too. A negative d, from jitter above
  // the delay, counts as 0.
  last_ = std::max(last_, nowMs + std::max(0.0, d));
  return last_;
}

const char* cutName(Cut c) {
  switch (c) {
    case Cut::None: return "none";
    case Cut::Stall: return "stall";
    case Cut::Reset: return "reset";
    case Cut::Close: return "close";
    case Cut::Refuse: return "refuse";
  }
  return "none";
}

std::optional<Command> parseCommand(std::string_view line, std::string& why) {
  std::istringstream in{std::string(line)};
  std::string verb;
  in >> verb;
  Command c;
  if (verb == "heal" || verb == "stats") {
    c.kind = verb == "heal" ? Command::Kind::Heal : Command::Kind::Stats;
  } else if (verb == "cut") {
    std::string mode;
    in >> mode;
    c.kind = Command::Kind::CutLink;
    if (mode == "stall") c.cut = Cut::Stall;
    else if (mode == "reset") c.cut = Cut::Reset;
    else if (mode == "close") c.cut = Cut::Close;
    else if (mode == "refuse") c.cut = Cut::Refuse;
    else {
      why = "cut what? stall, reset, close or refuse";
      return std::nullopt;
    }
  } else if (verb == "set") {
    c.kind = Command::Kind::Set;
    std::string name, value;
    while (in >> name) {
      if (!(in >> value)) {
        why = "set " + name + " to what?";
        return std::nullopt;
      }
      char* end = nullptr;
      const double v = std::strtod(value.c_str(), &end);
      const double most = name == "loss" ? 100 : 60000;
      // *end refuses trailing characters, as in "5ms". NaN needs the isfinite test because both
      // range comparisons are false for it.
      if (end == value.c_str() || *end || !std::isfinite(v) || v < 0 || v > most) {
        why = "bad value for " + name + ": " + value;
        return std::nullopt;
      }
      if (name == "delay") c.delayMs = v;
      else if (name == "jitter") c.jitterMs = v;
      else if (name == "loss") c.lossPct = v;
      else {
        why = "no setting " + name + " (delay, jitter, loss)";
        return std::nullopt;
      }
    }
    if (!c.delayMs && !c.jitterMs && !c.lossPct) {
      why = "set what? delay, jitter or loss";
      return std::nullopt;
    }
  } else {
    why = "commands: cut stall|reset|close|refuse, heal, set delay|jitter|loss N, stats";
    return std::nullopt;
  }
  std::string rest;
  if (in >> rest) {
    why = "too much on the line: " + rest;
    return std::nullopt;
  }
  return c;
}

}  // namespace netlab

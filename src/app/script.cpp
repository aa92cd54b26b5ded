/*
 * Reads an input script into a list of timed events and hands them out as the run loop's clock
 * reaches them. Each line holds a time in milliseconds, a verb and the verb's arguments. A line
 * that does not parse is logged and dropped while the rest still play. parse sorts the events by
 * time, and due relies on that order to move a single index forward.
 */
#include "app/script.h"

#include <algorithm>
#include <fstream>
#include <sstream>

#include "base/log.h"

namespace wrendal {

Script Script::parse(const std::string& text) {
  Script s;
  std::istringstream in(text);
  std::string raw;
  int lineNo = 0;
  while (std::getline(in, raw)) {
    ++lineNo;
    if (!raw.empty() && raw.back() == '\r') raw.pop_back();
    std::string line = raw;
    size_t start = line.find_first_not_of(" \t");
    if (start == std::string::npos || line[start] == '#') continue;
    std::istringstream ls(line);
    ScriptEvent e;
    // Blank and comment lines are counted too, so the number matches a text editor's.
    e.line = lineNo;
    std::string verb;
    if (!(ls >> e.t >> verb) || e.t < 0) {
      base::logf("script line %d: cannot read \"%s\"", lineNo, raw.c_str());
      continue;
    }
    // The branches clear this when arguments are missing or out of range, and one check after them
    // logs and skips the line.
    bool ok = true;
    using V = ScriptEvent::Verb;
    if (verb == "down" || verb == "move" || verb == "up") {
      e.verb = verb == "down" ? V::Down : verb == "move" ? V::Move : V::Up;
      ok = bool(ls >> e.id >> e.x >> e.y);
    } else if (verb == "click") {
      e.verb = V::Click;
      ok = bool(ls >> e.x >> e.y);
    } else if (verb == "key" || verb == "screenshot" || verb == "dump" || verb == "text") {
      e.verb = verb == "key" ? V::Key : verb == "screenshot" ? V::Screenshot : verb == "dump" ? V::Dump : V::Text;
      // the rest of the line after one separating space
      std::string rest;
      std::getline(ls, rest);
      if (!rest.empty() && rest[0] == ' ') rest.erase(0, 1);
      // Text keeps its trailing blanks and may be empty, since blanks can be typed input. For the
      // other verbs they are stripped, and an empty rest is an error.
      if (e.verb != V::Text) {
        while (!rest.empty() && (rest.back() == ' ' || rest.back() == '\t')) rest.pop_back();
        ok = !rest.empty();
      }
      e.text = rest;
    } else if (verb == "quit") {
      e.verb = V::Quit;
    } else if (verb == "pointer") {
      e.verb = V::Pointer;
      ok = bool(ls >> e.x >> e.y);
    } else if (verb == "mousedown" || verb == "mouseup") {
      e.verb = verb == "mousedown" ? V::MouseDown : V::MouseUp;
      std::string b;
      ok = bool(ls >> b >> e.x >> e.y) && (b == "left" || b == "right");
      // id carries the mouse button here, and runApp reads 1 as right.
      e.id = b == "right" ? 1 : 0;
    } else if (verb == "keydown" || verb == "keyup") {
      e.verb = verb == "keydown" ? V::KeyDown : V::KeyUp;
      std::string rest;
      std::getline(ls, rest);
      size_t a = rest.find_first_not_of(" \t"), z = rest.find_last_not_of(" \t");
      ok = a != std::string::npos;
      if (ok) e.text = rest.substr(a, z - a + 1);
    } else if (verb == "resize") {
      e.verb = V::Resize;
      ok = bool(ls >> e.x >> e.y) && e.x >= 1 && e.y >= 1 && e.x <= 16384 && e.y <= 16384;
    } else if (verb == "pad") {
      std::string what;
      ok = bool(ls >> what);
      if (ok && what == "axis") {
        e.verb = V::PadAxis;
        ok = bool(ls >> e.text >> e.x) && e.x >= -1 && e.x <= 1;
      } else if (ok && (what == "down" || what == "up")) {
        e.verb = what == "down" ? V::PadDown : V::PadUp;
        ok = bool(ls >> e.text);
      } else {
        ok = false;
      }
    } else {
      ok = false;
    }
    if (!ok) {
      base::logf("script line %d: cannot read \"%s\"", lineNo, raw.c_str());
      continue;
    }
    s.events_.push_back(std::move(e));
  }
  // Stable, so events with equal times keep their order in the file; a down and an up both at 500
  // must not swap.
  std::stable_sort(s.events_.begin(), s.events_.end(),
                   [](const ScriptEvent& a, const ScriptEvent& b) { return a.t < b.t; });
  return s;
}

// False means the file could not be opened. Bad lines inside it do not count as failure, and out
// is replaced as a whole on success.
bool Script::load(const std::string& path, Script& out) {
  std::ifstream in(path, std::ios::binary);
  if (!in) {
    base::logf("script: cannot open %s", path.c_str());
    return false;
  }
  std::stringstream text;
  text << in.rdbuf();
  out = parse(text.str());
  return true;
}

// Looks through the whole script, played or not, because runApp asks before the first frame
// whether to attach the virtual pad.
bool Script::usesPad() const {
  for (const ScriptEvent& e : events_)
    if (e.verb == ScriptEvent::Verb::PadAxis || e.verb == ScriptEvent::Verb::PadDown ||
        e.verb == ScriptEvent::Verb::PadUp)
      return true;
  return false;
}

// Hands out each event once, as a copy. After a slow frame several come together, in time order.
// The index does not go back, so when runApp restarts the script's clock after the first frame,
// events already played are not repeated.
std::vector<ScriptEvent> Script::due(double elapsedMs) {
  std::vector<ScriptEvent> out;
  while (next_ < events_.size() && events_[next_].t <= elapsedMs) out.push_back(events_[next_++]);
  return out;
}

}  // namespace wrendal

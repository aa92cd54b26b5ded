#pragma once
// Input scripts: one event per line, "T VERB ARGS", T in milliseconds of the client's clock since
// the first frame; '#' starts a comment.
#include <string>
#include <vector>

namespace wrendal {

struct ScriptEvent {
  enum class Verb {
    Down, Move, Up, Key, Text, Click, Screenshot, Dump, Quit,
    // the desk: mouse (id 0 left, 1 right), keys by SDL name, the window, a virtual pad
    Pointer, MouseDown, MouseUp, KeyDown, KeyUp, Resize, PadAxis, PadDown, PadUp,
  };
  double t = 0;
  Verb verb = Verb::Quit;
  int id = 0;
  double x = 0, y = 0;
  std::string text;  // key name, typed text, file path, pad axis or button name
  int line = 0;
};

class Script {
 public:
  // Parses a script; lines that cannot be read are skipped with a debug-log line.
  static Script parse(const std::string& text);
  static bool load(const std::string& path, Script& out);

  // The events due at `elapsedMs`, in file order among equal times; each is handed out once.
  std::vector<ScriptEvent> due(double elapsedMs);
  bool finished() const { return next_ >= events_.size(); }
  const std::vector<ScriptEvent>& events() const { return events_; }
  bool usesPad() const;

 private:
  std::vector<ScriptEvent> events_;
  size_t next_ = 0;
};

}  // namespace wrendal

#pragma once
// Structured lines for the server's debug log, one event a line, in one of two forms:
//   text: "event=NAME key=value ...", values quoted when they hold anything but plain characters;
//   json: {"ts":"2027-01-05T02:46:05.123Z","level":"info","event":"NAME","host":"h","key":value,...}
// so that a nickname or a peer's text can never forge a line or a field, and lines from many
// hosts can be lined up by their wall-clock time. One line is written when the object goes out
// of scope.
//
//   logEvent("registered").kv("address", a).kv("port", p);
#include <cstdint>
#include <string>
#include <string_view>

namespace server {

enum class LogFormat { Text, Json };
enum class LogLevel { Debug, Info, Warn, Error };

// The form of every line from now on (text until this is called), and the host name json lines
// carry (default: this machine's name). Free-text lines of the debug log become "note" events.
void setLogFormat(LogFormat f, std::string host = {});
LogFormat logFormat();
const char* levelName(LogLevel l);

class LogEvent {
 public:
  explicit LogEvent(std::string_view event);
  ~LogEvent();
  LogEvent(const LogEvent&) = delete;
  LogEvent& operator=(const LogEvent&) = delete;

  LogEvent& kv(std::string_view key, std::string_view value);
  LogEvent& kv(std::string_view key, const char* value) { return kv(key, std::string_view(value)); }
  LogEvent& kv(std::string_view key, const std::string& value) { return kv(key, std::string_view(value)); }
  LogEvent& kv(std::string_view key, int64_t value);
  LogEvent& kv(std::string_view key, int value) { return kv(key, int64_t(value)); }
  LogEvent& kv(std::string_view key, uint64_t value);
  LogEvent& kv(std::string_view key, double value);
  // Each event has a level of its own (failures are errors, refusals warnings, the rest info);
  // this overrides it.
  LogEvent& level(LogLevel l);
  // The line as it will be written (a json line with the time of this call).
  std::string text() const;

 private:
  LogEvent& number(std::string_view key, const std::string& digits);
  std::string event_;
  std::string fields_;  // " k=v" pieces, or ",\"k\":v" ones
  LogLevel level_;
  bool json_;
  bool off_;  // the log is switched off: the line is neither built nor written
};

inline LogEvent logEvent(std::string_view event) { return LogEvent(event); }

// A value as it stands in a text line: bare, or in double quotes with \" \\ and \xNN escapes.
std::string logValue(std::string_view v);
// A value as a JSON string, quotes included: always valid JSON and UTF-8, whatever the bytes
// (control characters escaped, bytes that are not UTF-8 replaced by U+FFFD).
std::string jsonString(std::string_view v);
// The wall-clock time in ISO 8601, UTC, to the millisecond.
std::string isoTimeNow();

}  // namespace server

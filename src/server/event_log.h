#pragma once
// Structured lines for the server's debug log: "event=NAME key=value ...", values quoted when
// they hold anything but plain characters, so that a nickname or a peer's text can never forge
// a line or a field. One line is written when the object goes out of scope.
//
//   logEvent("registered").kv("address", a).kv("port", p);
#include <cstdint>
#include <string>
#include <string_view>

namespace server {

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
  const std::string& text() const { return line_; }

 private:
  std::string line_;
  bool off_;  // the log is switched off: the line is neither built nor written
};

inline LogEvent logEvent(std::string_view event) { return LogEvent(event); }

// A value as it stands in a line: bare, or in double quotes with \" \\ and \xNN escapes.
std::string logValue(std::string_view v);

}  // namespace server

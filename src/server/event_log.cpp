/*
 * Gathers one event's text in line_, passing the event name and each value, but no key, through
 * logValue, and hands it to base::logf once, from the destructor.
 */
#include "server/event_log.h"

#include <cstdio>

#include "base/log.h"

namespace server {

std::string logValue(std::string_view v) {
  // An empty value does not count as bare, so it is written as "" after its equals sign.
  bool bare = !v.empty();
  for (char c : v) {
    const bool plain = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') ||
                       c == '.' || c == '_' || c == '-' || c == ':' || c == '/' || c == '[' || c == ']';
    bare = bare && plain;
  }
  if (bare) return std::string(v);
  std::string out = "\"";
  // Unsigned, so that byte 0xc3 prints as \xc3; a negative char would widen to ffffffc3.
  for (unsigned char c : v) {
    if (c == '"' || c == '\\') {
      out += '\\';
      out += char(c);
    } else if (c < 32 || c >= 127) {
      char hex[8];
      std::snprintf(hex, sizeof hex, "\\x%02x", c);
      out += hex;
    } else {
      out += char(c);
    }
  }
  return out + "\"";
}

// The switch is read once, so a line is either built and written or skipped throughout.
LogEvent::LogEvent(std::string_view event) : off_(base::logIsOff()) {
  if (!off_) line_ = "event=" + logValue(event);
}

LogEvent::~LogEvent() {
  // The line goes in as an argument because a % inside a value would otherwise act as a format.
  if (!off_) base::logf("%s", line_.c_str());
}

LogEvent& LogEvent::kv(std::string_view key, std::string_view value) {
  if (off_) return *this;
  line_ += ' ';
  line_ += key;
  line_ += '=';
  line_ += logValue(value);
  return *this;
}

LogEvent& LogEvent::kv(std::string_view key, int64_t value) {
  if (off_) return *this;
  return kv(key, std::string_view(std::to_string(value)));
}
LogEvent& LogEvent::kv(std::string_view key, uint64_t value) {
  if (off_) return *this;
  return kv(key, std::string_view(std::to_string(value)));
}

LogEvent& LogEvent::kv(std::string_view key, double value) {
  if (off_) return *this;
  char buf[32];
  // Three decimals: 0.0004 becomes 0.000, and a huge value is cut to 31 characters.
  std::snprintf(buf, sizeof buf, "%.3f", value);
  return kv(key, std::string_view(buf));
}

}  // namespace server

/*
 * Builds a log line piece by piece and writes it when its LogEvent is destroyed. The constructor
 * settles the form, the default level and whether the log is off; the kv calls then append pieces
 * that are already escaped, and text() puts the head in front of them. Text values pass through
 * logValue, JSON ones through jsonString. The format and host are shared by all events, and the
 * host is a plain string with no lock, so setLogFormat has to run before other threads log.
 */
#include "server/event_log.h"

#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <ctime>

#include "base/log.h"

namespace server {

namespace {

std::atomic<LogFormat> g_format{LogFormat::Text};
std::string g_host;  // set before the threads start

// Failures an operator must act on, and what peers were refused; everything else is info.
LogLevel defaultLevel(std::string_view e) {
  // The size test comes first because a name shorter than the suffix would make the subtraction
  // wrap and substr throw.
  auto ends = [e](std::string_view s) { return e.size() >= s.size() && e.substr(e.size() - s.size()) == s; };
  // By suffix, "listen_failed" is an error; "handshakes_failed" is exempt and finds its level in
  // the table below.
  if (ends("_failed") && e != "handshakes_failed") return LogLevel::Error;
  static constexpr std::string_view warnings[] = {
      "warning", "slow_reader", "unknown_message", "oversize_frame", "message_too_long", "message_ignored",
      "registration_refused", "registration_off", "register_url_bad", "not_registering", "no_bot_names",
      "connections_refused", "handshakes_failed", "drain_refused", "static_server_skipped", "lines_held_back",
      "websocket_refused", "websocket_dropped"};
  for (auto w : warnings)
    if (e == w) return LogLevel::Warn;
  return LogLevel::Info;
}

void appendUtf8Escaped(std::string& out, std::string_view v) {
  const auto* p = reinterpret_cast<const unsigned char*>(v.data());
  const size_t n = v.size();
  for (size_t i = 0; i < n;) {
    const unsigned char c = p[i];
    if (c < 0x80) {
      if (c == '"') out += "\\\"";
      else if (c == '\\') out += "\\\\";
      else if (c == '\n') out += "\\n";
      else if (c == '\t') out += "\\t";
      else if (c < 0x20 || c == 0x7f) {
        char hex[8];
        std::snprintf(hex, sizeof hex, "\\u%04x", c);
        out += hex;
      } else out += char(c);
      ++i;
      continue;
    }
    // a whole, shortest-form sequence passes; anything else is one U+FFFD per byte
    size_t len = c >= 0xf0 && c <= 0xf4 ? 4 : c >= 0xe0 ? 3 : c >= 0xc2 && c <= 0xdf ? 2 : 0;
    // The 0xe0 test above also gives 3 to bytes from 0xf5 up, which start no UTF-8 sequence.
    if (c >= 0xf5) len = 0;
    bool ok = len > 0 && i + len <= n;
    for (size_t k = 1; ok && k < len; ++k) ok = (p[i + k] & 0xc0) == 0x80;
    if (ok && len == 3) {
      const unsigned cp = ((c & 0x0fu) << 12) | ((p[i + 1] & 0x3fu) << 6) | (p[i + 2] & 0x3fu);
      // Refuses overlong forms and surrogates: ED A0 80 decodes to 0xD800, so it comes out as
      // three U+FFFD.
      ok = cp >= 0x800 && (cp < 0xd800 || cp > 0xdfff);
    }
    if (ok && len == 4) {
      // The last byte's six bits are left out, as they cannot carry the value across either bound:
      // F4 90 80 80 already gives 0x110000 and is refused.
      const unsigned cp = ((c & 0x07u) << 18) | ((p[i + 1] & 0x3fu) << 12) | ((p[i + 2] & 0x3fu) << 6);
      ok = cp >= 0x10000 && cp <= 0x10ffff;
    }
    if (ok) {
      out.append(v.data() + i, len);
      i += len;
    } else {
      out += "\xef\xbf\xbd";
      // Moves on by one byte only, so what follows is judged afresh: after a stray C3, a quote is
      // still escaped and cannot end the string.
      ++i;
    }
  }
}

// The line's own four keys stay the line's: a field of that name is kept beside them.
std::string jsonKey(std::string_view key) {
  const bool taken = key == "ts" || key == "level" || key == "event" || key == "host";
  return jsonString(taken ? "field_" + std::string(key) : std::string(key));
}

// Free text through the debug log (start-up notes, a library's words) as an event of its own.
void freeTextAsEvent(std::string_view text) {
  LogEvent("note").kv("text", text);
}

}  // namespace

void setLogFormat(LogFormat f, std::string host) {
  if (host.empty()) {
    // Zero-filled and one byte longer than the call is told, so a cut-off name still ends in a
    // null. If the call fails, the host stays empty.
    char name[256] = {};
    if (gethostname(name, sizeof name - 1) == 0) host = name;
  }
  g_host = host;
  g_format = f;
  base::setFreeTextHandler(f == LogFormat::Json ? &freeTextAsEvent : nullptr);
}

LogFormat logFormat() { return g_format.load(std::memory_order_relaxed); }

const char* levelName(LogLevel l) {
  switch (l) {
    case LogLevel::Debug: return "debug";
    case LogLevel::Info: return "info";
    case LogLevel::Warn: return "warn";
    case LogLevel::Error: break;
  }
  return "error";
}

std::string logValue(std::string_view v) {
  // An empty value is quoted, so it shows as key="" and not as a missing one.
  bool bare = !v.empty();
  for (char c : v) {
    const bool plain = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') ||
                       c == '.' || c == '_' || c == '-' || c == ':' || c == '/' || c == '[' || c == ']';
    bare = bare && plain;
  }
  if (bare) return std::string(v);
  std::string out = "\"";
  // Unsigned, so a byte such as 0xe9 compares as 233 and prints as \xe9, without sign extension.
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

std::string jsonString(std::string_view v) {
  std::string out = "\"";
  appendUtf8Escaped(out, v);
  return out + "\"";
}

std::string isoTimeNow() {
  using namespace std::chrono;
  const auto now = system_clock::now();
  const std::time_t secs = system_clock::to_time_t(now);
  const auto ms = duration_cast<milliseconds>(now.time_since_epoch()).count() % 1000;
  std::tm tm{};
  gmtime_r(&secs, &tm);
  char buf[64];  // room for any int the compiler thinks tm may hold
  std::snprintf(buf, sizeof buf, "%04d-%02d-%02dT%02d:%02d:%02d.%03dZ", tm.tm_year + 1900, tm.tm_mon + 1, tm.tm_mday,
                tm.tm_hour, tm.tm_min, tm.tm_sec, int(ms));
  return buf;
}

// The form is read once here, so a format change midway cannot mix text and JSON pieces in one
// line.
LogEvent::LogEvent(std::string_view event)
    : level_(defaultLevel(event)), json_(logFormat() == LogFormat::Json), off_(base::logIsOff()) {
  if (!off_) event_ = event;
}

LogEvent::~LogEvent() {
  if (off_) return;
  if (json_) base::logLine(text());
  else base::logf("%s", text().c_str());
}

std::string LogEvent::text() const {
  if (!json_) return "event=" + logValue(event_) + fields_;
  return "{\"ts\":\"" + isoTimeNow() + "\",\"level\":\"" + levelName(level_) + "\",\"event\":" + jsonString(event_) +
         ",\"host\":" + jsonString(g_host) + fields_ + "}";
}

LogEvent& LogEvent::level(LogLevel l) {
  level_ = l;
  return *this;
}

LogEvent& LogEvent::kv(std::string_view key, std::string_view value) {
  if (off_) return *this;
  if (json_) {
    fields_ += ',' + jsonKey(key) + ':' + jsonString(value);
    return *this;
  }
  fields_ += ' ';
  fields_ += key;
  fields_ += '=';
  fields_ += logValue(value);
  return *this;
}

LogEvent& LogEvent::number(std::string_view key, const std::string& digits) {
  // Digits, minus and point stay bare in logValue. In JSON they go in unquoted and unchecked, so
  // callers must pass a valid JSON number or null.
  if (!json_) return kv(key, std::string_view(digits));
  fields_ += ',' + jsonKey(key) + ':' + digits;
  return *this;
}

LogEvent& LogEvent::kv(std::string_view key, int64_t value) {
  if (off_) return *this;
  return number(key, std::to_string(value));
}
LogEvent& LogEvent::kv(std::string_view key, uint64_t value) {
  if (off_) return *this;
  return number(key, std::to_string(value));
}

LogEvent& LogEvent::kv(std::string_view key, double value) {
  if (off_) return *this;
  // JSON has no NaN or infinity; either would make the whole line unparsable.
  if (json_ && !std::isfinite(value)) return number(key, "null");
  char buf[32];
  std::snprintf(buf, sizeof buf, "%.3f", value);
  return number(key, buf);
}

}  // namespace server

// Structured log lines: what a peer sends (a nickname, an error text) can never break a line or
// pass for another field.
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <fstream>
#include <regex>
#include <sstream>

#include "base/log.h"
#include "server/event_log.h"

namespace server {
namespace {

TEST(EventLog, ValuesAreBareOrQuotedWithEscapes) {
  // A value with a space, a quote, a control byte or a non-ASCII byte is quoted, so a reader
  // splitting on bare spaces never takes "event=forged" for a field. An empty value becomes "" to
  // stay visible.
  const std::pair<std::string, std::string> cases[] = {
      {"10.0.0.2:8500", "10.0.0.2:8500"},
      {"", "\"\""},
      {"two words", "\"two words\""},
      {"x event=forged", "\"x event=forged\""},
      {"a\nevent=forged", "\"a\\x0aevent=forged\""},
      {"say \"hi\" \\o/", "\"say \\\"hi\\\" \\\\o/\""},
      {"caf\xc3\xa9", "\"caf\\xc3\\xa9\""},
  };
  for (const auto& [in, want] : cases) EXPECT_EQ(logValue(in), want) << in;
  LogEvent e("login");
  // Fields keep the order of the calls, and a double is written with three decimals: 1.5 becomes
  // 1.500.
  e.kv("peer", "10.0.0.2:40000").kv("snake", 7).kv("nick", "a b").kv("ms", 1.5);
  EXPECT_EQ(e.text(), "event=login peer=10.0.0.2:40000 snake=7 nick=\"a b\" ms=1.500");
}

TEST(EventLog, JsonStringsAreValidUtf8WhateverTheBytes) {
  // Valid UTF-8 passes unchanged, while each byte that belongs to no valid character becomes one
  // U+FFFD: the surrogate's three bytes give three, the four bytes past the range give four.
  const std::pair<std::string, std::string> cases[] = {
      {"plain", "\"plain\""},
      {"say \"hi\" \\o/", "\"say \\\"hi\\\" \\\\o/\""},
      {"a\nb\tc\x01\x1b[31m\x7f", "\"a\\nb\\tc\\u0001\\u001b[31m\\u007f\""},
      {std::string("nul\0x", 5), "\"nul\\u0000x\""},
      {"caf\xc3\xa9 \xe2\x82\xac \xf0\x9f\x90\x8d", "\"caf\xc3\xa9 \xe2\x82\xac \xf0\x9f\x90\x8d\""},
      // a cut character, a lone continuation byte, an overlong form, a surrogate, past U+10FFFF
      {"x\xc3", "\"x\xef\xbf\xbd\""},
      {"\x80", "\"\xef\xbf\xbd\""},
      {"\xc0\xaf", "\"\xef\xbf\xbd\xef\xbf\xbd\""},
      {"\xed\xa0\x80", "\"\xef\xbf\xbd\xef\xbf\xbd\xef\xbf\xbd\""},
      {"\xf4\x90\x80\x80", "\"\xef\xbf\xbd\xef\xbf\xbd\xef\xbf\xbd\xef\xbf\xbd\""},
  };
  for (const auto& [in, want] : cases) {
    EXPECT_EQ(jsonString(in), want) << in;
    // Parses the expected text without exceptions, which proves the table itself holds valid JSON.
    EXPECT_FALSE(nlohmann::json::parse(want, nullptr, false).is_discarded()) << want;
  }
}

// The json form as an operator's tools read it: one object, its four keys first, the fields typed.
TEST(EventLog, JsonLinesCarryTimeLevelEventHostAndTypedFields) {
  const std::string path = ::testing::TempDir() + "event_log_json-" + std::to_string(::getpid()) + ".log";
  // The count of five lines below needs a file with nothing left from an earlier run.
  std::remove(path.c_str());
  base::setLogFile(path);
  setLogFormat(LogFormat::Json, "game-7");
  logEvent("login").kv("peer", "10.0.0.2:4").kv("snake", 7).kv("ms", 1.5).kv("nick", "a\x1b\xc3").kv("host", "x");
  // No level is set here or on the next event, yet error and warn are expected below: the level
  // follows from the event's name.
  logEvent("listen_failed").kv("port", uint64_t(81));
  logEvent("slow_reader");
  // 0.0 / 0.0 is NaN, which JSON cannot express as a number, so it is read back as null.
  logEvent("ticks").level(LogLevel::Debug).kv("p99_ms", 0.0 / 0.0);
  base::logf("assets: %s", "/usr/share/wrendal");  // free text becomes an event too
  // The format and the log file are process-wide, so both are put back before the first assertion
  // that could leave the test early.
  setLogFormat(LogFormat::Text);
  base::setLogFile("");
  std::ifstream in(path);
  std::vector<nlohmann::json> lines;
  for (std::string line; std::getline(in, line);) {
    auto j = nlohmann::json::parse(line, nullptr, false);
    ASSERT_FALSE(j.is_discarded()) << line;
    // Looks at the raw text, since the parsed object sorts its keys and no longer shows which came
    // first.
    EXPECT_EQ(line.rfind("{\"ts\":", 0), 0u) << line;
    lines.push_back(j);
  }
  std::remove(path.c_str());
  ASSERT_EQ(lines.size(), 5u);
  const std::regex iso(R"(\d{4}-\d\d-\d\dT\d\d:\d\d:\d\d\.\d{3}Z)");
  for (const auto& j : lines) {
    EXPECT_TRUE(std::regex_match(j["ts"].get<std::string>(), iso)) << j;
    EXPECT_EQ(j["host"], "game-7") << j;
  }
  EXPECT_EQ(lines[0]["event"], "login");
  EXPECT_EQ(lines[0]["level"], "info");
  EXPECT_EQ(lines[0]["snake"], 7);
  EXPECT_EQ(lines[0]["ms"], 1.5);
  EXPECT_EQ(lines[0]["nick"], "a\x1b\xef\xbf\xbd");
  EXPECT_EQ(lines[0]["field_host"], "x") << "a field cannot pass for the line's own host";
  EXPECT_EQ(lines[1]["level"], "error");
  EXPECT_EQ(lines[1]["port"], 81);
  EXPECT_EQ(lines[2]["level"], "warn");
  EXPECT_EQ(lines[3]["level"], "debug");
  EXPECT_TRUE(lines[3]["p99_ms"].is_null());
  EXPECT_EQ(lines[4]["event"], "note");
  EXPECT_EQ(lines[4]["text"], "assets: /usr/share/wrendal");
}

}  // namespace
}  // namespace server

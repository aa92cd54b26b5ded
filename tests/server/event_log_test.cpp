// Structured log lines: what a peer sends (a nickname, an error text) can never break a line or
// pass for another field.
#include <gtest/gtest.h>

#include "server/event_log.h"

namespace server {
namespace {

TEST(EventLog, ValuesAreBareOrQuotedWithEscapes) {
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
  e.kv("peer", "10.0.0.2:40000").kv("snake", 7).kv("nick", "a b").kv("ms", 1.5);
  EXPECT_EQ(e.text(), "event=login peer=10.0.0.2:40000 snake=7 nick=\"a b\" ms=1.500");
}

}  // namespace
}  // namespace server

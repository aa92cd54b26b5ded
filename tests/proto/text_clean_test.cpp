// Names and messages from peers: valid UTF-8 out whatever came in, no controls or bidirectional
// controls, cut at a character boundary; and the same rule on the game connection's one byte a
// character.
#include <gtest/gtest.h>

#include <string>

#include "proto/text_clean.h"

namespace proto {
namespace {

TEST(TextClean, Utf8CasesFromTheWild) {
  const std::string fffd = "\xEF\xBF\xBD";
  struct Case {
    std::string in;
    size_t max;
    std::string want;
  } cases[] = {
      {"Plain name", 24, "Plain name"},
      {"caf\xC3\xA9 \xE2\x9C\x93 \xF0\x9F\x90\x8D", 64, "caf\xC3\xA9 \xE2\x9C\x93 \xF0\x9F\x90\x8D"},  // kept whole
      {std::string(23, 'x').append("\xC3\xA9"), 24, std::string(23, 'x')},   // no half character at the cut
      {std::string(22, 'x').append("\xE2\x9C\x93"), 24, std::string(22, 'x')},
      {std::string(23, 'x').append("\xC3"), 24, std::string(23, 'x')},       // cut short: replaced, then too long
      {"a\xC3" "b", 24, "a" + fffd + "b"},                              // stray lead byte
      {"a\x80\xBF" "b", 24, "a" + fffd + fffd + "b"},                   // stray continuation bytes
      {"\xC0\xAF", 24, fffd + fffd},                                    // overlong "/"
      {"\xED\xA0\x80", 24, fffd + fffd + fffd},                         // a surrogate
      {"\xF4\x90\x80\x80", 24, fffd + fffd + fffd + fffd},              // beyond U+10FFFF
      {std::string("n\0u\x1B[31ml\x7F", 10), 24, "nu[31ml"},            // NUL, ESC, DEL
      {"a\xC2\x85" "b\xC2\x9B" "c", 24, "abc"},                          // C1 controls
      {"evil\xE2\x80\xAEtxt.exe", 24, "eviltxt.exe"},                   // right-to-left override
      {"\xE2\x81\xA6x\xE2\x81\xA9\xE2\x80\x8F\xD8\x9C", 24, "x"},        // isolates and marks
      {"line\xE2\x80\xA8" "break", 24, "linebreak"},
      {"", 24, ""},
      {"abc", 0, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.in);
    const std::string out = cleanText(c.in, c.max);
    EXPECT_EQ(out, c.want);
    EXPECT_LE(out.size(), c.max);
    EXPECT_EQ(cleanText(out, c.max), out);  // clean text stays as it is
  }
}

TEST(TextClean, WireTextIsOneByteACharacter) {
  // Latin-1 letters are whole characters there and stay; controls go; the cut counts characters
  EXPECT_EQ(cleanWireText("Ren\xE9\xC3", 24), "Ren\xE9\xC3");
  EXPECT_EQ(cleanWireText(std::string("a\0b\x1B\x85\x7F" "c", 7), 24), "abc");
  EXPECT_EQ(cleanWireText(std::string(30, 'x'), 24), std::string(24, 'x'));
  EXPECT_EQ(cleanWireText(std::string("\x01\x02").append(24, 'y'), 24), std::string(24, 'y'));
  std::string every;
  for (int b = 0; b < 256; ++b) every += char(b);
  const std::string out = cleanWireText(every, 1000);
  EXPECT_EQ(out.size(), 256u - 32 - 1 - 32);  // all but C0, DEL and C1
}

}  // namespace
}  // namespace proto

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "filter/filter_state.h"
#include "filter/text_case.h"

namespace {

using wrendal::FilterState;

struct JudgeCase {
  const char* text;
  bool allowed;
};

// With nothing downloaded yet, only runs of seven digits are refused.
TEST(Gdnm, DigitRuleAloneWhileListsAreEmpty) {
  const JudgeCase cases[] = {
      {"", true},
      {"fuck you", true},
      {"snake123456", true},          // six digits
      {"snake1234567", false},        // the seventh
      {"1234567", false},
      {"1 2 3 4 5 6 7", false},       // blanks do not break the run
      {"12-34.56/7", false},          // nor does punctuation
      {"12\xc3\xa9" "34567", false},  // nor a non-ASCII letter
      {"123a4567", true},             // an ASCII letter restarts the count
      {"123456a123456", true},
      {"123456a1234567", false},
      {"\xef\xbc\x91\xef\xbc\x92\xef\xbc\x93\xef\xbc\x94\xef\xbc\x95\xef\xbc\x96\xef\xbc\x97",
       true},  // full-width digits are not ASCII digits
  };
  FilterState f;
  for (const auto& c : cases) EXPECT_EQ(f.gdnm(c.text), c.allowed) << '"' << c.text << '"';
}

TEST(Gdnm, EachListReadsItsOwnFormOfTheName) {
  FilterState f;
  f.flt_a = {"bad word", "\xc3\xa9vil"};  // "évil"
  f.flt_g = {"badword", "boo"};
  f.flt_w = {"ass", "nasty"};
  const JudgeCase cases[] = {
      // form A: blank runs squeezed, lower case (beyond ASCII too)
      {"BAD    WORD", false},
      {"a bad word here", false},
      {"\xc3\x89VIL twin", false},  // "ÉVIL twin"
      {"my evil twin", true},
      // form G: only letters and digits, run together
      {"b.a.d-w_o r d", false},
      {"bad\tword", false},
      {"B00", true},  // no look-alikes here
      {"x BOO x", false},
      // form W: whole words of letters and digits
      {"my ass!", false},
      {"ASS", false},
      {"(ass)", false},
      {"class act", true},
      {"a$$", true},
      {"nasty1", true},
      {"-nasty-", false},
      {"", true},
  };
  for (const auto& c : cases) EXPECT_EQ(f.gdnm(c.text), c.allowed) << '"' << c.text << '"';
}

TEST(Gdnm, EntriesAreComparedAsDownloaded) {
  FilterState f;
  f.flt_a = {"BAD"};   // the name is lowered, the entry is not, so this never matches
  f.flt_w = {"Word"};
  EXPECT_TRUE(f.gdnm("BAD"));
  EXPECT_TRUE(f.gdnm("Word"));
  // An empty entry (never produced by the list download) must not refuse every name.
  f.flt_a = {""};
  f.flt_g = {""};
  f.flt_w = {""};
  EXPECT_TRUE(f.gdnm("!hello"));
}

TEST(WordLists, ReplaceAndAppendKeepLinesAsTheyAreAndSkipEmptyOnes) {
  wrendal::WordList l = {"old"};
  wrendal::replaceWordList(l, {"Two Words", "", " padded ", "x"});
  EXPECT_EQ(l, (wrendal::WordList{"Two Words", " padded ", "x"}));
  wrendal::appendWordList(l, {"", "y"});
  EXPECT_EQ(l, (wrendal::WordList{"Two Words", " padded ", "x", "y"}));
  wrendal::replaceWordList(l, {});
  EXPECT_TRUE(l.empty());
}

TEST(LowerText, FoldsCapitalsAndCopiesEverythingElse) {
  const struct {
    const char* in;
    const char* out;
  } cases[] = {
      {"ABC xyz 09", "abc xyz 09"},
      {"\xc3\x80\xc3\x89\xc3\x9e", "\xc3\xa0\xc3\xa9\xc3\xbe"},  // ÀÉÞ → àéþ
      {"\xc3\x97", "\xc3\x97"},                                  // × stays
      {"\xc5\xb8", "\xc3\xbf"},                                  // Ÿ → ÿ
      {"\xc5\x81\xc4\x80\xc5\xbd", "\xc5\x82\xc4\x81\xc5\xbe"},  // ŁĀŽ → łāž
      {"\xc4\xb0", "\xc4\xb0"},                                  // İ stays (its small letter is ASCII)
      {"\xce\x91\xce\xa9", "\xce\xb1\xcf\x89"},                  // ΑΩ → αω
      {"\xd0\x9f\xd0\xaf\xd0\x81", "\xd0\xbf\xd1\x8f\xd1\x91"},  // ПЯЁ → пяё
      {"\xc3", "\xc3"},                                          // cut off at the end
      {"\xc3(", "\xc3("},                                        // lead without continuation
      {"\xe2\x82\xac\xff", "\xe2\x82\xac\xff"},                  // € and a stray byte
  };
  for (const auto& c : cases) EXPECT_EQ(wrendal::lowerText(c.in), c.out) << c.in;
}

}  // namespace

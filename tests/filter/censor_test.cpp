/*
 * These tests hold the censor to tables of names and expected results. censor() rewrites a text by
 * old:new pairs, and ultraSafeHasBadWord() has to report exactly the texts that censor() would
 * change. hasBadWord() is a separate check with its own lists of partial texts, good words and
 * whole words. The first tests parse tiny lists, so that each result can be worked out by hand;
 * the BuiltInLists tests use the lists returned by Censor::init(), which the calls without a list
 * argument fall back on.
 */
#include <gtest/gtest.h>

#include <string>

#include "filter/censor.h"

namespace {

using wrendal::Censor;
using wrendal::CensorLists;

// Equal in and out means that the text must stay as it is and must not be reported.
struct Rewrite {
  std::string in;
  std::string out;
};

void expectRewrites(const CensorLists& lists, const std::vector<Rewrite>& cases) {
  for (const auto& c : cases) {
    EXPECT_EQ(Censor::censor(c.in, lists), c.out) << '"' << c.in << '"';
    // The verdict is derived from the rewrite, so a match that yields the same text, such as a
    // word protected by a self-pair, has to count as no bad word.
    EXPECT_EQ(Censor::ultraSafeHasBadWord(c.in, lists), c.out != c.in) << '"' << c.in << '"';
  }
}

// Small rule sets, so each case shows one step of the algorithm.
CensorLists rules(std::string_view pairs) { return CensorLists::parse(pairs, "", "", ""); }

TEST(Censor, TextWithoutMatchIsUnchanged) {
  // A pair reads old:new, and a # after the old word makes the rule word_only.
  auto l = rules("crap:poop, darn#:drat");
  expectRewrites(l, {{"", ""}, {"hello world", "hello world"}, {"cra", "cra"}, {"cr.", "cr."},
                     {"c+rap", "c+rap"}, {"c\trap", "c\trap"}, {"\xff\xfe\x00z", "\xff\xfe\x00z"}});
}

TEST(Censor, SeparatorsInsideAMatchStayWhereTheyWere) {
  auto l = rules("crap:poop");
  const std::string seps = std::string("\n .-,[]^'/_()*:");
  std::vector<Rewrite> cases;
  // Letters are replaced one by one around the separator, so "c.rap" becomes "p.oop". A character
  // outside this set, such as the + or tab in the test above, breaks the match instead.
  for (char s : seps) cases.push_back({std::string("c") + s + "rap", std::string("p") + s + "oop"});
  cases.push_back({"c.r.a.p", "p.o.o.p"});
  cases.push_back({"c...r  a--p", "p...o  o--p"});
  cases.push_back({".crap.", ".poop."});  // separators around the match are not part of it
  cases.push_back({"scrapped", "spoopped"});  // a rule matches inside a longer word
  cases.push_back({"crapcrap", "pooppoop"});
  expectRewrites(l, cases);
}

TEST(Censor, WordOnlyRulesMatchOnlyTheUnbrokenSpelling) {
  auto l = rules("darn#:drat");
  // word_only forbids separators between the letters, but does not ask for a whole word: "darnit"
  // still becomes "dratit". In "d.darn" the failed attempt at the first d must not swallow the
  // real start after it.
  expectRewrites(l, {{"darn", "drat"}, {"d.a.r.n", "d.a.r.n"}, {"dar n", "dar n"}, {"darnit", "dratit"},
                     {"d.darn", "d.drat"}});
}

TEST(Censor, CaseMarksCarryOverToTheReplacement) {
  auto l = rules("crap:poop, heck:goodness, shoot:pow");
  // With 8 new letters for 4 old ones, each old letter hands its case to two new ones: h-e-c-K
  // gives go-od-ne-SS.
  expectRewrites(l, {
                        {"CRAP", "POOP"},
                        {"Crap", "Poop"},
                        {"cRAP", "pOOP"},
                        {"HECK", "GOODNESS"},
                        {"Heck", "Goodness"},
                        {"heCK", "goodNESS"},  // the middle takes the letters in proportion
                        {"hecK", "goodneSS"},  // the ends take the first and last letters' cases
                        {"h.e.c.K", "go.od.ne.SS"},
                        {"SHOOT", "POW"},
                        {"sHOOt", "pOw"},
                    });
}

TEST(Censor, AShorterReplacementIsSpreadOverTheLetters) {
  auto l = rules("hello:yo, zap:");
  // The new letters are dealt out in step with the old ones. After k of the 5 letters of "hello",
  // k × 2 / 5 letters of "yo", rounded down, are written: 0, 0, 1, 1, 2. So y lands on the third
  // letter and o on the fifth, and all four dots stay. An empty replacement leaves just the
  // separators.
  expectRewrites(l, {{"hello", "yo"}, {"h.e.l.l.o", "..y..o"}, {"zap", ""}, {"z-a-p!", "--!"}});
}

TEST(Censor, LookAlikesSpellLettersAndSomeDigitsCountAsCapitals) {
  auto l = rules("xl:ok, yi:ok, vo:ok, wa:ok, kg:ok, je:ok, qs:ok");
  expectRewrites(l, {
                        {"x|", "ok"}, {"x\\", "ok"}, {"x!", "ok"}, {"xi", "ok"}, {"xI", "oK"}, {"xL", "oK"},
                        {"x1", "x1"},
                        {"y|", "ok"}, {"y\\", "ok"}, {"y!", "ok"}, {"y1", "ok"}, {"yl", "ok"}, {"yL", "oK"},
                        {"v0", "oK"}, {"v@", "ok"}, {"vq", "ok"}, {"vQ", "oK"},
                        {"w4", "ok"}, {"w@", "ok"}, {"wA", "oK"},
                        {"k6", "oK"}, {"k9", "oK"},
                        {"j3", "ok"}, {"jE", "oK"},
                        {"q5", "oK"}, {"qs", "ok"},
                        {"X|", "Ok"}, {"w0", "w0"}, {"j8", "j8"},
                    });
}

TEST(Censor, ASelfPairProtectsOnlyWhenTriedFirst) {
  // Pairs later in the list are tried first at each position.
  auto protecting = rules("ass:bum, assassin#:assassin, class#:class");
  expectRewrites(protecting, {
                                 {"assassin", "assassin"},
                                 {"ASSASSIN", "ASSASSIN"},
                                 {"class", "class"},
                                 {"classy", "classy"},
                                 {"bass", "bbum"},        // not protected
                                 {"c.l.a.s.s", "c.l.b.u.m"},  // the protecting pair is word_only
                                 {"cl4ss", "class"},      // a self-pair still rewrites look-alikes
                             });
  auto too_late = rules("assassin#:assassin, ass:bum");
  // The ass:bum pair comes last and so is tried first. It matches twice, and "in" is left over:
  // bum + bum + in.
  expectRewrites(too_late, {{"assassin", "bumbumin"}});
}

TEST(Censor, RareRuleShapesStayInBounds) {
  // A one-letter word has no middle letters to lend its case to a longer replacement.
  auto l = rules("x:abc");
  expectRewrites(l, {{"X", "ABC"}, {"x", "abc"}, {"xx", "abcabc"}});
}

TEST(Censor, ListTextsParseWithCommentsWrappingAndJunk) {
  // The four texts are the pairs, the partial texts, the good words and the whole words. Of the
  // pairs, a:b, c#:d, e:f and g:h remain; empty entries, one without a colon and those with
  // nothing before the colon or # are dropped. A line break ends an entry as a comma does, or g:h
  // would be lost behind "#:y".
  auto l = CensorLists::parse(
      "# comment\n  a:b, c#:d,\n e:f,,no colon, :x, #:y\r\n  g:h ", "p,\n q ,,", "g1", "w1, two words");
  ASSERT_EQ(l.cps.size(), 4u);
  EXPECT_EQ(l.cps[0].old_bytes, "a");
  EXPECT_EQ(l.cps[1].old_bytes, "c");
  EXPECT_TRUE(l.cps[1].word_only);
  EXPECT_FALSE(l.cps[2].word_only);
  EXPECT_EQ(l.cps[3].new_bytes, "h");
  ASSERT_EQ(l.bwp.size(), 2u);
  EXPECT_EQ(l.bwp[1].word, "q");
  ASSERT_EQ(l.bwu.size(), 2u);
  EXPECT_EQ(l.bwu[1].padded_word, " two words ");
  // The replacement keeps the length: "two words" has 9 characters with its blank, so nine 8s
  // stand between the outer blanks.
  EXPECT_EQ(l.bwu[1].padded_replacement, " 888888888 ");
}

TEST(Censor, MissingListsChangeNothingAndFindNothing) {
  // A missing directory yields empty lists, not a failure.
  auto l = CensorLists::load("/nonexistent/wrendal/lists");
  EXPECT_TRUE(l.cps.empty());
  EXPECT_TRUE(l.bwu.empty());
  for (const char* s : {"", "fuck", "f u c k", "anything at all"}) {
    EXPECT_EQ(Censor::censor(s, l), s);
    EXPECT_FALSE(Censor::ultraSafeHasBadWord(s, l));
    EXPECT_FALSE(Censor::hasBadWord(s, l));
  }
}

TEST(HasBadWord, WholeWordsBetweenBlanksAndMaskedGoodWords) {
  // "class" and "scrap" hold the partial texts "ass" and "crap", so they pass only because good
  // words are masked before the partial texts are looked for.
  auto l = CensorLists::parse("", "ass,crap", "class,scrap", "go die,heck");
  const struct {
    const char* in;
    bool bad;
  } cases[] = {
      {"", false},
      {"go die", true},
      {"GO-DIE!!", true},
      {"go   die", true},
      {"ego dies", false},  // whole words only
      {"godie", false},
      {"heck", true},
      {"h\xc3\xa9" "ck", false},  // a non-ASCII letter reads as a blank
      {"heck\xff", true},
      {"you ASS", true},  // partial texts count anywhere
      {"classy", true},   // a good word is masked only when whole
      {"class act", false},
      {"class class", false},  // good words sharing a blank are both masked
      {"first-class", false},
      {"scrap", false},
      {"scrapcrap", true},
      {"cr4p", false},  // no look-alikes in this test
  };
  for (const auto& c : cases) EXPECT_EQ(Censor::hasBadWord(c.in, l), c.bad) << '"' << c.in << '"';
}

TEST(Censor, LongInputsOfWorstCaseShapeFinish) {
  // Every position starts a match attempt that runs over a long separator run.
  auto l = rules("ab:x, aab:y, aaab:z");
  std::string in;
  // 12000 characters with 2000 possible starts and no b, so every attempt fails and the text must
  // come back unchanged.
  for (int k = 0; k < 2000; ++k) in += "a.....";
  EXPECT_EQ(Censor::censor(in, l), in);
  std::string big(10000, 'a');
  // Only the last four of the 10001 characters spell "aaab", whose rule is tried first, so 9997
  // a's remain before the z.
  EXPECT_EQ(Censor::censor(big + "b", l), std::string(9997, 'a').append("z"));
}

// ===== the built-in lists

TEST(BuiltInLists, HaveTheirDocumentedShape) {
  const CensorLists& l = Censor::init();
  EXPECT_TRUE(Censor::initialized);
  ASSERT_EQ(l.cps.size(), 270u);
  int word_only = 0, self = 0;
  for (const auto& p : l.cps) {
    word_only += p.word_only;
    if (p.old_bytes == p.new_bytes) {
      ++self;
      EXPECT_TRUE(p.word_only) << p.old_bytes << ": a broken spelling is not the harmless word";
    }
    for (char c : p.old_bytes) EXPECT_TRUE(c >= 'a' && c <= 'z') << p.old_bytes;
    for (char c : p.new_bytes) EXPECT_TRUE(c >= 'a' && c <= 'z') << p.new_bytes;
    // A replacement must read as harmless to the censor itself.
    EXPECT_EQ(Censor::censor(p.new_bytes), p.new_bytes) << p.old_bytes << ":" << p.new_bytes;
  }
  // These counts pin the lists, so adding or removing an entry means changing the numbers here.
  // The self-pairs are word_only too, which leaves 88 other word_only pairs.
  EXPECT_EQ(word_only, 112);
  EXPECT_EQ(self, 24);
  EXPECT_EQ(l.bwp.size(), 90u);
  EXPECT_EQ(l.gwu.size(), 10u);
  ASSERT_EQ(l.bwu.size(), 131u);
  int phrases = 0;
  for (const auto& w : l.bwu) {
    phrases += w.word.find(' ') != std::string::npos;
    // Runs of blanks in a name are treated as one, so a phrase listed with two blanks in a row
    // could not match.
    EXPECT_EQ(w.word.find("  "), std::string::npos) << w.word;
  }
  EXPECT_EQ(phrases, 104);
  for (const auto& g : l.gwu) {
    bool holds_partial = false;
    // A good word has a use only if it contains a partial text that would otherwise be found in
    // it.
    for (const auto& p : l.bwp) holds_partial |= g.word.find(p.word) != std::string::npos;
    EXPECT_TRUE(holds_partial) << g.word << " masks nothing";
    EXPECT_FALSE(Censor::hasBadWord(g.word)) << g.word;
  }
}

TEST(BuiltInLists, RewriteTypicalNames) {
  const std::vector<Rewrite> cases = {
      {"fuck", "fudge"},
      {"FUCK", "FUDGE"},
      {"F.u.c.k", "F.u.d.ge"},
      {"fucking snake", "fudging snake"},
      {"Sh1t", "Shoot"},
      {"s.h.i.t", "s.h.i.t"},  // word_only
      {"push it", "push it"},
      {"scunthorpe", "scunthorpe"},
      {"therapist", "therapist"},
      {"the rapist", "the rascal"},
      {"classic snake", "classic snake"},
      {"reputation", "reputation"},
      {"kill yourself", "love yourself"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(Censor::censor(c.in), c.out) << c.in;
    EXPECT_EQ(Censor::ultraSafeHasBadWord(c.in), c.out != c.in) << c.in;
  }
  EXPECT_TRUE(Censor::hasBadWord("f u c k"));
  EXPECT_TRUE(Censor::hasBadWord("Go kill yourself!"));
  // hasBadWord() knows no look-alikes, so the spelling with the digit has to be covered by the
  // lists themselves.
  EXPECT_TRUE(Censor::hasBadWord("xXsh1tXx"));
  EXPECT_FALSE(Censor::hasBadWord("Scunthorpe United"));
  EXPECT_FALSE(Censor::hasBadWord("a friendly snake"));
}

TEST(BuiltInLists, LeaveHarmlessNamesAlone) {
  // Each holds a bad word's letters inside a word or across a word boundary.
  for (const char* s : {"push it", "the pen is red", "who reads", "princes talk", "Scunthorpe", "therapist",
                        "classic", "assassin", "grape drape", "analysis", "cocktail", "Mr Dickens",
                        "reputation", "computador", "diputado", "Pussycat", "booby trap", "Ashkenazi",
                        "flame retardant", "saltwater", "wristwatch", "Fukuoka", "Maputo", "Shitake",
                        "sniggering", "Mississippi", "Sussex", "hello world", "xXSlayerXx", "Snake 123"}) {
    // All three functions must pass each name: a new pair can upset the first two, a new partial
    // text or phrase the third.
    EXPECT_EQ(Censor::censor(s), s);
    EXPECT_FALSE(Censor::ultraSafeHasBadWord(s)) << s;
    EXPECT_FALSE(Censor::hasBadWord(s)) << s;
  }
}

}  // namespace

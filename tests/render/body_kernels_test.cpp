// The body kernels' level: names, what the processor has, asking for a level and falling back,
// and the one log line each choice gets.
#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "base/log.h"
#include "render/body_kernels.h"
#include "world_renderer_fixture.h"

namespace wrendal::test {
namespace {

TEST(BodyKernels, LevelNamesGoBothWays) {
  for (SimdLevel l : kSimdLevels) EXPECT_EQ(simdLevelNamed(simdLevelName(l)), l);
  // The match is exact: upper case, an extra digit or a trailing space is enough for a name to
  // give no level.
  for (const char* bad : {"", "AVX2", "sse2", "avx5120", "plain "}) EXPECT_FALSE(simdLevelNamed(bad)) << bad;
  EXPECT_TRUE(simdLevelAvailable(SimdLevel::plain));
  // a processor with the widest vectors has the narrower ones too
  if (simdLevelAvailable(SimdLevel::avx512)) {
    EXPECT_TRUE(simdLevelAvailable(SimdLevel::avx2));
  }
}

TEST(BodyKernels, ALevelTheProcessorLacksFallsBackToTheBestBelowIt) {
  using L = SimdLevel;
  // The flags in has follow the order plain, avx2, avx512; an empty asked means the best level
  // present.
  struct Case {
    std::optional<L> asked;
    bool has[3];  // plain, avx2, avx512
    L used;
  };
  // The search only goes down: avx2 asked for on {true, false, true} gives plain, although avx512
  // is there.
  const Case cases[] = {
      {std::nullopt, {true, true, true}, L::avx512}, {std::nullopt, {true, true, false}, L::avx2},
      {std::nullopt, {true, false, false}, L::plain}, {L::avx512, {true, true, false}, L::avx2},
      {L::avx512, {true, false, false}, L::plain},    {L::avx2, {true, false, true}, L::plain},
      {L::avx2, {true, true, true}, L::avx2},         {L::plain, {true, true, true}, L::plain},
  };
  for (const Case& c : cases)
    EXPECT_EQ(simdLevelFor(c.asked, c.has), c.used)
        << (c.asked ? simdLevelName(*c.asked) : "best") << " on " << c.has[0] << c.has[1] << c.has[2];
}

TEST(BodyKernels, ALevelAskedForIsUsedOrFallsBackToTheBestBelowItWithOneLogLine) {
  AtSimdLevel restore;
  // The process id keeps test processes running at the same time from sharing one log file.
  const std::string path = ::testing::TempDir() + "wrendal-kernels-" + std::to_string(::getpid()) + ".log";
  std::filesystem::remove(path);
  // Done before the log file is set, so no line from this call lands in it and the level in use
  // matches the starting value of before.
  useSimdLevel(SimdLevel::plain);
  base::setLogFile(path);
  std::vector<std::string> want;
  SimdLevel before = SimdLevel::plain;
  for (SimdLevel asked : kSimdLevels) {
    SimdLevel expect = SimdLevel::plain;
    // The last hit wins, so this finds the best level only while kSimdLevels runs from lowest to
    // highest.
    for (SimdLevel l : kSimdLevels)
      if (l <= asked && simdLevelAvailable(l)) expect = l;
    EXPECT_EQ(useSimdLevel(asked), expect) << simdLevelName(asked);
    EXPECT_EQ(simdLevel(), expect);
    const std::string name = simdLevelName(asked);
    // Each round asks twice, so a fallback gives two lines and a change only one. With avx2 but no
    // avx512, plain logs nothing, avx2 logs one line and avx512 two, though the level stays avx2.
    if (expect != asked)  // every time it is asked for
      for (int twice = 0; twice < 2; ++twice)
        want.push_back("body kernels: " + name + " asked for, but this processor or build lacks it; " +
                       simdLevelName(expect) + " instead");
    else if (expect != before)  // only when it changes
      want.push_back("body kernels: " + name + " (asked for)");
    EXPECT_EQ(useSimdLevel(asked), expect) << "asked again";
    before = expect;
  }
  base::setLogFile("");
  std::ifstream in(path);
  std::vector<std::string> got;
  // Keeps each matching line from the marker on, so whatever stands before it doesn't matter,
  // while the order and number of lines do.
  for (std::string line; std::getline(in, line);)
    if (auto at = line.find("body kernels: "); at != std::string::npos) got.push_back(line.substr(at));
  EXPECT_EQ(got, want);
  std::filesystem::remove(path);
}

}  // namespace
}  // namespace wrendal::test

/*
 * Checks how string settings are kept in game.json inside a data folder, both through
 * SettingsStore directly and through Main's getSo and setSo. The direct tests open a store, write
 * to it or damage its file, and look at what a fresh open reads back. The tests through Main start
 * a HeadlessGame on a prepared folder and step its clock by hand, because setSo leaves the disk
 * write to a later frame.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "main_fixture.h"
#include "shell/settings_store.h"

namespace wrendal {
namespace {

TEST(PlainDecimal, AcceptsOnlyWhatSurvivesNumberAndBack) {
  // Text passes only if it is exactly how its integer would be printed: 038 reads as 38 and -0 as
  // 0, so neither comes back the same.
  struct Case {
    const char* text;
    bool ok;
  } cases[] = {{"38", true},   {"0", true},     {"-5", true},   {"", false},  {" 38", false}, {"38 ", false},
               {"038", false}, {"38.0", false}, {"3e1", false}, {"-0", false}, {"+3", false},  {"abc", false},
               {"2.5", false}, {"-", false},    {"0x10", false}};
  for (auto& c : cases) EXPECT_EQ(isPlainDecimal(c.text), c.ok) << '"' << c.text << '"';
  EXPECT_EQ(plainDecimal("43").value(), 43);
}

TEST(SettingsStore, ValuesSurviveARestart) {
  std::string dir = testing::freshTempDir("settings-restart");
  {
    auto s = SettingsStore::open(dir, "game");
    ASSERT_TRUE(s);
    s->set("snakercv", "12");
    s->set("best_score", "4501");
    ASSERT_TRUE(s->save());
  }
  // The first store is out of scope by now, so the reopened one has to get these values from the
  // file.
  auto again = SettingsStore::open(dir, "game");
  ASSERT_TRUE(again);
  EXPECT_EQ(again->get("snakercv").value_or(""), "12");
  EXPECT_EQ(again->get("best_score").value_or(""), "4501");
  EXPECT_FALSE(again->get("control_mode"));
  // the save left no temporary file behind
  EXPECT_FALSE(std::filesystem::exists(std::filesystem::path(dir) / "game.json.tmp"));
}

TEST(SettingsStore, DamagedFileStartsFreshAndIsKeptAside) {
  std::string dir = testing::freshTempDir("settings-damaged");
  { std::ofstream(std::filesystem::path(dir) / "game.json") << "{\"snakercv\": \"1"; }
  // The JSON just written stops inside a string value and cannot be parsed; open must still return
  // a usable, empty store.
  auto s = SettingsStore::open(dir, "game");
  ASSERT_TRUE(s);
  EXPECT_FALSE(s->get("snakercv"));
  EXPECT_TRUE(std::filesystem::exists(std::filesystem::path(dir) / "game.json.damaged"));
}

TEST(SettingsStore, NonStringValuesReadAsMissing) {
  std::string dir = testing::freshTempDir("settings-types");
  { std::ofstream(std::filesystem::path(dir) / "game.json") << R"({"best_score": 0, "snakercv": "7"})"; }
  testing::HeadlessGame g(1280, 720, dir);
  // The file holds the number 0, not a string, and getSo answers as it does for an absent key.
  EXPECT_EQ(g.main->getSo("best_score"), "");
  EXPECT_EQ(g.main->getSo("snakercv"), "7");
}

TEST(SettingsStore, UnusableFolderMeansNoStoreAndNoFailure) {
  std::string dir = testing::freshTempDir("settings-blocked");
  // A plain file stands where the data folder should be, so nothing can be created under it.
  std::string file = dir + "/not-a-folder";
  { std::ofstream(file) << "x"; }
  testing::HeadlessGame g(1280, 720, file);
  EXPECT_FALSE(g.main->sso);
  g.main->setSo("snakercv", "3");  // dropped
  EXPECT_EQ(g.main->getSo("snakercv"), "");
}

TEST(SettingsStore, TwoWritesCloseTogetherMakeOneDeferredSave) {
  std::string dir = testing::freshTempDir("settings-deferred");
  testing::HeadlessGame g(1280, 720, dir);
  g.createRoot();
  auto file = std::filesystem::path(dir) / "game.json";
  Main& m = *g.main;

  g.frame(16);
  m.setSo("control_mode", "1");
  // Holds the time of the first unsaved write, and -1 again once the save is done.
  double first = m.sso_lsmtm;
  EXPECT_EQ(first, g.host.nowMs());
  g.host.advance(300);
  m.setSo("flipped_controls", "yes");
  EXPECT_EQ(m.sso_lsmtm, first) << "a second write does not move the save";

  // 700 ms after the second write is exactly 1000 after the first: not yet "more than 1000"
  for (int i = 0; i < 7; ++i) g.frame(100);
  EXPECT_FALSE(std::filesystem::exists(file));
  // 300 + 700 + 1 = 1001 ms since the first write, just past the limit.
  g.frame(1);
  ASSERT_TRUE(std::filesystem::exists(file));
  EXPECT_EQ(m.sso_lsmtm, -1);
  auto saved = SettingsStore::open(dir, "game");
  EXPECT_EQ(saved->get("control_mode").value_or(""), "1");
  EXPECT_EQ(saved->get("flipped_controls").value_or(""), "yes");
}

TEST(SettingsStore, SaveRunsEvenWhileRenderingIsPaused) {
  std::string dir = testing::freshTempDir("settings-paused");
  testing::HeadlessGame g(1280, 720, dir);
  g.createRoot();
  g.frame(16);
  g.main->onStageDeactivate();
  g.main->setSo("best_score", "99");
  // 1200 ms pass, more than the 1000 ms a deferred save waits.
  for (int i = 0; i < 12; ++i) g.frame(100);
  EXPECT_TRUE(std::filesystem::exists(std::filesystem::path(dir) / "game.json"));
}

}  // namespace
}  // namespace wrendal

// window.json: what the reader takes and refuses, and a save on a full disk that keeps the old
// file whole.
#include <gtest/gtest.h>

#include <sys/mount.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "host/window_state.h"

namespace host {
namespace {

// Feeds JSON text to parseWindowState and lets saveWindowState write real files under the temp
// directory, then looks at the bytes on disk. slurp joins the two halves: what a save wrote comes
// back as raw text, to be parsed again or compared with an earlier copy. Folder names end in the
// process id, so test processes that run side by side do not share one.
std::string slurp(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

TEST(WindowState, ReaderTakesOnlyAWholeStateInRange) {
  std::string why;
  auto ok = parseWindowState(R"({"w": 1280, "h": 720, "fullscreen": true})", why);
  ASSERT_TRUE(ok);
  EXPECT_EQ(ok->w, 1280);
  EXPECT_EQ(ok->h, 720);
  EXPECT_TRUE(ok->fullscreen);
  // The first five texts are not an object with all three fields; each later one has a single bad
  // value. 63 and 16385 fall outside the accepted size range, and 18446744073709551615 is 2^64 -
  // 1, too big for a signed 64-bit integer, so it has to be refused and not wrapped.
  for (const char* bad : {"", "{", "[]", "null", R"({"w": 1280, "h": 720})", R"({"w": "1280", "h": 720, "fullscreen": false})",
                          R"({"w": 1280.5, "h": 720, "fullscreen": false})", R"({"w": 63, "h": 720, "fullscreen": false})",
                          R"({"w": 1280, "h": 16385, "fullscreen": false})", R"({"w": -1280, "h": 720, "fullscreen": false})",
                          R"({"w": 18446744073709551615, "h": 720, "fullscreen": false})",
                          R"({"w": 1280, "h": 720, "fullscreen": 1})"}) {
    SCOPED_TRACE(bad);
    // Emptied on each pass, so the reason left by the previous text cannot satisfy the check
    // below.
    why.clear();
    EXPECT_FALSE(parseWindowState(bad, why));
    EXPECT_FALSE(why.empty());
  }
}

TEST(WindowState, SavedStateReadsBack) {
  const auto dir = std::filesystem::temp_directory_path() / ("window-state-" + std::to_string(::getpid()));
  std::filesystem::create_directories(dir);
  const std::string path = (dir / "window.json").string();
  ASSERT_TRUE(saveWindowState(path, {1024, 600, false}));
  std::string why;
  auto back = parseWindowState(slurp(path), why);
  ASSERT_TRUE(back);
  EXPECT_EQ(back->w, 1024);
  EXPECT_EQ(back->h, 600);
  EXPECT_FALSE(std::filesystem::exists(path + ".tmp"));
  std::filesystem::remove_all(dir);
}

// A real full disk: a tiny tmpfs, filled up.
TEST(WindowState, FullDiskKeepsTheOldFile) {
  const auto dir = std::filesystem::temp_directory_path() / ("window-full-" + std::to_string(::getpid()));
  std::filesystem::create_directories(dir);
  if (::mount("tmpfs", dir.c_str(), "tmpfs", 0, "size=64k") != 0) {
    // Copied at once, because remove_all makes system calls of its own that may overwrite errno.
    const int err = errno;
    std::filesystem::remove_all(dir);
    GTEST_SKIP() << "cannot mount a small tmpfs here (" << std::strerror(err) << "): needs root";
  }
  const std::string path = (dir / "window.json").string();
  ASSERT_TRUE(saveWindowState(path, {1280, 720, false}));
  const std::string good = slurp(path);
  {
    // The enclosing block closes this stream, and so flushes it, before the next save. 64 blocks
    // of 4096 bytes are 256 KiB, four times the mount, so the loop stops early once a write fails.
    std::ofstream fill((dir / "filler").string(), std::ios::binary);
    const std::string block(4096, 'x');
    for (int i = 0; i < 64 && fill; ++i) fill << block;
  }
  // Differs from the first state in all three fields, so an overwrite would show in the
  // comparison.
  EXPECT_FALSE(saveWindowState(path, {1600, 900, true}));
  EXPECT_EQ(slurp(path), good);
  EXPECT_FALSE(std::filesystem::exists(path + ".tmp"));
  ::umount(dir.c_str());
  // Comes after the unmount, since a directory that is still a mount point cannot be removed.
  std::filesystem::remove_all(dir);
}

}  // namespace
}  // namespace host

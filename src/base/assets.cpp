/*
 * Picks the assets folder for the running program: the one beside the executable if it holds an
 * art folder, otherwise the compiled-in path.
 */
#include "base/assets.h"

#include <filesystem>
#include <system_error>

#include "base/log.h"

#ifndef WRENDAL_ASSET_DIR
#define WRENDAL_ASSET_DIR "assets"
#endif
#ifndef WRENDAL_INSTALLED_ASSETS
#define WRENDAL_INSTALLED_ASSETS "../share/wrendal/assets"
#endif

namespace base {

namespace fs = std::filesystem;

std::string installedAssetDir(const std::string& exe) {
  // The ".." is folded as text, without touching the disk: with the default, /opt/w/bin/game gives
  // /opt/w/share/wrendal/assets.
  return (fs::path(exe).parent_path() / WRENDAL_INSTALLED_ASSETS).lexically_normal().string();
}

const std::string& assetDir() {
  static const std::string dir = [] {
    std::error_code ec;
    const fs::path exe = fs::read_symlink("/proc/self/exe", ec);
    if (!ec) {
      const std::string installed = installedAssetDir(exe.string());
      if (fs::is_directory(fs::path(installed) / "art", ec)) {
        logf("assets: %s", installed.c_str());
        return installed;
      }
    }
    logf("assets: %s", WRENDAL_ASSET_DIR);
    return std::string(WRENDAL_ASSET_DIR);
  }();
  return dir;
}

}  // namespace base

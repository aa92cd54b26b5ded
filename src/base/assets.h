#pragma once
// Where the game's pictures and lists are read from. An installed program finds them beside
// itself (bin/ next to share/wrendal/assets/); a program run from its build folder uses the
// source tree's assets/, whose path is compiled in.
#include <string>

namespace base {

// The assets folder, worked out once.
const std::string& assetDir();

// The folder an installed program looks in, for the program at `exe`: exe/../share/wrendal/assets
// (the relative part comes from the build's install layout).
std::string installedAssetDir(const std::string& exe);

}  // namespace base

#pragma once
// The command line of wrendal.
#include <optional>
#include <string>

#include "host/host.h"
#include "render/body_kernels.h"

namespace wrendal {

struct Options {
  host::HostConfig host;
  std::string webHost = "http://127.0.0.1:8480";
  int pingPort = 81;
  std::string ads = "none";        // none | demo
  std::string script;              // input script to play
  std::string logFile;             // empty: stderr
  std::string exportSheets;        // folder for sheetN.png + sheets.json
  std::string dumpPath;            // state JSON written when the program ends
  long long exitAfterFrames = -1;  // -1: run until quit
  std::optional<SimdLevel> simd;   // vector level of the body kernels; none: the best there is
  bool debugSheets = false;        // non-final build: texture sheets inspection aid
  bool help = false;
};

// Parses argv. On a bad option returns nullopt and puts the reason in `error`.
std::optional<Options> parseOptions(int argc, char** argv, std::string& error);
const char* usageText();

}  // namespace wrendal

#include "app/options.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace wrendal {

// Kept by hand beside the parser: an option added to or changed in parseOptions needs its line
// here too, defaults and accepted words included.
const char* usageText() {
  return "Usage: wrendal [options]\n"
         "  --web-host URL          the game's web host (default http://127.0.0.1:8480)\n"
         "  --ping-port N           port of the ping service (default 81)\n"
         "  --data-dir DIR          where the settings store \"game\" lives (default: the user's data folder)\n"
         "  --size WxH              window size in device pixels (default: as last left, else 1280x720)\n"
         "  --fullscreen            full-screen window\n"
         "  --lang xx               language code the game sees (default: the system's)\n"
         "  --device KIND           desktop | android | ios (default desktop)\n"
         "  --dpi N                 dots per inch the game sees (default: the display's)\n"
         "  --ads MODE              none | demo: advertising stand-in (default none)\n"
         "  --headless              no visible window; render offscreen\n"
         "  --script FILE           play an input script\n"
         "  --fixed-frame-ms N      the clock advances exactly N ms per frame\n"
         "  --seed N                seed of every random generator\n"
         "  --exit-after-frames N   quit after N frames\n"
         "  --dump PATH             write the state JSON to PATH when the program ends\n"
         "  --log FILE              the debug log (default stderr)\n"
         "  --export-sheets DIR     write the texture sheets as DIR/sheetN.png and DIR/sheets.json\n"
         "  --simd LEVEL            plain | avx2 | avx512: vector level of the body drawing (default: the\n"
         "                          best the processor has; a level it lacks falls back)\n"
         "  --debug-sheets          show the texture sheets inspection aid (non-final build)\n"
         "  --help                  this text\n";
}

namespace {

// Accepts a decimal integer only if the text is used up to its end, so "81x" is refused. The empty
// text is refused first, because strtoll would stop at once on the terminator and it would pass as
// 0. `out` is left alone on failure.
bool toLong(const char* s, long long& out) {
  if (!s || !*s) return false;
  char* end = nullptr;
  // strtoll sets errno on overflow but does not clear it on success, so an old error would
  // otherwise refuse a good number.
  errno = 0;
  long long v = std::strtoll(s, &end, 10);
  if (errno || *end) return false;
  out = v;
  return true;
}

bool toDouble(const char* s, double& out) {
  if (!s || !*s) return false;
  char* end = nullptr;
  double v = std::strtod(s, &end);
  if (*end) return false;
  out = v;
  return true;
}

}  // namespace

// On failure the options read so far are dropped and `error` says why. A repeated option takes its
// last value, and --help does not end the parsing, so a bad argument after it still fails.
std::optional<Options> parseOptions(int argc, char** argv, std::string& error) {
  Options o;
  bool sizeGiven = false;
  for (int i = 1; i < argc; ++i) {
    std::string a = argv[i];
    // Takes the next argument as the value and moves `i` past it, so the loop does not read it as
    // an option. It is taken whatever it looks like: "--script --headless" names a script file
    // "--headless".
    auto value = [&](const char*& v) {
      if (i + 1 >= argc) {
        error = a + " needs a value";
        return false;
      }
      v = argv[++i];
      return true;
    };
    const char* v = nullptr;
    long long n = 0;
    double d = 0;
    if (a == "--help" || a == "-h") {
      o.help = true;
    } else if (a == "--fullscreen") {
      o.host.fullscreen = true;
      sizeGiven = true;
    } else if (a == "--headless") {
      o.host.headless = true;
    } else if (a == "--debug-sheets") {
      o.debugSheets = true;
    } else if (a == "--web-host") {
      if (!value(v)) return std::nullopt;
      o.webHost = v;
    } else if (a == "--ping-port") {
      if (!value(v)) return std::nullopt;
      // The comma expression sets the message first, then returns the empty optional; the other
      // checks below use the same form.
      if (!toLong(v, n) || n < 1 || n > 65535) return error = "--ping-port wants a port number", std::nullopt;
      o.pingPort = int(n);
    } else if (a == "--data-dir") {
      if (!value(v)) return std::nullopt;
      o.host.dataDir = v;
    } else if (a == "--size") {
      if (!value(v)) return std::nullopt;
      int w = 0, h = 0;
      char x = 0, extra = 0;
      // Exactly three conversions must succeed: "1280x720" gives 3, "1280" gives 1, and
      // "1280x720p" gives 4 because `extra` catches the trailing character.
      if (std::sscanf(v, "%d%c%d%c", &w, &x, &h, &extra) != 3 || (x != 'x' && x != 'X') || w < 64 || h < 64 ||
          w > 16384 || h > 16384)
        return error = "--size wants WxH, e.g. 1280x720", std::nullopt;
      o.host.width = w;
      o.host.height = h;
      sizeGiven = true;
    } else if (a == "--lang") {
      if (!value(v)) return std::nullopt;
      o.host.lang = v;
    } else if (a == "--device") {
      if (!value(v)) return std::nullopt;
      std::string k = v;
      if (k != "desktop" && k != "android" && k != "ios") return error = "--device wants desktop, android or ios", std::nullopt;
      o.host.device = k;
    } else if (a == "--dpi") {
      if (!value(v)) return std::nullopt;
      if (!toDouble(v, d) || d <= 0) return error = "--dpi wants a positive number", std::nullopt;
      o.host.dpi = d;
    } else if (a == "--ads") {
      if (!value(v)) return std::nullopt;
      std::string k = v;
      if (k != "none" && k != "demo") return error = "--ads wants none or demo", std::nullopt;
      o.ads = k;
    } else if (a == "--script") {
      if (!value(v)) return std::nullopt;
      o.script = v;
    } else if (a == "--fixed-frame-ms") {
      if (!value(v)) return std::nullopt;
      if (!toDouble(v, d) || d <= 0) return error = "--fixed-frame-ms wants a positive number", std::nullopt;
      o.host.fixedFrameMs = d;
    } else if (a == "--seed") {
      if (!value(v)) return std::nullopt;
      if (!toLong(v, n)) return error = "--seed wants an integer", std::nullopt;
      // A negative seed wraps to unsigned, so -1 becomes 2^64 - 1.
      o.host.seed = uint64_t(n);
      o.host.seedGiven = true;
    } else if (a == "--exit-after-frames") {
      if (!value(v)) return std::nullopt;
      if (!toLong(v, n) || n < 0) return error = "--exit-after-frames wants a count", std::nullopt;
      o.exitAfterFrames = n;
    } else if (a == "--dump") {
      if (!value(v)) return std::nullopt;
      o.dumpPath = v;
    } else if (a == "--log") {
      if (!value(v)) return std::nullopt;
      o.logFile = v;
    } else if (a == "--simd") {
      if (!value(v)) return std::nullopt;
      o.simd = simdLevelNamed(v);
      // An empty result means the name was not recognised.
      if (!o.simd) return error = "--simd wants plain, avx2 or avx512", std::nullopt;
    } else if (a == "--export-sheets") {
      if (!value(v)) return std::nullopt;
      o.exportSheets = v;
    } else {
      error = "unknown option " + a;
      return std::nullopt;
    }
  }
  // a window sized on the command line is sized so; otherwise as the player left it
  o.host.rememberWindow = !sizeGiven;
  return o;
}

}  // namespace wrendal

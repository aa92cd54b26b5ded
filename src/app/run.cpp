// The run loop of the desktop program: one thread, once per displayed frame: SDL events → socket
// and download pollers → due timers → the game's frame → render → present.
#include <time.h>
#include <unistd.h>
#if defined(__GLIBC__)
#include <malloc.h>
#endif

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>

#include "app/app.h"
#include "app/options.h"
#include "app/perf_overlay.h"
#include "app/script.h"
#include "base/log.h"
#include "host/sdl_host.h"
#include "render/texture_cache.h"
#include "shell/main.h"

namespace wrendal {

namespace {

// Returns freed heap pages to the system where the allocator can do that on request.
void releaseFreedMemory() {
#if defined(__GLIBC__)
  malloc_trim(0);
#endif
}

constexpr int kScriptClickId = 0x30000000;  // a touch id no finger or mouse uses

bool writeText(const std::string& path, const std::string& text) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  if (!out) return false;
  out << text << '\n';
  return bool(out);
}

void touch(host::Host& h, int id, double x, double y, host::TouchPhase phase) {
  if (!h.onTouch) return;
  host::TouchEvent e;
  e.id = id;
  e.x = x;
  e.y = y;
  e.phase = phase;
  h.onTouch(e);
}

// Milliseconds since the process started, as the kernel counts it (to a clock tick).
double msSinceLaunch() {
  std::ifstream in("/proc/self/stat");
  std::string stat((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  const size_t close = stat.rfind(')');  // the command name may hold spaces
  if (close == std::string::npos) return -1;
  std::istringstream rest(stat.substr(close + 2));
  std::string field;
  unsigned long long start = 0;
  for (int i = 3; i <= 22 && rest >> field; ++i)
    if (i == 22) start = std::strtoull(field.c_str(), nullptr, 10);
  timespec now{};
  clock_gettime(CLOCK_BOOTTIME, &now);
  const double ticks = double(sysconf(_SC_CLK_TCK));
  return (double(now.tv_sec) + double(now.tv_nsec) * 1e-9 - double(start) / ticks) * 1000.0;
}

}  // namespace

int runApp(int argc, char** argv) {
  std::string error;
  auto parsed = parseOptions(argc, argv, error);
  if (!parsed) {
    std::fprintf(stderr, "wrendal: %s\n\n%s", error.c_str(), usageText());
    return 2;
  }
  Options opt = *parsed;
  if (opt.help) {
    std::fputs(usageText(), stdout);
    return 0;
  }
  base::setLogFile(opt.logFile);
  useSimdLevel(opt.simd);

  Script script;
  if (!opt.script.empty() && !Script::load(opt.script, script)) {
    std::fprintf(stderr, "wrendal: cannot read script %s\n", opt.script.c_str());
    return 2;
  }

  host::SdlHost sdl;
  if (!sdl.open(opt.host)) {
    base::logf("wrendal: cannot open the display: %s", sdl.error().c_str());
    std::fprintf(stderr, "wrendal: cannot open the display: %s\n", sdl.error().c_str());
    return 1;
  }
  base::logf("display: %dx%d, %s", sdl.stageWidth(), sdl.stageHeight(), sdl.glDescription().c_str());
  // plugged in before the first frame, so that the game has opened it when the script first uses it
  if (script.usesPad() && !sdl.attachVirtualPad()) base::logf("script: no virtual pad; its pad lines do nothing");
  if (opt.host.seedGiven) sdl.random().reseed(opt.host.seed);
  sdl.setCacheDir(texcache::defaultCacheDir());

  gpu::Scene scene;
  App app(sdl, scene, opt);
  app.startUp();
  Main& m = *app.main();

  // The load screen stays up over black while the scene's root and every texture are made.
  sdl.beginFrame();
  {
    gpu::Container loading;
    app.drawLoadScreen(loading, sdl.stageWidth(), sdl.stageHeight());
    sdl.render(loading);
    sdl.present();
  }
  m.texture_cache_in_background = true;
  scene.createRoot();
  if (!opt.exportSheets.empty()) {
    if (m.exportSheets(opt.exportSheets))
      base::logf("texture sheets written to %s", opt.exportSheets.c_str());
    else
      base::logf("texture sheets could not be written to %s", opt.exportSheets.c_str());
  }

  // F3 shows the performance overlay; every other key goes where it went before
  PerfOverlay perf;
  auto keyAfterPerf = [&perf](std::function<void(const host::KeyEvent&)> inner) {
    return [&perf, inner](const host::KeyEvent& e) {
      if (e.name == "F3") {
        if (e.down && !e.repeat) perf.toggle();
      } else if (inner) {
        inner(e);
      }
    };
  };
  sdl.onKey = keyAfterPerf(sdl.onKey);
  auto lastFrameStart = std::chrono::steady_clock::now();

  double firstFrameMs = -1;
  long long frames = 0;
  uint64_t uploadsTrimmed = 0;  // texture uploads seen when the heap was last trimmed
  bool quit = false;
  while (!quit && sdl.pumpEvents()) {
    sdl.beginFrame();
    if (firstFrameMs < 0) firstFrameMs = sdl.nowMs();
    sdl.runPollers();
    sdl.timers().run(sdl.nowMs());

    std::vector<std::string> shots, dumps;
    for (const ScriptEvent& e : script.due(sdl.nowMs() - firstFrameMs)) {
      using V = ScriptEvent::Verb;
      switch (e.verb) {
        case V::Down: touch(sdl, e.id, e.x, e.y, host::TouchPhase::Begin); break;
        case V::Move: touch(sdl, e.id, e.x, e.y, host::TouchPhase::Move); break;
        case V::Up: touch(sdl, e.id, e.x, e.y, host::TouchPhase::End); break;
        case V::Click:
          touch(sdl, kScriptClickId, e.x, e.y, host::TouchPhase::Begin);
          touch(sdl, kScriptClickId, e.x, e.y, host::TouchPhase::End);
          break;
        case V::Key:
          if (sdl.onKey) {
            sdl.onKey(host::KeyEvent(e.text, true));
            sdl.onKey(host::KeyEvent(e.text, false));
          }
          break;
        case V::KeyDown:
        case V::KeyUp:
          if (sdl.onKey) sdl.onKey(host::KeyEvent(e.text, e.verb == V::KeyDown));
          break;
        case V::Pointer:
          if (sdl.onPointer) sdl.onPointer(e.x, e.y);
          break;
        case V::MouseDown:
        case V::MouseUp:
          // a mouse is where it presses: it moves there first
          if (sdl.onPointer) sdl.onPointer(e.x, e.y);
          if (sdl.onMouseButton)
            sdl.onMouseButton(e.id == 1 ? host::MouseButton::Right : host::MouseButton::Left, e.verb == V::MouseDown,
                              e.x, e.y);
          break;
        case V::Resize: sdl.setWindowSize(int(e.x), int(e.y)); break;
        case V::PadAxis: sdl.virtualPadAxis(e.text, e.x); break;
        case V::PadDown:
        case V::PadUp: sdl.virtualPadButton(e.text, e.verb == V::PadDown); break;
        case V::Text:
          if (sdl.onText) sdl.onText(e.text);
          break;
        case V::Screenshot: shots.push_back(e.text); break;
        case V::Dump: dumps.push_back(e.text); break;
        case V::Quit: quit = true; break;
      }
    }

    scene.enterFrame();
    app.frame(sdl.stageWidth(), sdl.stageHeight());
    {
      const auto now = std::chrono::steady_clock::now();
      perf.record(std::chrono::duration<double, std::milli>(now - lastFrameStart).count(),
                  sdl.glRenderer().lastFrame());
      lastFrameStart = now;
      if (scene.rootExists()) perf.draw(m, *scene.root(), sdl.stageWidth());
    }
    if (scene.running()) sdl.render(*scene.root());
    for (auto& path : shots)
      if (!sdl.screenshot(path)) base::logf("screenshot %s failed", path.c_str());
    for (auto& path : dumps)
      if (!writeText(path, m.dumpState())) base::logf("dump %s failed", path.c_str());
    sdl.present();
    // the sheets' pixels may go once their cache entry is written
    const bool sheetsCached = m.pollTextureCacheWrite(false);
    if (sheetsCached || sdl.glRenderer().totalTextureUploads() != uploadsTrimmed) {
      // The pictures behind a texture upload are freed once the driver holds its copy; hand their
      // pages back, or the allocator keeps them (in every thread's arena) for the life of the game.
      uploadsTrimmed = sdl.glRenderer().totalTextureUploads();
      releaseFreedMemory();
    }
    if (frames == 0) {
      base::logf("first frame shown %.0f ms after launch", msSinceLaunch());
      // A script's clock runs from the first frame shown: the first frame uploads the sheets, which
      // takes a while on a slow machine, and must not eat into the script's waits.
      firstFrameMs = sdl.nowMs();
    }

    ++frames;
    if (opt.exitAfterFrames >= 0 && frames >= opt.exitAfterFrames) quit = true;
  }

  // However the loop ended (the script, the frame limit, a closed window, SIGTERM or SIGINT, which
  // SDL turns into a quit event), a setting changed moments ago is written now.
  m.saveSettingsNow();
  m.pollTextureCacheWrite(true);
  if (!opt.dumpPath.empty() && !writeText(opt.dumpPath, m.dumpState()))
    base::logf("dump %s failed", opt.dumpPath.c_str());
  base::logf("wrendal: quit after %lld frames", frames);
  return 0;
}

}  // namespace wrendal

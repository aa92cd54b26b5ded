#pragma once
// A Main on the headless host: no window, no GPU, a clock the test drives, settings in a temp folder.
#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>

#include "gpu/scene.h"
#include "host/host.h"
#include "shell/main.h"

namespace wrendal::testing {

inline std::string freshTempDir(const std::string& tag) {
  auto base = std::filesystem::temp_directory_path() /
              ("wrendal-" + tag + "-" + std::to_string(::getpid()) + "-" +
               std::to_string(reinterpret_cast<uintptr_t>(&tag) & 0xFFFFFF));
  std::filesystem::remove_all(base);
  std::filesystem::create_directories(base);
  return base.string();
}

struct HeadlessGame {
  explicit HeadlessGame(int w = 1280, int h = 720, std::string dataDir = "") : host(w, h) {
    host.setDataDir(dataDir.empty() ? freshTempDir("main") : dataDir);
    main = std::make_unique<Main>(host, true, false, false, true, scene);
  }
  // Creates the scene root (rootCreated runs) as the host would once the GPU is ready.
  void createRoot() { scene.createRoot(); }
  // One displayed frame, `ms` after the previous one.
  void frame(double ms) {
    host.advance(ms);
    host.timers().run(host.nowMs());
    scene.enterFrame();
  }

  host::HeadlessHost host;
  gpu::Scene scene;
  std::unique_ptr<Main> main;
};

}  // namespace wrendal::testing

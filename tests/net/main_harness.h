#pragma once
// Main on the headless host, with frames driven by the test: pollers (sockets, downloads), then
// due timers, as the run loop does.
#include <chrono>
#include <functional>
#include <memory>
#include <thread>

#include "gpu/scene.h"
#include "host/host.h"
#include "net/net_client.h"
#include "shell/main.h"

namespace nettest {

struct MainHarness {
  host::HeadlessHost host;
  gpu::Scene scene;
  std::unique_ptr<wrendal::Main> m;

  explicit MainHarness(bool is_android = false, bool is_kindle = false) {
    m = std::make_unique<wrendal::Main>(host, true, is_android, is_kindle, true, scene);
  }
  void frame(double ms = 16) {
    host.advance(ms);
    host.runPollers();
    host.timers().run(host.nowMs());
  }
  // Runs frames (with a little real time between them for the peers) until done() or timeoutMs.
  bool runUntil(const std::function<bool()>& done, int timeoutMs = 8000) {
    auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
    while (!done()) {
      if (std::chrono::steady_clock::now() > end) return false;
      frame();
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return true;
  }
};

}  // namespace nettest

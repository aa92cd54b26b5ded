// Arbitrary frames from a game server, fed to the inbound handlers of a headless Main, then one
// frame of the world so that whatever the messages left is moved and measured too.
// Input: one byte of set-up (protocol version, whether a challenge is awaited, whether the game
// runs), then frames, each a 2-byte big-endian length and that many bytes.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <memory>

#include "gpu/scene.h"
#include "host/host.h"
#include "base/log.h"
#include "net/net_client.h"
#include "shell/main.h"

namespace {

struct Game {
  host::HeadlessHost host;
  gpu::Scene scene;
  std::unique_ptr<wrendal::Main> m;

  Game() {
    base::setLogOff();
    auto dir = std::filesystem::temp_directory_path() / "wrendal-fuzz-messages";
    std::filesystem::create_directories(dir);
    host.setDataDir(dir.string());
    m = std::make_unique<wrendal::Main>(host, false, false, false, true, scene);
    m->net.web_host_url = "http://127.0.0.1:1";
    m->buildRendererTables();
  }
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static Game g;
  wrendal::Main& m = *g.m;
  if (size < 1) return 0;
  m.resetGame();
  m.dead_mtm = -1;
  m.etm = 0;
  m.protocol_version = data[0] % 12;
  m.net.wtfk = (data[0] & 0x80) != 0;
  m.playing = (data[0] & 0x40) != 0;
  size_t p = 1;
  while (p + 2 <= size) {
    size_t n = size_t(data[p]) << 8 | data[p + 1];
    p += 2;
    if (n > size - p) n = size - p;
    m.net.receiveGameFrame(data + p, n);
    // some of the snakes are on screen, so their easing rings are used too
    if (!m.snakes.empty()) m.snakes.front()->iiv = (n & 1) != 0;
    p += n;
    g.host.advance(3);
  }
  g.host.advance(16);
  m.onEnterFrameEvent();
  // every snake's point count still matches what it says it has, give or take dying points
  for (const auto& o : m.snakes)
    if (o->sct > int(o->pts.size())) std::abort();
  return 0;
}

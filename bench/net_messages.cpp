// CPU cost of the inbound game stream: every snake of a busy view steps its head about four times
// a second and is told its heading; pellets come by the sector when the view moves.
#include <benchmark/benchmark.h>

#include <cmath>
#include <filesystem>
#include <memory>
#include <vector>

#include "gpu/scene.h"
#include "host/host.h"
#include "proto/wire.h"
#include "net/net_client.h"
#include "shell/main.h"

namespace {

using Bytes = std::vector<uint8_t>;

Bytes message(char type, const Bytes& payload) {
  proto::WireWriter w;
  w.u16(16).u8(uint8_t(type)).raw(payload.data(), payload.size());
  return w.bytes;
}

struct Game {
  host::HeadlessHost host;
  gpu::Scene scene;
  std::unique_ptr<wrendal::Main> m;

  explicit Game(int snakes, int parts) {
    auto dir = std::filesystem::temp_directory_path() / "wrendal-bench-net";
    std::filesystem::create_directories(dir);
    host.setDataDir(dir.string());
    m = std::make_unique<wrendal::Main>(host, false, false, false, true, scene);
    m->net.web_host_url = "http://127.0.0.1:1";
    proto::WireWriter a;
    a.u24(21600).u16(411).u16(480).u16(0).u8(48).u16(539).u16(40).u16(1400).u16(33).u16(28).u16(430).u8(11);
    feed(message('a', a.bytes));
    for (int id = 1; id <= snakes; ++id) {
      proto::WireWriter s;
      const double y = 10000 + id * 100;
      s.u16(uint32_t(id)).angle24(0).digit8(1).angle24(0).speed16(5.39).frac24(0.5).u8(3);
      s.coord24(10000 + parts * 10).coord24(y).u8(3).raw("bob", 3);
      s.coord24(10000).coord24(y);
      for (int k = 1; k < parts; ++k) s.u8(127 + 20).u8(127);
      feed(message('s', s.bytes));
      m->snakes.front()->iiv = true;
    }
  }
  void feed(const Bytes& f) { m->net.receiveGameFrame(f.data(), f.size()); }
};

// Each snake of a full view steps its head by a relative move and is told its heading.
void BM_SnakeStepsInView(benchmark::State& state) {
  const int snakes = int(state.range(0));
  Game g(snakes, 200);
  std::vector<Bytes> moves, turns;
  for (int id = 1; id <= snakes; ++id) {
    moves.push_back(message('G', {uint8_t(id >> 8), uint8_t(id), 138, 128}));
    turns.push_back(message('e', {uint8_t(id >> 8), uint8_t(id), 0, 0, 97}));
  }
  for (auto _ : state) {
    for (int i = 0; i < snakes; ++i) {
      g.feed(moves[size_t(i)]);
      g.feed(turns[size_t(i)]);
    }
    // the world between two steps of a snake (a step per body spacing, about 15 frames):
    // corrections age, dying tail points retire
    state.PauseTiming();
    g.m->vfr = 30;
    g.m->vfrb = 30;
    g.m->vfrb2 = 60;
    g.m->updateSnakes();
    state.ResumeTiming();
  }
  state.SetItemsProcessed(state.iterations() * snakes * 2);
}
BENCHMARK(BM_SnakeStepsInView)->Arg(10)->Arg(60);

// A sector's pellets arriving at once, and the sector dropped again.
void BM_FoodSector(benchmark::State& state) {
  Game g(1, 2);
  proto::WireWriter f;
  for (int i = 0; i < 100; ++i) f.u8(uint32_t(i % 9)).u16(uint32_t(4800 + i * 4)).u16(4800).u8(40);
  const Bytes batch = message('F', f.bytes), drop = message('w', {10, 10});
  for (auto _ : state) {
    g.feed(batch);
    g.feed(drop);
  }
  state.SetItemsProcessed(state.iterations() * 100);
}
BENCHMARK(BM_FoodSector);

}  // namespace

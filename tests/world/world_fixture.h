#pragma once
// A headless Main for world tests: settings in a fresh temporary folder, renderer tables built.
#include <gtest/gtest.h>

#include "../shell/main_fixture.h"
#include "shell/main.h"

namespace wrendal::test {

inline host::HeadlessHost makeWorldHost() {
  host::HeadlessHost h;
  h.setDataDir(wrendal::testing::freshTempDir("world"));
  return h;
}

struct WorldFixture : ::testing::Test {
  host::HeadlessHost host = makeWorldHost();
  gpu::Scene scene;
  Main m{host, false, false, false, true, scene};
  World& w = m.world_;  // what most world tests reach

  WorldFixture() { m.buildRendererTables(); }

  // A body of n points along +x ending at (x, y) (newest last), `step` apart.
  PointList line(int n, double x, double y, double step = 42) {
    PointList pts;
    for (int k = n - 1; k >= 0; --k) pts.push_back(w.takePoint(x - k * step, y));
    return pts;
  }
};

}  // namespace wrendal::test

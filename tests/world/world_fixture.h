#pragma once
// A headless Main for world tests.
#include <gtest/gtest.h>

#include "shell/main.h"

namespace wrendal::test {

struct WorldFixture : ::testing::Test {
  host::HeadlessHost host;
  gpu::Scene scene;
  Main m{host, nullptr, false, false, false, true, scene};

  // A body of n points along +x ending at (x, y) (newest last), 42 apart.
  PointList line(int n, double x, double y, double step = 42) {
    PointList pts;
    for (int k = n - 1; k >= 0; --k) pts.push_back(m.takePoint(x - k * step, y));
    return pts;
  }
};

}  // namespace wrendal::test

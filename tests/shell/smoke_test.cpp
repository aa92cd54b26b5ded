/*
 * Checks that Main can be constructed headless, without a scene root.
 */
#include <gtest/gtest.h>

#include "shell/main.h"

TEST(Main, ConstructsHeadless) {
  host::HeadlessHost h;
  gpu::Scene scene;
  wrendal::Main m(h, nullptr, true, false, false, true, scene);
  EXPECT_TRUE(m.has_ads);
}

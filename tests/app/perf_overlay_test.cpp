// The F3 overlay's figures, read back from its text: among them the body kernels' level in use.
#include <gtest/gtest.h>

#include "app/perf_overlay.h"
#include "../render/world_renderer_fixture.h"

namespace wrendal::test {
namespace {

using PerfOverlayText = WorldRenderFixture;

TEST_F(PerfOverlayText, ShowsTheBodyKernelsLevelInUse) {
  AtSimdLevel restore;
  gpu::Container root;
  PerfOverlay perf;
  perf.toggle();
  for (SimdLevel level : kSimdLevels) {
    if (!simdLevelAvailable(level)) {
      std::printf("skipped %s: this processor lacks it\n", simdLevelName(level));
      continue;
    }
    useSimdLevel(level);
    perf.draw(m, root, 1280);
    ASSERT_EQ(root.numChildren(), 1u);
    const auto* layer = static_cast<const gpu::Container*>(root.childAt(0));
    ASSERT_EQ(layer->numChildren(), 2u);
    const std::string shown = text(*static_cast<const gpu::QuadBatch*>(layer->childAt(1)));
    EXPECT_NE(shown.find(std::string("body kernels: ") + simdLevelName(level)), std::string::npos) << shown;
  }
}

}  // namespace
}  // namespace wrendal::test

/*
 * Keeps a ring of frame times and turns it into quads under the scene's root. `record` fills the
 * ring even while hidden, so the graph has its history when it is shown. `draw` builds its layer
 * on the first call, then rebuilds bars and text from the ring on each call while shown. The run
 * loop calls `record`, then `draw`, then renders, so the renderer's figures are those of the frame
 * before.
 */
#include "app/perf_overlay.h"

#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <fstream>

#include "render/body_kernels.h"
#include "shell/main.h"

namespace wrendal {

namespace {

long readRssKb() {
  std::ifstream in("/proc/self/statm");
  // The second field of statm counts resident pages: with 4096-byte pages, 1000 of them give 4000
  // KB. A failed read gives 0.
  long pages = 0, resident = 0;
  if (!(in >> pages >> resident)) return 0;
  return resident * (sysconf(_SC_PAGESIZE) / 1024);
}

constexpr float kGraphW = 240, kGraphH = 60, kLeft = 8, kTop = 8;
constexpr double kGraphMs = 50;  // the graph's top line

}  // namespace

void PerfOverlay::record(double frameMs, const gpu::GlRenderer::Stats& stats) {
  times_[next_] = frameMs;
  next_ = (next_ + 1) % kHistory;
  filled_ = std::min(filled_ + 1, kHistory);
  stats_ = stats;
  // reading the memory figure costs a file read: twice a second is plenty
  if (shown_ && ++sinceRss_ >= 30) {
    sinceRss_ = 0;
    rssKb_ = readRssKb();
  }
}

double PerfOverlay::fps() const {
  double sum = 0;
  // The ring fills from slot 0, so the first `filled_` slots are the written ones. 120 frames of
  // 20 ms sum to 2400 ms, giving 50 fps.
  for (size_t i = 0; i < filled_; ++i) sum += times_[i];
  return sum > 0 ? 1000.0 * double(filled_) / sum : 0;
}

void PerfOverlay::draw(Main& m, gpu::Container& root, int stageW) {
  (void)stageW;
  if (!layer_) {
    auto layer = std::make_unique<gpu::Container>();
    layer->name = "perf_overlay";
    layer_ = root.addChild(std::move(layer));
    bars_ = layer_->addChild(std::make_unique<gpu::QuadBatch>());
    text_ = layer_->addChild(std::make_unique<gpu::QuadBatch>());
    white_ = std::make_shared<gpu::Texture>(2, 2, std::vector<uint32_t>(4, 0xFFFFFFFFu), false);
  }
  // always on top, in stage pixels
  if (root.indexOf(layer_) != int(root.numChildren()) - 1) {
    // The same layer object is taken out and put back last, so `bars_` and `text_` stay valid.
    auto self = root.removeChild(layer_);
    layer_ = static_cast<gpu::Container*>(root.addChild(std::move(self)));
  }
  layer_->visible = shown_;
  if (!shown_) return;
  layer_->setScale(float(m.force_game_scale > 0 ? m.force_game_scale : 1));
  if (sinceRss_ >= 1000) rssKb_ = readRssKb();

  // the frame-time graph, oldest on the left, over a dark panel with a line at 16.7 ms
  bars_->clear();
  // One unit square inside the white texture, so scale equals size in pixels and colour is the
  // tint.
  gpu::Image px{gpu::SubTexture(white_, 0.5f, 0.5f, 1, 1)};
  auto rect = [&](float x, float y, float w, float h, uint32_t rgb, float a) {
    px.x = x, px.y = y, px.scaleX = w, px.scaleY = h, px.color = rgb, px.alpha = a;
    bars_->addImage(px);
  };
  rect(kLeft - 4, kTop - 4, kGraphW + 8, kGraphH + 102, 0x000000, 0.6f);
  const float bw = kGraphW / float(kHistory);
  for (size_t i = 0; i < filled_; ++i) {
    // `kHistory` is added before subtracting to keep the unsigned sum from wrapping. With `next_`
    // 5 and a full ring, i = 0 reads slot 5, the oldest.
    const size_t at = (next_ + kHistory - filled_ + i) % kHistory;
    const double ms = times_[at];
    const float h = float(std::min(1.0, ms / kGraphMs)) * kGraphH;
    const uint32_t rgb = ms <= 17.5 ? 0x40E060 : ms <= 34 ? 0xE0C040 : 0xE04040;
    // A part-filled ring sits at the right edge: with 5 frames, the first bar takes place 115 of
    // 120.
    rect(kLeft + float(i + kHistory - filled_) * bw, kTop + kGraphH - h, bw, h, rgb, 0.9f);
  }
  rect(kLeft, kTop + kGraphH - float(16.7 / kGraphMs) * kGraphH, kGraphW, 1, 0xFFFFFF, 0.5f);

  text_->clear();
  char line[96];
  float y = kTop + kGraphH + 6;
  auto say = [&](const char* s) {
    m.drawText(s, text_, kLeft, y, {.size = 14, .colour = 0xFFFFFF});
    y += 16;
  };
  std::snprintf(line, sizeof line, "%.0f fps  %.1f ms", fps(), lastMs());
  say(line);
  std::snprintf(line, sizeof line, "%d draw calls  %zu quads", stats_.drawCalls, stats_.quads);
  say(line);
  std::snprintf(line, sizeof line, "%.1f KB uploaded", double(stats_.bytesUploaded) / 1024.0);
  say(line);
  std::snprintf(line, sizeof line, "%.0f MB resident", double(rssKb_) / 1024.0);
  say(line);
  std::snprintf(line, sizeof line, "body kernels: %s", simdLevelName(simdLevel()));
  say(line);
}

}  // namespace wrendal

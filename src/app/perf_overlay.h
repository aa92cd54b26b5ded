#pragma once
// The performance overlay, shown and hidden with F3: frames per second, a graph of the last 120
// frame times, and the last frame's draw calls, quads and uploaded bytes, and the process's memory.
// It sits above everything in stage pixels and costs nothing while hidden.
#include <array>
#include <cstddef>
#include <cstdint>
#include <memory>

#include "gpu/display.h"
#include "gpu/gl_renderer.h"

namespace wrendal {

class Main;

class PerfOverlay {
 public:
  static constexpr size_t kHistory = 120;

  void toggle() { shown_ = !shown_; }
  bool shown() const { return shown_; }
  // One frame's figures: its length in ms and what the renderer did for the previous one.
  void record(double frameMs, const gpu::GlRenderer::Stats& stats);
  // Rebuilds the overlay's quads (only while shown) under `root`, scaled to stage pixels.
  void draw(Main& m, gpu::Container& root, int stageW);

  double fps() const;
  double lastMs() const { return times_[(next_ + kHistory - 1) % kHistory]; }
  long rssKb() const { return rssKb_; }

 private:
  bool shown_ = false;
  std::array<double, kHistory> times_{};
  size_t next_ = 0, filled_ = 0;
  gpu::GlRenderer::Stats stats_;
  long rssKb_ = 0;
  int sinceRss_ = 1000;
  gpu::Container* layer_ = nullptr;
  gpu::QuadBatch* bars_ = nullptr;
  gpu::QuadBatch* text_ = nullptr;
  std::shared_ptr<gpu::Texture> white_;
};

}  // namespace wrendal

#pragma once
// The GPU scene: its root container exists only once the GL context does (rootCreated), and it
// raises one enter-frame event per displayed frame while rendering runs.
#include <functional>
#include <memory>

#include "gpu/display.h"

namespace gpu {

class Scene {
 public:
  std::function<void()> onRootCreated;
  std::function<void()> onEnterFrame;

  Container* root() { return root_.get(); }
  bool rootExists() const { return root_ != nullptr; }
  // Start and stop of rendering: while stopped, frames still run but nothing is drawn.
  void start() { running_ = true; }
  void stop() { running_ = false; }
  bool running() const { return running_; }

  // Called by the runtime once the GL context exists (or at once, headless).
  void createRoot() {
    if (root_) return;
    root_ = std::make_unique<Container>();
    root_->name = "Gaim";
    if (onRootCreated) onRootCreated();
  }
  // Called by the runtime once per displayed frame.
  void enterFrame() {
    if (onEnterFrame) onEnterFrame();
  }

 private:
  std::unique_ptr<Container> root_;
  bool running_ = false;
};

}  // namespace gpu

#pragma once
// A Main on a headless 800 x 480 stage (one stage pixel = one layout unit; the screen centre is
// at (400, 240)), with its scene built and the start-up frames over, and an own snake on demand.
#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>

#include "shell/main.h"
#include "world/entities.h"

namespace wrendal::testing {

class InputTest : public ::testing::Test {
 protected:
  InputTest() : host(800, 480) {
    char tmpl[] = "/tmp/wrendal-input-XXXXXX";
    dir = mkdtemp(tmpl);
    host.setDataDir(dir);
    start();
  }
  ~InputTest() override {
    m.reset();
    std::error_code ec;
    std::filesystem::remove_all(dir, ec);
  }

  // (Re)starts the game on the same settings folder.
  void start() {
    m.reset();
    scene = std::make_unique<gpu::Scene>();
    m = std::make_unique<Main>(host, false, false, false, true, *scene);
    scene->createRoot();
    // the menu's own buttons stay out of the way: these tests place their own
    m->buttons.clear();
    m->ccfr = 8;
  }

  // An own snake that is alive; offline when `offline`.
  void play(int mode, bool offline = true) {
    m->control_mode = mode;
    m->snake = own_ref;
    m->single_player = offline;
    m->playing = true;
  }

  void down(int id, double x, double y) { host.onTouch(host::TouchEvent{id, x, y, host::TouchPhase::Begin}); }
  void move(int id, double x, double y) { host.onTouch(host::TouchEvent{id, x, y, host::TouchPhase::Move}); }
  void up(int id, double x, double y) { host.onTouch(host::TouchEvent{id, x, y, host::TouchPhase::End}); }

  // Stage position of a point given relative to the screen centre.
  static double sx(double x) { return 400 + x; }
  static double sy(double y) { return 240 + y; }

  host::HeadlessHost host;
  std::string dir;
  std::unique_ptr<gpu::Scene> scene;
  std::unique_ptr<Main> m;
  SnakeRef own_ref = std::make_shared<Snake>();
  Snake& own = *own_ref;
};

}  // namespace wrendal::testing

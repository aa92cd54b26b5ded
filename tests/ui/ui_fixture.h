#pragma once
// The menu on a 640 × 480 headless stage: one layout unit is one stage pixel, and the screen
// centre is at (320, 240). Touches go through the host's touch sink, as the player's would.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "../shell/main_fixture.h"

namespace wrendal::testing {

struct Menu : HeadlessGame {
  Menu() : HeadlessGame(640, 480) {
    createRoot();
    m = main.get();
    m->showAd = [this] { ++ads; };
    m->reportScore = [this](bool offline, double score) { reports.push_back({offline, score}); };
    m->share = [this](const std::string& subject, const std::string& text) { shared.push_back(subject + "|" + text); };
    // touches are ignored until 8 frames have run
    for (int i = 0; i < 8; ++i) frame(16);
  }
  void touch(host::TouchPhase ph, int id, double x, double y) {
    host::TouchEvent e;
    e.id = id;
    e.x = x;
    e.y = y;
    e.phase = ph;
    host.onTouch(e);
  }
  void down(double x, double y, int id = 1) { touch(host::TouchPhase::Begin, id, x, y); }
  void move(double x, double y, int id = 1) { touch(host::TouchPhase::Move, id, x, y); }
  void up(double x, double y, int id = 1) { touch(host::TouchPhase::End, id, x, y); }
  void tap(double x, double y) {
    down(x, y);
    up(x, y);
  }
  // The middle of a button's touch area, in stage pixels.
  void centreOf(const Button& b, double& x, double& y) {
    TouchRect r = m->touchAreaOf(b);
    x = r.x + r.w / 2;
    y = r.y + r.h / 2;
  }
  void tapButton(const Button& b) {
    double x, y;
    centreOf(b, x, y);
    tap(x, y);
  }
  void frames(int n, double ms = 16) {
    for (int i = 0; i < n; ++i) frame(ms);
  }

  Main* m = nullptr;
  int ads = 0;
  struct Report {
    bool offline;
    double score;
  };
  std::vector<Report> reports;
  std::vector<std::string> shared;
};

}  // namespace wrendal::testing

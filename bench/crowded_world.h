#pragma once
// A crowded world for the render benchmarks: 60 snakes of 100 to 1,000 points curling around the
// view, 3,000 resting and 200 moving pellets, 50 prey. frame() runs the world update and redraw as
// the game's frame does (the texture pass made every picture; nothing is sent to a GPU).
#include <cmath>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "gpu/scene.h"
#include "host/host.h"
#include "rules/constants.h"
#include "shell/main.h"

namespace benchworld {

using namespace wrendal;

// Heap allocations (operator new) of the benchmark process so far; the driver's own are not seen.
long allocations();

struct DrawnWorld {
  host::HeadlessHost host{1280, 720};
  gpu::Scene scene;
  std::unique_ptr<Main> m;
  gpu::NullRenderer renderer;

  DrawnWorld() {
    auto dir = std::filesystem::temp_directory_path() / "wrendal-bench-render-world";
    std::filesystem::create_directories(dir);
    host.setDataDir(dir.string());
    host.setCacheDir((dir / "cache").string());  // the texture pass is drawn once per machine
    m = std::make_unique<Main>(host, false, false, false, true, scene);
    scene.createRoot();  // layers, tables and every texture
    m->login_layer->visible = false;
    m->playing = true;
    m->jcfr = 1;
    m->gameRadius = rules::offline::game_radius;
    m->gameRadius98 = rules::offline::game_radius98;
    m->sector_size = rules::offline::sector_size;
    m->setMscps(rules::offline::mscps);

    const double cx = m->gameRadius, cy = m->gameRadius;
    host::Random r(11);
    for (int s = 0; s < 60; ++s) {
      const int n = 100 + r.below(901);
      // the body curls back behind the head, so long snakes stay near the view
      double x = cx - 700 + r.next() * 1400, y = cy - 400 + r.next() * 800;
      const double heading = r.next() * rules::pi2;
      const double bend = (0.02 + r.next() * 0.05) * (r.below(2) ? 1 : -1);
      std::vector<std::pair<double, double>> at;
      double px = x, py = y, a = heading + rules::pi1;
      for (int k = 0; k < n; ++k) {
        at.push_back({px, py});
        px += std::cos(a) * 42;
        py += std::sin(a) * 42;
        a += bend;
      }
      PointList pts;
      for (size_t k = at.size(); k-- > 0;) pts.push_back(m->takePoint(at[k].first, at[k].second));
      auto o = m->newSnake(s + 1, x, y, s % 44, heading, std::move(pts));
      o->cpid = n;
      o->nick = "snake " + std::to_string(s);
      o->sp = 0;  // heads stay put, so the bench measures the same world every frame
      m->sizeRefresh(*o);
      o->sep = o->wsep;
      o->alive_amt = 1;
      if (s == 0) m->snake = o;
    }
    for (int i = 0; i < 3200; ++i) {
      Food* f = m->addFoodInCell(cx - 1100 + r.next() * 2200, cy - 650 + r.next() * 1300, 2 + r.next() * 14, false,
                                 r.below(9));
      if (i < 3000) {
        f->fr = f->rad = f->lrrad = 1;
        m->joinFoodBatch(*f);
      } else {
        f->rsp = 1e-9;  // keeps growing: redrawn every frame
        f->fr = 0.5;
      }
    }
    for (int i = 0; i < 50; ++i) {
      Prey* p = m->newPrey(i, cx - 600 + r.next() * 1200, cy - 350 + r.next() * 700, 6, r.below(9), 2, 0, 0, 3);
      p->fr = p->rad = 1;
    }
    m->rank = 1;
    m->snake_count = 60;
    m->wumsts = true;
  }

  void frame() {
    m->vfr = 2.08;
    m->fr += m->vfr;
    m->vfrb = 2;
    m->vfrb2 = 4;
    for (auto& p : m->preys) {
      p->dir = 2;
      p->wang = p->ang + 3;
    }
    m->updateSnakes();
    // every sixth snake boosts: its glow bands run down the body
    for (size_t i = 0; i < m->snakes.size(); i += 6) m->snakes[i]->tsp = m->snakes[i]->msp;
    m->updatePreys();
    m->updateFoods();
    m->redraw();
  }
};


}  // namespace benchworld

// The whole world drawn for real: a Main on a headless SDL host with the GL renderer, a test world
// near the arena's rim with snakes of several skins, food, prey and names, one boosting and one
// dying snake. The frame is written to world_screenshot.png beside the test binary, for a look,
// and a few pixels are checked: bodies, eyes, the border beyond the rim, the HUD text.
#include <gtest/gtest.h>

#include <unistd.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <filesystem>
#include <string>
#include <vector>

#include "gpu/scene.h"
#include "host/sdl_host.h"
#include "rules/constants.h"
#include "shell/main.h"

namespace wrendal::test {
namespace {

constexpr int kW = 960, kH = 540;

std::string besideTheBinary(const std::string& name) {
  std::error_code ec;
  auto exe = std::filesystem::read_symlink("/proc/self/exe", ec);
  if (ec) return ::testing::TempDir() + name;
  return (exe.parent_path() / name).string();
}

struct Shot {
  host::SdlHost sdl;
  gpu::Scene scene;
  std::unique_ptr<Main> m;
  std::vector<uint8_t> rgba;
  int w = 0, h = 0;

  bool open() {
    host::HostConfig cfg;
    cfg.headless = true;
    cfg.width = kW;
    cfg.height = kH;
    cfg.fixedFrameMs = 16;
    cfg.lang = "en";
    cfg.seed = 5;
    cfg.seedGiven = true;
    cfg.dataDir = ::testing::TempDir() + "wrendal-world-shot-" + std::to_string(::getpid());
    std::filesystem::create_directories(cfg.dataDir);
    if (!sdl.open(cfg)) return false;
    m = std::make_unique<Main>(sdl, false, false, false, true, scene);
    scene.createRoot();
    return true;
  }

  // (x, y) on the stage of a world point, for the current view and zoom.
  void toStage(double wx, double wy, int& sx, int& sy) const {
    const double k = m->gsc / m->force_game_scale;
    sx = int(std::lround(kW / 2.0 + (wx - m->view_xx) * k));
    sy = int(std::lround(kH / 2.0 + (wy - m->view_yy) * k));
  }
  std::array<int, 3> at(int x, int y) const {
    const uint8_t* p = &rgba[(size_t(y) * size_t(w) + size_t(x)) * 4];
    return {p[0], p[1], p[2]};
  }
};

// A snake whose body runs back from its head along a gentle curve.
Snake& addSnake(Main& m, int id, double x, double y, double heading, int parts, int skin, const std::string& nick,
                double bend) {
  PointList pts;
  double px = x, py = y, a = heading + M_PI;
  std::vector<std::pair<double, double>> at;
  for (int k = 0; k < parts; ++k) {
    at.push_back({px, py});
    px += std::cos(a) * 42;
    py += std::sin(a) * 42;
    a += bend;
  }
  for (size_t k = at.size(); k-- > 0;) pts.push_back(m.takePoint(at[k].first, at[k].second));
  auto o = m.newSnake(id, x, y, skin, heading, std::move(pts));
  o->cpid = parts;
  o->nick = nick;
  o->sp = 0;
  m.sizeRefresh(*o);
  o->sep = o->wsep;
  o->cfl = o->tl = o->sct;
  o->alive_amt = 1;
  o->ehang = o->wehang = heading;
  return *o;
}

TEST(WorldScreenshot, SnakesFoodPreyNamesAndTheBorderNearTheRim) {
  Shot s;
  ASSERT_TRUE(s.open()) << s.sdl.error();
  Main& m = *s.m;

  // the game shows: menu gone, HUD up
  m.playing = true;
  m.single_player = true;
  m.jcfr = 1;
  m.login_layer->visible = false;
  m.gameFullyShown();  // the nickname field leaves the overlay
  m.minimap_ii->visible = m.myloc_ii->visible = true;
  m.gameRadius = rules::offline::game_radius;
  m.gameRadius98 = rules::offline::game_radius98;
  m.sector_size = rules::offline::sector_size;
  m.setMscps(rules::offline::mscps);

  // the own snake runs along the rim, 350 inside it, heading clockwise
  const double R = m.gameRadius, a = -0.6;
  const double hx = R + std::cos(a) * (m.gameRadius98 - 350), hy = R + std::sin(a) * (m.gameRadius98 - 350);
  Snake& me = addSnake(m, 1, hx, hy, a + M_PI / 2, 40, 9, "Wrendal", 0.08);
  m.snake = m.snakes.front();
  struct Other {
    double dx, dy, heading;
    int parts, skin;
    const char* nick;
    double bend;
  };
  const Other others[] = {
      {-420, 60, 2.6, 70, 21, "Sir Hiss", -0.06},   {260, -190, -0.4, 26, 15, "rainbow", 0.12},
      {-150, 230, 0.3, 120, 42, "long boi", 0.03},  {380, 170, 3.6, 14, 26, "goldie", 0.2},
      {-560, -170, 1.2, 33, 43, "sweep", -0.1},     {120, 300, 4.4, 9, 30, "tiny star", 0.15},
  };
  int id = 2;
  for (const Other& o : others) addSnake(m, id++, hx + o.dx, hy + o.dy, o.heading, o.parts, o.skin, o.nick, o.bend);
  // one snake boosting, one dying
  Snake& fast = *m.os[3];
  fast.sp = fast.tsp = fast.msp;
  Snake& dying = *m.os[7];
  m.killSnake(dying);
  dying.dead_amt = 0.35;

  // resting food around the view, a few pellets still growing, and prey
  for (int i = 0; i < 420; ++i) {
    double x = hx - 900 + m.random() * 1800, y = hy - 600 + m.random() * 1200;
    double dx = x - R, dy = y - R;
    if (dx * dx + dy * dy > m.gameRadius98 * m.gameRadius98) continue;
    Food* f = m.addFoodInCell(x, y, 2 + std::pow(m.random(), 2.5) * 14.5, false, int(m.random() * 9));
    if (i % 12 == 0) {
      f->fr = 0.6;
      f->rsp = 1e-9;  // stays growing: drawn in the moving batch
    } else {
      f->fr = f->rad = f->lrrad = 1;
      m.joinFoodBatch(*f);
    }
  }
  for (int i = 0; i < 6; ++i) {
    Prey* p = m.newPrey(i, hx - 300 + i * 110, hy - 120 + (i % 2) * 70, 7, i * 3, 0, 0, 0, 0);
    p->fr = p->rad = 1;
  }
  m.rank = 3;
  m.snake_count = 42;
  m.wumsts = true;

  // let the antennas settle and the zoom take hold, then draw
  for (int f = 0; f < 40; ++f) {
    s.sdl.beginFrame();
    m.vfr = 2;
    m.fr += 2;
    m.updateFoods();
    m.redraw();
  }
  EXPECT_TRUE(me.iiv);
  s.sdl.render(*s.scene.root());
  const std::string path = besideTheBinary("world_screenshot.png");
  ASSERT_TRUE(s.sdl.screenshot(path)) << path;
  ASSERT_TRUE(s.sdl.renderer().readPixels(s.rgba, s.w, s.h));
  ASSERT_EQ(s.w, kW);
  RecordProperty("screenshot", path);

  auto brightest = [&](double wx, double wy, int r) {
    int x, y, best = 0;
    std::array<int, 3> out{};
    s.toStage(wx, wy, x, y);
    for (int yy = std::max(0, y - r); yy <= std::min(kH - 1, y + r); ++yy)
      for (int xx = std::max(0, x - r); xx <= std::min(kW - 1, x + r); ++xx) {
        auto c = s.at(xx, yy);
        if (c[0] + c[1] + c[2] > best) best = c[0] + c[1] + c[2], out = c;
      }
    return out;
  };
  // the own body just behind the head (skin 9: red and white discs)
  auto c = brightest(me.xx - std::cos(me.ang) * 14, me.yy - std::sin(me.ang) * 14, 1);
  EXPECT_GT(c[0], 150) << "own body";
  // an eye: white around its centre, 6 ahead and 6.5 to the left
  c = brightest(me.xx + std::cos(me.ehang) * 6 + std::sin(me.ehang) * 6.5,
                me.yy + std::sin(me.ehang) * 6 - std::cos(me.ehang) * 6.5, 2);
  EXPECT_GT(std::min({c[0], c[1], c[2]}), 200) << "eye white";
  // beyond the rim the border band is dark red
  int x, y;
  s.toStage(R + std::cos(a) * (m.gameRadius98 + 80), R + std::sin(a) * (m.gameRadius98 + 80), x, y);
  ASSERT_TRUE(x >= 0 && x < kW && y >= 0 && y < kH) << x << "," << y;
  c = s.at(x, y);
  EXPECT_GT(c[0], 40) << "border at " << x << "," << y;
  EXPECT_LT(c[1], 20);
  EXPECT_LT(c[2], 20);
  // the HUD's length line in the bottom-left corner
  int lit = 0;
  for (int yy = kH - 64; yy < kH - 16; ++yy)
    for (int xx = 0; xx < 150; ++xx) lit += s.at(xx, yy)[1] > 150;
  EXPECT_GT(lit, 40);

  // a close-up at zoom 1, where shading, shadows, eyes and antenna links can be judged
  m.gsc = 1;
  m.grsz();
  m.redraw();
  s.sdl.render(*s.scene.root());
  EXPECT_TRUE(s.sdl.screenshot(besideTheBinary("world_screenshot_close.png")));
}

}  // namespace
}  // namespace wrendal::test

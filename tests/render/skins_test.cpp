// Head decorations: the antenna chain and its picture, the eyes, and the skin pictures of the
// texture pass.
#include <algorithm>
#include <array>
#include <cmath>
#include <vector>

#include "host/svg_asset.h"
#include "render_fixture.h"
#include "world_renderer_fixture.h"

namespace wrendal::test {
namespace {

using Skins = WorldRenderFixture;

TEST_F(Skins, AntennaHangsBehindTheHeadAndIsLaidAgainWhenItComesBack) {
  Snake& o = snakeAt(5000, 5000, 10);
  r.buildSegments(o);
  ASSERT_TRUE(moveAntenna(o));
  EXPECT_TRUE(o.antenna_shown);
  EXPECT_DOUBLE_EQ(o.atx[0], 5000 - 8);
  EXPECT_DOUBLE_EQ(o.aty[0], 5000);
  for (int i = 1; i < 9; ++i) {
    EXPECT_NEAR(o.atx[size_t(i)], 5000 - 8 - 4 * i, 1.5) << i;
    EXPECT_NEAR(o.aty[size_t(i)], 5000, 1.5) << i;
  }
  for (int f = 0; f < 30; ++f) moveAntenna(o);
  for (int i = 1; i < 9; ++i)
    EXPECT_LE(std::hypot(o.atx[size_t(i)] - o.atx[size_t(i - 1)], o.aty[size_t(i)] - o.aty[size_t(i - 1)]), 4 + 1e-9);

  // the anchor leaves the decoration box: nothing is drawn and the chain is let go
  view(5000, 5000 - 240 - 210 - 20, 400, 240);
  EXPECT_FALSE(moveAntenna(o));
  EXPECT_FALSE(o.antenna_shown);
  // back in view while the snake heads down the screen: laid out straight behind it again
  view(5000, 5000, 400, 240);
  o.ang = M_PI / 2;
  ASSERT_TRUE(moveAntenna(o));
  for (int i = 1; i < 9; ++i) {
    EXPECT_NEAR(o.atx[size_t(i)], 5000, 2) << i;
    EXPECT_NEAR(o.aty[size_t(i)], 5000 - 8 - 4 * i, 2) << i;
  }
}

// The frame moves every drawn antenna before the bodies, several chains side by side; each must
// come out as it would moving alone in drawing order, jitter and all.
TEST_F(Skins, AntennasMovedTogetherMoveAsEachOnItsOwn) {
  // more chains than step side by side at once, one anchored beyond the decoration box, one body
  // out of view and one without an antenna among them
  for (int k = 0; k < 11; ++k) {
    Snake& o = snakeAt(4700 + 55 * k, 4850 + 27 * k, 12 + k);
    o.ang = 0.4 * k;
    o.sc = 1 + 0.1 * k;
  }
  Snake& beyond = snakeAt(6000, 5000, 40);
  snakeAt(20000, 20000, 10);
  snakeAt(5000, 5100, 10).antenna = false;
  struct Chain {
    std::array<double, 9> x, y, vx, vy;
    bool shown;
    bool operator==(const Chain&) const = default;
  };
  auto chains = [&] {
    std::vector<Chain> v;
    for (auto& o : m.snakes) v.push_back({o->atx, o->aty, o->atvx, o->atvy, o->antenna_shown});
    return v;
  };
  const host::Random generator = host.random();
  const std::vector<Chain> start = chains();
  // two frames: the first lays the chains out, the second swings them
  for (int f = 0; f < 2; ++f) draw();
  const std::vector<Chain> together = chains();
  const double nextTogether = m.random();
  EXPECT_FALSE(beyond.antenna_shown);
  EXPECT_GE(std::count_if(together.begin(), together.end(), [](const Chain& c) { return c.shown; }), 10);

  host.random() = generator;
  for (size_t k = 0; k < m.snakes.size(); ++k) {
    Snake& o = *m.snakes[k];
    o.atx = start[k].x;
    o.aty = start[k].y;
    o.atvx = start[k].vx;
    o.atvy = start[k].vy;
    o.antenna_shown = start[k].shown;
  }
  for (int f = 0; f < 2; ++f)
    for (size_t k = m.snakes.size(); k-- > 0;) {
      Snake& o = *m.snakes[k];
      if (!o.iiv || !o.antenna) continue;
      moveAntenna(o);
    }
  EXPECT_TRUE(chains() == together);
  EXPECT_EQ(m.random(), nextTogether);
}

TEST_F(Skins, ShortGapsJoinTheNextLink) {
  Snake& o = snakeAt(5000, 5000, 3);
  o.sc = 2;
  for (int i = 0; i < 9; ++i) {
    o.atx[size_t(i)] = 1000 - 4.0 * i;
    o.aty[size_t(i)] = 500;
  }
  o.atx[3] = o.atx[4] + 0.5;  // node 3 half a unit from node 4
  r.drawAntennaLinks(o, 0.8);
  auto links = stamps(snakeBatch);
  ASSERT_EQ(links.size(), 7u);
  // from the tip: links at nodes 7, 6, 5, 4, then node 2 reaches over node 3 to node 4, then 1, 0
  const int at[] = {7, 6, 5, 4, 2, 1, 0};
  for (size_t k = 0; k < links.size(); ++k) {
    const int i = at[k];
    EXPECT_EQ(links[k].name, "link");
    EXPECT_NEAR(links[k].left, o.atx[size_t(i)], 1e-3) << k;  // pivot at the link's start
    EXPECT_NEAR(std::fabs(links[k].rot), M_PI, 1e-5) << "turned toward the tip";
    EXPECT_NEAR(links[k].sy, 0.3 * 2, 1e-4);
    EXPECT_TRUE(tintNear(links[k].tint, 0xFF6813));
    EXPECT_NEAR(links[k].alpha, 0.8, 0.5 / 255 + 1e-9);
  }
  // lengths from the length table, in sixteenths: 4 → 4.03, 8 → 8.03
  EXPECT_NEAR(links[0].sx, m.dist16t[4 * 16] / 31, 1e-4);
  EXPECT_NEAR(links[4].sx, m.dist16t[8 * 16] / 31, 1e-4);
}

TEST_F(Skins, PictureTurnsTheShortWayAndGoesToItsSheetsBatch) {
  Snake& o = snakeAt(5000, 5000, 3);
  // last link pointing just above angle 0, picture just below a full turn
  o.atx[7] = 100;
  o.aty[7] = 100;
  o.atx[8] = 103.9;
  o.aty[8] = 100.2;
  const double want = m.at2lt[size_t((128 + 6) * 256 + (128 + 124))];  // the antenna table's angle
  ASSERT_GT(want, 0);
  ASSERT_LT(want, 0.1);
  o.atba = 2 * M_PI - 0.05;
  m.world_.turnAntennaPicture(o);
  EXPECT_NEAR(o.atba, 2 * M_PI - 0.05 + (want + 0.05) * 0.15, 1e-12);

  struct Case {
    int skin;
    gpu::QuadBatch* batch;
  };
  for (Case c : {Case{0, &skin1}, Case{15, &skin1}, Case{16, &skin2}, Case{31, &skin2}, Case{32, &skin3},
                 Case{43, &skin3}}) {
    for (auto* b : {&skin1, &skin2, &skin3}) b->clear();
    m.setSkin(o, c.skin);
    o.sc = 1.5;
    o.atx[7] = 100, o.aty[7] = 100, o.atx[8] = 104, o.aty[8] = 100;
    r.drawAntennaPicture(o, 0.7);
    auto got = stamps(*c.batch);
    ASSERT_EQ(got.size(), 1u) << c.skin;
    EXPECT_EQ(got[0].name, "skin" + std::to_string(c.skin + 1));
    EXPECT_NEAR(got[0].x, 104, 1e-3);
    EXPECT_NEAR(got[0].sx, 0.25 * 1.5, 1e-4);
    EXPECT_NEAR(got[0].alpha, 0.7, 0.5 / 255 + 1e-9);
    EXPECT_EQ(skin1.numQuads() + skin2.numQuads() + skin3.numQuads(), 1u);
  }
}

TEST_F(Skins, EyesSitAheadAndToTheSidesWithPupilsShifted) {
  struct Case {
    double sc, ehang;
  };
  for (Case c : {Case{1, 0}, Case{2, M_PI / 2}}) {
    snakeBatch.clear();
    Snake& o = snakeAt(5000, 5000, 3);
    o.sc = c.sc;
    o.ehang = c.ehang;
    o.rex = 0.5;
    o.rey = -1;
    r.drawEyes(o, 0.81);
    auto eyes = stamps(snakeBatch);
    ASSERT_EQ(eyes.size(), 4u);
    const double s = c.sc, fx = std::cos(c.ehang), fy = std::sin(c.ehang);
    const double lx = fy, ly = -fx;  // a quarter turn to the left of ahead
    struct Want {
      double x, y, size;
      uint32_t tint;
    } want[4] = {
        {5000 + fx * 6 * s + lx * (6 * s + 0.5), 5000 + fy * 6 * s + ly * (6 * s + 0.5), 12 * s, 0xFFFFFF},
        {5000 + fx * 6 * s - lx * (6 * s + 0.5), 5000 + fy * 6 * s - ly * (6 * s + 0.5), 12 * s, 0xFFFFFF},
        {5000 + fx * (6 * s + 0.5) + 0.5 * s + lx * 6 * s, 5000 + fy * (6 * s + 0.5) - s + ly * 6 * s, 7 * s, 0},
        {5000 + fx * (6 * s + 0.5) + 0.5 * s - lx * 6 * s, 5000 + fy * (6 * s + 0.5) - s - ly * 6 * s, 7 * s, 0},
    };
    for (int k = 0; k < 4; ++k) {
      EXPECT_EQ(eyes[size_t(k)].name, "eye");
      EXPECT_NEAR(eyes[size_t(k)].x, want[k].x, 2e-3) << k << " at scale " << s;
      EXPECT_NEAR(eyes[size_t(k)].y, want[k].y, 2e-3) << k << " at scale " << s;
      EXPECT_NEAR(eyes[size_t(k)].sx * 4, want[k].size, 1e-3) << k;  // the stand-in disc is 4 wide
      EXPECT_EQ(eyes[size_t(k)].tint, want[k].tint);
      EXPECT_NEAR(eyes[size_t(k)].alpha, 0.81, 0.5 / 255 + 1e-9);
    }
  }
}

TEST(SkinTextures, PicturesOnTheirSheetsWithAHaloAndTheHeadPictures) {
  wrendal::testing::TextureMain tm;
  Main& m = *tm.main;
  m.checkSheetExistence(0);
  m.startTextures();
  m.makeSkinTextures();
  m.finishTextures();
  m.makeSkinImages();

  for (int s = 1; s <= 44; ++s) {
    const TextureRecord* t = m.texture_skin[size_t(s)];
    ASSERT_NE(t, nullptr);
    EXPECT_EQ(t->sheet, s <= 16 ? 2 : s <= 32 ? 3 : 4) << s;
    ASSERT_TRUE(t->placed) << s;
    EXPECT_EQ(t->texture.w, 442);
    EXPECT_EQ(t->texture.h, 442);
    EXPECT_FLOAT_EQ(m.image_skin[size_t(s)].pivotX, 44.2f);
    EXPECT_FLOAT_EQ(m.image_skin[size_t(s)].pivotY, 221);
  }

  // the halo: black coverage where the plain picture has none
  host::Bitmap plain(442, 442);
  host::Picture::load("skin_01", 400, 400).draw(plain, host::Affine::translation(21, 21));
  const gpu::SubTexture& tex = m.texture_skin[1]->texture;
  int halo = 0, wrong = 0;
  for (int y = 0; y < 442; y += 3)
    for (int x = 0; x < 442; x += 3) {
      if (plain.getPixel32(x, y) >> 24) continue;
      const uint32_t p = wrendal::testing::sheetPixel(tex, x, y);
      if ((p >> 24) > 8) {
        ++halo;
        if ((p & 0xFFFFFF) != 0) ++wrong;
      }
    }
  EXPECT_GT(halo, 200);
  EXPECT_EQ(wrong, 0);

  // eye disc: white, tinted per use, pivot at its centre
  ASSERT_TRUE(m.eye_t->placed);
  EXPECT_EQ(m.eye_t->sheet, 0);
  EXPECT_EQ(m.eye_ii.texture.w, 32);
  EXPECT_EQ(wrendal::testing::sheetPixel(m.eye_t->texture, 16, 16), 0xFFFFFFFFu);
  EXPECT_EQ(wrendal::testing::sheetPixel(m.eye_t->texture, 0, 0) >> 24, 0u);
  EXPECT_FLOAT_EQ(m.eye_ii.pivotX, 16);

  // antenna link: inset 1, a bright stripe between dark edges, pivot (10.5, 9)
  ASSERT_TRUE(m.antenna_segment_t->placed);
  EXPECT_EQ(m.antenna_segment_ii.texture.w, 52);
  EXPECT_EQ(m.antenna_segment_ii.texture.h, 18);
  EXPECT_DOUBLE_EQ(m.antenna_width, 31);
  EXPECT_FLOAT_EQ(m.antenna_segment_ii.pivotX, 10.5f);
  EXPECT_FLOAT_EQ(m.antenna_segment_ii.pivotY, 9);
  const uint32_t middle = wrendal::testing::sheetPixel(m.antenna_segment_t->texture, 26, 9);
  const uint32_t edge = wrendal::testing::sheetPixel(m.antenna_segment_t->texture, 26, 0);
  EXPECT_EQ(middle, 0xFFFFFFFFu);
  EXPECT_EQ(edge >> 24, 0xFFu);
  EXPECT_LT(edge & 0xFF, 0x70u);
  EXPECT_EQ(wrendal::testing::sheetPixel(m.antenna_segment_t->texture, 0, 0) >> 24, 0u);  // rounded ends
}

}  // namespace
}  // namespace wrendal::test

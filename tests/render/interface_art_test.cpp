/*
 * Makes the menu and control pictures through a Main on a test host, packs them on their sheets,
 * then checks sizes, sheet numbers and single pixels read back from the packed regions. Each
 * picture test calls build first, because that fills the t its checks read. The caption test needs
 * no fixture and calls two free functions directly.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "render/interface_art_state.h"
#include "render_fixture.h"

namespace wrendal {

// Declared outside the unnamed namespace below; inside it these would be new functions local to
// this file, with no definition to link to.
std::string moveControlsCaption(const std::string& lang);
std::string controlModeCaption(const std::string& lang, int mode);

namespace {

// Only the interface pictures, packed on their sheets.
struct InterfaceArt : ::testing::Test {
  // Starts afresh on each call, so one test can try several screen sizes; pointers taken from an
  // earlier build must not be kept. Size and language are set before Main is constructed, and the
  // squarish flag before the pictures that depend on it are made.
  void build(int w, int h, const char* lang = "en-US") {
    t = std::make_unique<testing::TextureMain>();
    t->host.setSize(w, h);
    t->host.setLang(lang);
    t->main = std::make_unique<Main>(t->host, true, false, false, true, t->scene);
    Main& m = *t->main;
    m.squarish_screen = double(w) / h < 1.5;
    m.checkSheetExistence(0);
    m.startTextures();
    m.makeInterfaceTextures();
    m.finishTextures();
  }
  std::unique_ptr<testing::TextureMain> t;
};

TEST_F(InterfaceArt, MenuPicturesShrinkOnSquarishScreens) {
  // The limit is a width to height ratio of 1.5: 1280 x 720 is 1.78 and keeps 0.7, while 2048 x
  // 1536 is 1.33 and shrinks to 0.7 x 0.7 = 0.49 and 0.7 x 0.8 = 0.56.
  struct Case {
    int w, h;
    double side, play;
  } cases[] = {{1280, 720, 0.7, 0.7}, {2048, 1536, 0.49, 0.56}};
  for (auto& c : cases) {
    build(c.w, c.h);
    Main& m = *t->main;
    EXPECT_NEAR(0.7 * m.tempScale, c.side, 1e-9) << c.w;
    EXPECT_NEAR(0.7 * m.tempScale2, c.play, 1e-9) << c.w;
    // the 480 x 150 side picture, rendered with its one-pixel margin: ceil(ceil(482) x scale)
    EXPECT_EQ(m.changeskin_t->r.w, int(std::ceil(482 * c.side))) << c.w;
    // The same rounding from 602: 421.4 becomes 422 and 337.12 becomes 338.
    EXPECT_EQ(m.playonline_t->r.w, int(std::ceil(602 * c.play))) << c.w;
  }
}

TEST_F(InterfaceArt, PanelRegionIsUniformAndOnItsSheets) {
  build(1280, 720);
  Main& m = *t->main;
  for (TextureRecord* p : {m.sbg_t, m.ssbg_t, m.pobg_t}) {
    ASSERT_TRUE(p->placed);
    EXPECT_EQ(p->texture.w, 24);
    EXPECT_EQ(p->texture.h, 24);
    for (int y = 0; y < 24; ++y)
      for (int x = 0; x < 24; ++x) ASSERT_EQ(testing::sheetPixel(p->texture, x, y), 0xFF201838u);
  }
  EXPECT_EQ(m.lbg2_t->sheet, 5);
  EXPECT_EQ(m.lbg2_t->texture.w, 1176 - 12);
  EXPECT_EQ(m.logo_t->sheet, 1);
  EXPECT_EQ(m.sfa_t->sheet, 1);
  EXPECT_EQ(m.smallSnake_t->sheet, 1);
  for (TextureRecord* r : {m.arrow_t, m.next_t, m.minimap_t, m.boost_t, m.joystick_t, m.joystick_bg_t,
                           m.flippa_t, m.myloc_t, m.connect_spinner_t, m.playonline_t})
    EXPECT_EQ(r->sheet, 0) << r->name;
}

TEST_F(InterfaceArt, DrawnPicturesHaveTheirShapes) {
  build(1280, 720);
  Main& m = *t->main;
  // Coordinates count from the picture's own corner, not the sheet's.
  auto px = [](TextureRecord* r, int x, int y) { return testing::sheetPixel(r->texture, x, y); };
  EXPECT_EQ(m.minimap_t->texture.w, 94);
  // The centre is 94 / 2 = 47, and 20 pixels each way lands about 28 from it, well inside the
  // disc.
  EXPECT_EQ(px(m.minimap_t, 47 - 20, 47 - 20), 0xFF303238u);  // top-left quadrant: plain disc
  EXPECT_EQ(px(m.minimap_t, 47 + 20, 47 - 20), 0xFF50535Bu);  // top-right quadrant: lighter
  EXPECT_EQ(px(m.minimap_t, 47 - 20, 47 + 20), 0xFF50535Bu);  // bottom-left quadrant: lighter
  EXPECT_EQ(px(m.myloc_t, 5, 5), 0xFFFFFFFFu);
  EXPECT_EQ(px(m.joystick_t, 64, 64), 0xFFFFFFFFu);
  EXPECT_EQ(px(m.joystick_bg_t, 84, 84), 0xFF808080u);
  // the arrow's white body and its head pointing to +x
  EXPECT_EQ(px(m.arrow_t, 10 + 40, 10 + 32), 0xFFFFFFFFu);
  EXPECT_EQ(px(m.next_t, 100, 64) >> 24, 0xFFu);
  // the spinner's two opposite arrows, halfway along each band (0.4 pi from its start)
  EXPECT_GT(px(m.connect_spinner_t, 100, 132) >> 24, 0xC0u);
  // This point mirrors the one above through the centre (85, 85), which itself must stay clear.
  EXPECT_GT(px(m.connect_spinner_t, 70, 38) >> 24, 0xC0u);
  EXPECT_EQ(px(m.connect_spinner_t, 85, 85) >> 24, 0u);
}

TEST(InterfaceCaptions, FiveLanguagesAndEnglishForTheRest) {
  EXPECT_EQ(moveControlsCaption("de"), "Verschieben Kontrollen");
  EXPECT_EQ(moveControlsCaption("en"), "Move controls");
  EXPECT_EQ(moveControlsCaption("ja"), "Move controls");
  EXPECT_EQ(moveControlsCaption("pt"), "Mova os controles");
  EXPECT_EQ(controlModeCaption("fr", 3), "manche à balai");
  EXPECT_EQ(controlModeCaption("es", 1), "el modo clásico");
  // An unknown language changes only the wording to English; the mode still picks the caption.
  EXPECT_EQ(controlModeCaption("xx", 2), "Arrow mode");
}

}  // namespace
}  // namespace wrendal

// The game's pictures are loaded by name at start-up; a missing or broken file would leave a hole
// in a menu or an invisible skin. Every expected file must exist, parse with librsvg, have the
// size the game lays it out for, and draw something.

#include <gtest/gtest.h>

#include <cairo.h>
#include <librsvg/rsvg.h>

#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

namespace {

struct ArtFile {
  std::string name;
  double w = 0, h = 0;  // 0: the game takes whatever size the picture has
};

std::vector<ArtFile> expectedArt() {
  std::vector<ArtFile> files;
  for (int i = 1; i <= 44; ++i) {
    char name[32];
    std::snprintf(name, sizeof name, "skin_%02d.svg", i);
    files.push_back({name, 400, 400});
  }
  files.push_back({"bg_pattern.svg", 512, 512});
  files.push_back({"login_bg.svg", 1136, 640});
  for (const char* n : {"logo.svg", "menu_changeskin.svg", "menu_selectserver.svg", "menu_rate.svg",
                        "menu_playonline.svg", "menu_playoffline.svg", "menu_settings.svg",
                        "po_smallsnake.svg", "po_bigsnake.svg", "po_dontaskagain.svg",
                        "po_startwith.svg", "ctl_arrow.svg", "ctl_finger.svg", "ctl_joystick.svg",
                        "boost.svg", "move_controls.svg", "loadscreen.svg"})
    files.push_back({n, 0, 0});
  files.push_back({"icon.svg", 256, 256});
  return files;
}

// Share of pixels with any coverage, drawn at a small size to keep the test quick.
double coverage(RsvgHandle* h, double w, double hh) {
  const double scale = 96.0 / (w > hh ? w : hh);
  const int sw = static_cast<int>(w * scale + 0.5), sh = static_cast<int>(hh * scale + 0.5);
  cairo_surface_t* surf = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, sw, sh);
  cairo_t* cr = cairo_create(surf);
  RsvgRectangle vp{0, 0, static_cast<double>(sw), static_cast<double>(sh)};
  GError* err = nullptr;
  const bool ok = rsvg_handle_render_document(h, cr, &vp, &err);
  if (err) g_error_free(err);
  cairo_surface_flush(surf);
  int covered = 0;
  const unsigned char* data = cairo_image_surface_get_data(surf);
  const int stride = cairo_image_surface_get_stride(surf);
  for (int y = 0; y < sh; ++y)
    for (int x = 0; x < sw; ++x)
      if (reinterpret_cast<const std::uint32_t*>(data + y * stride)[x] >> 24) ++covered;
  cairo_destroy(cr);
  cairo_surface_destroy(surf);
  return ok ? static_cast<double>(covered) / (sw * sh) : -1.0;
}

TEST(ArtAssets, EveryPictureExistsParsesHasItsSizeAndDraws) {
  for (const ArtFile& f : expectedArt()) {
    SCOPED_TRACE(f.name);
    const std::string path = std::string(WRENDAL_ASSET_DIR) + "/art/" + f.name;
    GError* err = nullptr;
    RsvgHandle* h = rsvg_handle_new_from_file(path.c_str(), &err);
    ASSERT_NE(h, nullptr) << (err ? err->message : "no handle");
    gdouble w = 0, hh = 0;
    ASSERT_TRUE(rsvg_handle_get_intrinsic_size_in_pixels(h, &w, &hh)) << "width and height must be given";
    if (f.w > 0) {
      EXPECT_EQ(w, f.w);
      EXPECT_EQ(hh, f.h);
    }
    EXPECT_GT(coverage(h, w, hh), 0.05) << "draws next to nothing";
    g_object_unref(h);
  }
}

// A skin picture hangs by its clasp at 10 % of its width and half its height, and its emblem fills
// about half the canvas beside it: a full-canvas emblem hides the head it hangs next to.
TEST(ArtAssets, SkinEmblemsFillAboutHalfTheCanvasAndHangByTheClasp) {
  constexpr int kSize = 200;  // the 400 × 400 canvas at half size
  for (int i = 1; i <= 44; ++i) {
    char name[32];
    std::snprintf(name, sizeof name, "skin_%02d.svg", i);
    SCOPED_TRACE(name);
    GError* err = nullptr;
    RsvgHandle* h = rsvg_handle_new_from_file((std::string(WRENDAL_ASSET_DIR) + "/art/" + name).c_str(), &err);
    ASSERT_NE(h, nullptr);
    cairo_surface_t* surf = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, kSize, kSize);
    cairo_t* cr = cairo_create(surf);
    RsvgRectangle vp{0, 0, double(kSize), double(kSize)};
    ASSERT_TRUE(rsvg_handle_render_document(h, cr, &vp, &err));
    cairo_surface_flush(surf);
    const unsigned char* data = cairo_image_surface_get_data(surf);
    const int stride = cairo_image_surface_get_stride(surf);
    auto alpha = [&](int x, int y) { return reinterpret_cast<const std::uint32_t*>(data + y * stride)[x] >> 24; };
    // the emblem: everything right of the clasp ring (which ends by 17 % of the width)
    int x0 = kSize, x1 = -1, y0 = kSize, y1 = -1;
    for (int y = 0; y < kSize; ++y)
      for (int x = kSize * 17 / 100; x < kSize; ++x)
        if (alpha(x, y) > 32) x0 = std::min(x0, x), x1 = std::max(x1, x), y0 = std::min(y0, y), y1 = std::max(y1, y);
    ASSERT_GE(x1, x0) << "no emblem";
    const double w = double(x1 - x0 + 1) / kSize, hh = double(y1 - y0 + 1) / kSize;
    EXPECT_GE(std::max(w, hh), 0.35) << "emblem " << w << " × " << hh << " of the canvas";
    EXPECT_LE(std::max(w, hh), 0.65) << "emblem " << w << " × " << hh << " of the canvas";
    // the clasp ring is drawn round the hanging point
    int ring = 0;
    for (int y = kSize / 2 - 8; y <= kSize / 2 + 8; ++y)
      for (int x = kSize / 10 - 8; x <= kSize / 10 + 8; ++x) ring += alpha(x, y) > 128;
    EXPECT_GT(ring, 20) << "nothing at the hanging point";
    cairo_destroy(cr);
    cairo_surface_destroy(surf);
    g_object_unref(h);
  }
}

}  // namespace

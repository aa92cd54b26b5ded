// Snake head decorations' pictures: the 44 skin pictures that hang on the antenna, the eye disc and
// the antenna link (the world renderer draws them, render/head_decorations.cpp).
//
//   makeSkinTextures   texture pass: pictures with their dark halo, eye disc, antenna link
//   makeSkinImages     their shared images once the sheets are packed
#include <cstdio>

#include "host/filters.h"
#include "host/svg_asset.h"
#include "shell/main.h"

namespace wrendal {

namespace {

constexpr int kSkinArt = 400;   // the art's side
constexpr int kSkinPad = 21;    // room for the halo on every side

// The sheet a skin picture lives on; each sheet has its own skin batch.
int skinSheet(int picture) { return picture <= 16 ? 2 : picture <= 32 ? 3 : 4; }

host::Bitmap skinPicture(int picture) {
  char name[24];
  std::snprintf(name, sizeof name, "skin_%02d", picture);
  host::Picture pic = host::Picture::load(name, kSkinArt, kSkinArt);
  host::Bitmap bm(kSkinArt + 2 * kSkinPad, kSkinArt + 2 * kSkinPad);
  // a picture of another size is fitted to the 400 × 400 square the game lays it out for
  const double sx = pic.width() > 0 ? kSkinArt / pic.width() : 1, sy = pic.height() > 0 ? kSkinArt / pic.height() : 1;
  pic.draw(bm, host::Affine::scaling(sx, sy).then(host::Affine::translation(kSkinPad, kSkinPad)));
  // the dark halo keeps a bright picture readable over bright food
  host::applyShadow(bm, host::glowFilter(16));
  return bm;
}

}  // namespace

void Main::makeSkinTextures() {
  // eye disc: a white disc, tinted per use
  host::Bitmap eye(32, 32);
  eye.fillCircle(16, 16, 16, 0xFFFFFF, 1);
  eye_t = prepareTexture(std::move(eye), 0, "eye");

  // antenna link: a capsule with a bright stripe along its middle
  host::Bitmap link(54, 20);
  host::Path capsule;
  capsule.moveTo(10, 0).lineTo(44, 0).curveTo(54, 10, 44, 20).lineTo(10, 20).curveTo(0, 10, 10, 0).close();
  link.fillPath(capsule, host::Fill::vertical(0, 20, {{0, 0x404040, 1}, {107, 0xFFFFFF, 1}, {148, 0xFFFFFF, 1},
                                                      {255, 0x404040, 1}}));
  antenna_segment_t = prepareTexture(std::move(link), 0, "antenna_segment");
  antenna_segment_t->inset = 1;

  for (int s = 1; s <= skin_count; ++s)
    texture_skin[size_t(s)] = prepareTexturePainted([s] { return skinPicture(s); }, skinSheet(s), "skin" + std::to_string(s));
}

void Main::makeSkinImages() {
  eye_ii = imageOf(eye_t);
  eye_ii.alignPivotCenter();
  antenna_segment_ii = imageOf(antenna_segment_t);
  antenna_segment_ii.pivotX = 10.5f;
  antenna_segment_ii.pivotY = 9;
  if (antenna_segment_ii.texture.valid()) antenna_width = antenna_segment_ii.texture.w - 21;
  for (int s = 1; s <= skin_count; ++s) {
    gpu::Image& img = image_skin[size_t(s)];
    img = imageOf(texture_skin[size_t(s)]);
    // where the picture hangs on the antenna
    img.pivotX = img.texture.w * 0.1f;
    img.pivotY = img.texture.h * 0.5f;
  }
}

}  // namespace wrendal

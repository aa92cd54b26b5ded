#pragma once
// Bitmap filters of the art recipes: blur, drop shadow / outer glow, inner bevel, colour transforms.
// Each works in place on the whole bitmap; whatever would spread past the edges is cut off there.
//
// Blur sizes are box widths in pixels; quality q runs q box passes over each axis (quality 3 is
// close to a gaussian). Every pass costs O(pixels) whatever the width.
#include <cstdint>

#include "host/bitmap.h"

namespace host {

// Blurs colour and alpha together (premultiplied, so edges take no dark fringe).
void blur(Bitmap& bm, double blurX, double blurY, int quality = 1);

// A shadow of the picture's coverage: blurred, moved `distance` along `angleDeg` (90 = straight
// down), coloured, and put under the picture. With distance 0 it is an outer glow.
struct ShadowFilter {
  double distance = 4;
  double angleDeg = 45;
  uint32_t rgb = 0x000000;
  double alpha = 1;
  double blurX = 4, blurY = 4;
  double strength = 1;  // multiplies the shadow's coverage, clamped to 1
  int quality = 1;
  bool inner = false;     // shadow of the surroundings, cast inside the picture instead
  bool knockout = false;  // keep only the shadow, not the picture
};
void applyShadow(Bitmap& bm, const ShadowFilter& f);

// The recipes' "outer glow of blur b": a shadow at distance 0 (black unless given), strength 1,
// quality 3.
inline ShadowFilter glowFilter(double blur, uint32_t rgb = 0x000000, double alpha = 1, double strength = 1) {
  ShadowFilter f;
  f.distance = 0;
  f.angleDeg = 90;
  f.rgb = rgb;
  f.alpha = alpha;
  f.blurX = f.blurY = blur;
  f.strength = strength;
  f.quality = 3;
  return f;
}

// An inner bevel: the edges facing away from `angleDeg` light up in the highlight colour, those
// facing it darken in the shadow colour; drawn over the picture, inside its coverage.
struct BevelFilter {
  double distance = 4;
  double angleDeg = 45;
  uint32_t highlightRgb = 0xFFFFFF;
  double highlightAlpha = 1;
  uint32_t shadowRgb = 0x000000;
  double shadowAlpha = 1;
  double blurX = 4, blurY = 4;
  double strength = 1;
  int quality = 1;
};
void applyBevel(Bitmap& bm, const BevelFilter& f);

// Per channel, on straight colour: c' = clamp(c × mul + add, 0, 255).
struct ColorTransform {
  double rMul = 1, gMul = 1, bMul = 1, aMul = 1;
  double rAdd = 0, gAdd = 0, bAdd = 0, aAdd = 0;
};
void applyColorTransform(Bitmap& bm, const ColorTransform& t);

// The filters keep their scratch buffers for the next call; this hands the memory back once a
// batch of filtering (the start-up texture pass) is over.
void releaseFilterScratch();

}  // namespace host

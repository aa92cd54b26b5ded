#pragma once
// Stamping a shared image into a batch: the image is placed, turned, scaled, tinted and faded,
// and the batch copies its quad.
//
// Sprite is the fast form for the thousands of body discs and shadows of a frame: the picture's
// region and pivot taken once, then each quad written straight from position, turn (as cosine and
// sine), scale and colour, with the same arithmetic as an image's own transform.
#include <cmath>
#include <cstdint>

#include "gpu/display.h"

namespace wrendal {

inline void stamp(gpu::QuadBatch& b, gpu::Image& img, double x, double y, double rotation, double scaleX,
                  double scaleY, uint32_t tint, double alpha) {
  img.x = float(x);
  img.y = float(y);
  img.rotation = float(rotation);
  img.scaleX = float(scaleX);
  img.scaleY = float(scaleY);
  img.color = tint & 0xFFFFFF;
  img.alpha = float(alpha);
  b.addImage(img);
}

struct Sprite {
  const std::shared_ptr<gpu::Texture>* tex = nullptr;
  float u0 = 0, v0 = 0, u1 = 0, v1 = 0, w = 0, h = 0, px = 0, py = 0;
  bool valid() const { return tex && *tex && (*tex)->width() > 0 && (*tex)->height() > 0; }
};

inline Sprite spriteOf(const gpu::Image& img) {
  Sprite s;
  const gpu::SubTexture& t = img.texture;
  if (!t.texture || t.texture->width() <= 0 || t.texture->height() <= 0) return s;
  s.tex = &t.texture;
  const float iw = 1.0f / float(t.texture->width()), ih = 1.0f / float(t.texture->height());
  s.u0 = t.x * iw, s.v0 = t.y * ih, s.u1 = (t.x + t.w) * iw, s.v1 = (t.y + t.h) * ih;
  s.w = t.w, s.h = t.h, s.px = img.pivotX, s.py = img.pivotY;
  return s;
}

// stamp() of the sprite's image, bit for bit (the same conversions to float and the same
// arithmetic as an image's own transform), without setting up the image and its matrix.
inline void stampSprite(gpu::QuadBatch& b, const Sprite& s, double x, double y, double rotation, double scaleX,
                        double scaleY, uint32_t tint, double alpha) {
  if (!s.tex || !b.useTexture(*s.tex)) return;
  const float r = float(rotation);
  float cs = 1, sn = 0;
  if (r != 0) {
    cs = std::cos(r);
    sn = std::sin(r);
  }
  const float sx = float(scaleX), sy = float(scaleY);
  const float ma = cs * sx, mb = sn * sx, mc = -sn * sy, md = cs * sy;
  const float tx = float(x) - (ma * s.px + mc * s.py), ty = float(y) - (mb * s.px + md * s.py);
  const uint32_t rgba = gpu::packColor(tint & 0xFFFFFF, float(alpha));
  b.emplaceQuad([&](gpu::Vertex* q) {
    q[0] = {tx, ty, s.u0, s.v0, rgba};
    q[1] = {ma * s.w + tx, mb * s.w + ty, s.u1, s.v0, rgba};
    q[2] = {mc * s.h + tx, md * s.h + ty, s.u0, s.v1, rgba};
    q[3] = {ma * s.w + mc * s.h + tx, mb * s.w + md * s.h + ty, s.u1, s.v1, rgba};
  });
}

// The batch must have accepted the sprite's texture (QuadBatch::useTexture).
inline void putSprite(gpu::QuadBatch& b, const Sprite& s, float x, float y, float cs, float sn, float scale,
                      uint32_t rgba) {
  const float ma = cs * scale, mb = sn * scale, mc = -sn * scale, md = cs * scale;
  const float tx = x - (ma * s.px + mc * s.py), ty = y - (mb * s.px + md * s.py);
  b.emplaceQuad([&](gpu::Vertex* q) {
    q[0] = {tx, ty, s.u0, s.v0, rgba};
    q[1] = {ma * s.w + tx, mb * s.w + ty, s.u1, s.v0, rgba};
    q[2] = {mc * s.h + tx, md * s.h + ty, s.u0, s.v1, rgba};
    q[3] = {ma * s.w + mc * s.h + tx, mb * s.w + md * s.h + ty, s.u1, s.v1, rgba};
  });
}

// putSprite without a turn (cosine 1, sine 0): the same corners with the zero terms left out.
inline void putUpright(gpu::QuadBatch& b, const Sprite& s, float x, float y, float scale, uint32_t rgba) {
  const float tx = x - scale * s.px, ty = y - scale * s.py;
  const float rx = scale * s.w + tx, by = scale * s.h + ty;
  b.emplaceQuad([&](gpu::Vertex* q) {
    q[0] = {tx, ty, s.u0, s.v0, rgba};
    q[1] = {rx, ty, s.u1, s.v0, rgba};
    q[2] = {tx, by, s.u0, s.v1, rgba};
    q[3] = {rx, by, s.u1, s.v1, rgba};
  });
}

}  // namespace wrendal

#pragma once
// Stamping a shared image into a batch: the image is placed, turned, scaled, tinted and faded,
// and the batch copies its quad.
//
// Sprite is the fast form for the thousands of body discs and shadows of a frame: the picture's
// region and pivot taken once, then each quad written straight from position, turn (as cosine and
// sine), scale and colour, with the same arithmetic as an image's own transform.
#include <cmath>
#include <cstdint>
#include <cstring>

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

// A quad's words before it is placed: the texture corners and the colour in their slots, the
// corners' places zero. Taken once per sprite and colour where many quads share them.
inline gpu::QuadWords quadTemplate(const Sprite& s, uint32_t rgba) {
  const gpu::Vertex v[4] = {{0, 0, s.u0, s.v0, rgba}, {0, 0, s.u1, s.v0, rgba}, {0, 0, s.u0, s.v1, rgba}, {0, 0, s.u1, s.v1, rgba}};
  gpu::QuadWords q;
  static_assert(sizeof q == sizeof v);
  std::memcpy(&q, v, sizeof q);
  return q;
}

typedef float Corners4 __attribute__((vector_size(16)));

// The template with its corners put in: a = (x0 y0 x1 y1), b = (x2 y2 x3 y3).
inline gpu::QuadWords placeQuad(const gpu::QuadWords& t, Corners4 a, Corners4 b) {
  using W = gpu::QuadWord4;
  const W A = reinterpret_cast<W>(a), B = reinterpret_cast<W>(b);
  return {{__builtin_shufflevector(A, t.w[0], 0, 1, 6, 7), __builtin_shufflevector(A, t.w[1], 4, 2, 3, 7),
           __builtin_shufflevector(B, t.w[2], 4, 5, 0, 1), __builtin_shufflevector(B, t.w[3], 4, 5, 6, 2),
           __builtin_shufflevector(B, t.w[4], 3, 5, 6, 7)}};
}

// The corners (0,0) (w,0) (0,h) (w,h) under the matrix (ma mb; mc md) moved by (tx, ty), with the
// arithmetic of the plain expressions: x1 = ma·w + tx, x3 = (ma·w + mc·h) + tx. Adding -0 changes
// no value, so the lanes without a term get it.
inline void turnedCorners(float tx, float ty, float ma, float mb, float mc, float md, float w, float h, Corners4& a,
                          Corners4& b) {
  const Corners4 m = {ma, mb, mc, md}, size = {w, w, h, h};
  const Corners4 e = m * size;
  const Corners4 z = {-0.0f, -0.0f, e[0], e[1]}, far = {e[2], e[3], e[2], e[3]}, t = {tx, ty, tx, ty};
  a = z + t;
  b = (z + far) + t;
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
  Corners4 c0, c1;
  turnedCorners(tx, ty, ma, mb, mc, md, s.w, s.h, c0, c1);
  b.putWords(placeQuad(quadTemplate(s, rgba), c0, c1));
}

// putSprite with the sprite's template for its colour (quadTemplate) already taken.
inline void putSprite(gpu::QuadBatch& b, const Sprite& s, const gpu::QuadWords& t, float x, float y, float cs,
                      float sn, float scale) {
  const float ma = cs * scale, mb = sn * scale, mc = -sn * scale, md = cs * scale;
  const float tx = x - (ma * s.px + mc * s.py), ty = y - (mb * s.px + md * s.py);
  Corners4 c0, c1;
  turnedCorners(tx, ty, ma, mb, mc, md, s.w, s.h, c0, c1);
  b.putWords(placeQuad(t, c0, c1));
}

// The batch must have accepted the sprite's texture (QuadBatch::useTexture).
inline void putSprite(gpu::QuadBatch& b, const Sprite& s, float x, float y, float cs, float sn, float scale,
                      uint32_t rgba) {
  putSprite(b, s, quadTemplate(s, rgba), x, y, cs, sn, scale);
}

// putSprite without a turn (cosine 1, sine 0): the same corners with the zero terms left out.
inline void putUpright(gpu::QuadBatch& b, const Sprite& s, const gpu::QuadWords& t, float x, float y, float scale) {
  const float tx = x - scale * s.px, ty = y - scale * s.py;
  const float rx = scale * s.w + tx, by = scale * s.h + ty;
  b.putWords(placeQuad(t, Corners4{tx, ty, rx, ty}, Corners4{tx, by, rx, by}));
}

inline void putUpright(gpu::QuadBatch& b, const Sprite& s, float x, float y, float scale, uint32_t rgba) {
  putUpright(b, s, quadTemplate(s, rgba), x, y, scale);
}

}  // namespace wrendal

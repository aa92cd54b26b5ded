#include "host/filters.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace host {
namespace {

// Scratch buffers are handed back and reused: the texture pass runs hundreds of filters, and fresh
// memory for each would cost more in page faults than the filtering itself.
thread_local std::vector<std::vector<float>> t_spare;

struct Scratch {
  std::vector<float> v;
  Scratch() = default;
  explicit Scratch(size_t n) {
    if (!t_spare.empty()) {
      v = std::move(t_spare.back());
      t_spare.pop_back();
    }
    v.assign(n, 0.f);
  }
  Scratch(Scratch&& o) noexcept : v(std::move(o.v)) {}
  Scratch& operator=(Scratch&& o) noexcept {
    std::swap(v, o.v);
    return *this;
  }
  ~Scratch() {
    if (v.capacity() > 0 && t_spare.size() < 8) t_spare.push_back(std::move(v));
  }
};

// One channel of a bitmap as floats 0..255, so that repeated passes do not round each time.
struct Plane {
  int w = 0, h = 0;
  Scratch buf;
  std::vector<float>& v = buf.v;
  Plane(int w_, int h_) : w(w_), h(h_), buf(size_t(w_) * h_) {}
  Plane(const Plane& o) : w(o.w), h(o.h), buf(o.v.size()) { std::copy(o.v.begin(), o.v.end(), v.begin()); }
  Plane(Plane&& o) noexcept : w(o.w), h(o.h), buf(std::move(o.buf)) {}
  Plane& operator=(Plane&& o) noexcept {
    w = o.w, h = o.h;
    buf = std::move(o.buf);
    return *this;
  }
  float* row(int y) { return v.data() + size_t(y) * w; }
};

// A box of width `width` pixels: n full taps on each side of the centre and a fractional tap of
// weight `frac` beyond them, so that any width (not only odd ones) blurs by exactly that much.
struct Box {
  int n = 0;
  double frac = 0;
  double inv = 1;
  bool identity = true;
  explicit Box(double width) {
    if (!(width > 1)) return;
    width = std::min(width, 1024.0);
    n = int(std::floor((width - 1) / 2));
    frac = (width - (2 * n + 1)) / 2;
    inv = 1.0 / width;
    identity = false;
  }
};

// One vertical box pass: row by row with a running sum per column, so memory is read in order
// and the inner loops vectorise. Outside the bitmap the value is `pad`.
void boxColumns(Plane& p, const Box& b, float pad, std::vector<float>& out) {
  const int w = p.w, h = p.h, n = b.n;
  out.resize(p.v.size());
  thread_local std::vector<float> accBuf, padBuf;
  accBuf.assign(size_t(w), 0.f);
  padBuf.assign(size_t(w), pad);
  float* __restrict acc = accBuf.data();
  auto rowOrPad = [&](int y) -> const float* { return (y < 0 || y >= h) ? padBuf.data() : p.row(y); };
  for (int o = -n; o <= n; ++o) {
    const float* __restrict r = rowOrPad(o);
    for (int x = 0; x < w; ++x) acc[x] += r[x];
  }
  const float frac = float(b.frac), inv = float(b.inv);
  for (int y = 0; y < h; ++y) {
    float* __restrict d = out.data() + size_t(y) * w;
    const float* __restrict up = rowOrPad(y - n - 1);
    const float* __restrict dn = rowOrPad(y + n + 1);
    if (frac > 0) {
      for (int x = 0; x < w; ++x) d[x] = (acc[x] + frac * (up[x] + dn[x])) * inv;
    } else {
      for (int x = 0; x < w; ++x) d[x] = acc[x] * inv;
    }
    const float* __restrict leaving = rowOrPad(y - n);
    for (int x = 0; x < w; ++x) acc[x] += dn[x] - leaving[x];
  }
  p.v.swap(out);
}

// dst (h wide, w tall) = src (w wide, h tall) transposed, in cache-sized blocks.
void transpose(const float* src, int w, int h, float* dst) {
  constexpr int B = 32;
  for (int y0 = 0; y0 < h; y0 += B) {
    const int y1 = std::min(h, y0 + B);
    for (int x0 = 0; x0 < w; x0 += B) {
      const int x1 = std::min(w, x0 + B);
      for (int y = y0; y < y1; ++y)
        for (int x = x0; x < x1; ++x) dst[size_t(x) * h + y] = src[size_t(y) * w + x];
    }
  }
}

// `quality` box passes on each axis. Box passes along different axes commute, so all horizontal
// passes run together on the transposed plane, as vertical ones.
void blurPlane(Plane& p, double bx, double by, int quality, float pad = 0) {
  Box hx(bx), hy(by);
  Scratch tmpBuf(0);
  std::vector<float>& tmp = tmpBuf.v;
  if (!hx.identity) {
    Plane t(p.h, p.w);
    transpose(p.v.data(), p.w, p.h, t.v.data());
    for (int q = 0; q < quality; ++q) boxColumns(t, hx, pad, tmp);
    transpose(t.v.data(), t.w, t.h, p.v.data());
  }
  if (!hy.identity)
    for (int q = 0; q < quality; ++q) boxColumns(p, hy, pad, tmp);
}

Plane alphaPlane(const Bitmap& bm) {
  Plane a(bm.width(), bm.height());
  const uint32_t* px = bm.words();
  for (int y = 0; y < a.h; ++y) {
    const uint32_t* s = px + size_t(y) * bm.strideWords();
    float* d = a.row(y);
    for (int x = 0; x < a.w; ++x) d[x] = float(s[x] >> 24);
  }
  return a;
}

// Bilinear read of p at (x, y), `pad` outside.
inline float sample(const Plane& p, double x, double y, float pad) {
  int x0 = int(std::floor(x)), y0 = int(std::floor(y));
  float fx = float(x - x0), fy = float(y - y0);
  auto at = [&](int xx, int yy) -> float {
    return (xx < 0 || yy < 0 || xx >= p.w || yy >= p.h) ? pad : p.v[size_t(yy) * p.w + xx];
  };
  if (fx == 0 && fy == 0) return at(x0, y0);
  float top = at(x0, y0) + (at(x0 + 1, y0) - at(x0, y0)) * fx;
  float bot = at(x0, y0 + 1) + (at(x0 + 1, y0 + 1) - at(x0, y0 + 1)) * fx;
  return top + (bot - top) * fy;
}

// The offsets come from cos/sin of whole angles; snap what is meant to be whole.
inline double snapWhole(double v) { return std::fabs(v - std::round(v)) < 1e-6 ? std::round(v) : v; }

// Moves p by (dx, dy): out(x, y) = p(x − dx, y − dy).
Plane shifted(const Plane& p, double dx, double dy, float pad) {
  dx = snapWhole(dx), dy = snapWhole(dy);
  if (dx == 0 && dy == 0) return p;
  Plane o(p.w, p.h);
  for (int y = 0; y < p.h; ++y)
    for (int x = 0; x < p.w; ++x) o.v[size_t(y) * p.w + x] = sample(p, x - dx, y - dy, pad);
  return o;
}

void shiftInPlace(Plane& p, double dx, double dy, float pad) {
  if (snapWhole(dx) == 0 && snapWhole(dy) == 0) return;  // a glow: nothing moves
  p = shifted(p, dx, dy, pad);
}

inline uint32_t clamp255(double v) { return v <= 0 ? 0u : v >= 255 ? 255u : uint32_t(v + 0.5); }
inline uint32_t clampByte(float v) { return v <= 0 ? 0u : v >= 255 ? 255u : uint32_t(v + 0.5f); }

}  // namespace

void releaseFilterScratch() { std::vector<std::vector<float>>().swap(t_spare); }

void blur(Bitmap& bm, double blurX, double blurY, int quality) {
  if (bm.empty() || quality < 1 || (!(blurX > 1) && !(blurY > 1))) return;
  quality = std::min(quality, 15);
  const int w = bm.width(), h = bm.height(), st = bm.strideWords();
  uint32_t* px = bm.words();
  Plane ch[4] = {Plane(w, h), Plane(w, h), Plane(w, h), Plane(w, h)};
  for (int y = 0; y < h; ++y) {
    const uint32_t* s = px + size_t(y) * st;
    for (int x = 0; x < w; ++x) {
      size_t i = size_t(y) * w + x;
      for (int c = 0; c < 4; ++c) ch[c].v[i] = float((s[x] >> (24 - 8 * c)) & 255);
    }
  }
  for (auto& p : ch) blurPlane(p, blurX, blurY, quality);
  for (int y = 0; y < h; ++y) {
    uint32_t* d = px + size_t(y) * st;
    for (int x = 0; x < w; ++x) {
      size_t i = size_t(y) * w + x;
      uint32_t a = clamp255(ch[0].v[i]);
      // premultiplied colour can never exceed its alpha
      uint32_t r = std::min(a, clamp255(ch[1].v[i])), g = std::min(a, clamp255(ch[2].v[i])),
               b = std::min(a, clamp255(ch[3].v[i]));
      d[x] = (a << 24) | (r << 16) | (g << 8) | b;
    }
  }
  bm.markDirty();
}

void applyShadow(Bitmap& bm, const ShadowFilter& f) {
  if (bm.empty()) return;
  const int w = bm.width(), h = bm.height(), st = bm.strideWords();
  // An inner shadow is cast by the surroundings: the inverted coverage, full beyond the edges.
  const float pad = f.inner ? 255.f : 0.f;
  Plane s = alphaPlane(bm);
  if (f.inner)
    for (auto& v : s.v) v = 255.f - v;
  blurPlane(s, f.blurX, f.blurY, std::clamp(f.quality, 1, 15), pad);
  const double rad = f.angleDeg * M_PI / 180.0;
  shiftInPlace(s, std::cos(rad) * f.distance, std::sin(rad) * f.distance, pad);

  const float k = float(std::max(0.0, f.strength) / 255.0), alpha = float(std::clamp(f.alpha, 0.0, 1.0));
  const float sr = float((f.rgb >> 16) & 255), sg = float((f.rgb >> 8) & 255), sb = float(f.rgb & 255);
  const bool keepPicture = !f.knockout;
  auto pack = [](float a, float r, float g, float b) {
    uint32_t A = clampByte(a);
    return (A << 24) | (std::min(A, clampByte(r)) << 16) | (std::min(A, clampByte(g)) << 8) | std::min(A, clampByte(b));
  };
  uint32_t* px = bm.words();
  for (int y = 0; y < h; ++y) {
    uint32_t* d = px + size_t(y) * st;
    const float* sv = s.row(y);
    for (int x = 0; x < w; ++x) {
      const float cov = std::min(1.f, sv[x] * k) * alpha;  // shadow coverage 0..1
      const uint32_t p = d[x];
      const uint32_t pa8 = p >> 24;
      if (!f.inner) {
        // the shadow shows where the picture does not cover
        if (keepPicture && (cov == 0 || pa8 == 255)) continue;
        const float under = cov * float(255 - pa8) * (1.f / 255);
        const float keep = keepPicture ? 1.f : 0.f;
        d[x] = pack(keep * pa8 + 255 * under, keep * ((p >> 16) & 255) + sr * under,
                    keep * ((p >> 8) & 255) + sg * under, keep * (p & 255) + sb * under);
      } else {
        // the shadow lies on the picture only
        if (pa8 == 0 || (keepPicture && cov == 0)) {
          if (!keepPicture) d[x] = 0;
          continue;
        }
        const float on = cov * float(pa8) * (1.f / 255);
        const float keep = keepPicture ? 1 - cov : 0.f;
        d[x] = pack(keepPicture ? float(pa8) : 255 * on, sr * on + ((p >> 16) & 255) * keep,
                    sg * on + ((p >> 8) & 255) * keep, sb * on + (p & 255) * keep);
      }
    }
  }
  bm.markDirty();
}

void applyBevel(Bitmap& bm, const BevelFilter& f) {
  if (bm.empty()) return;
  const int w = bm.width(), h = bm.height(), st = bm.strideWords();
  Plane b = alphaPlane(bm);
  blurPlane(b, f.blurX, f.blurY, std::clamp(f.quality, 1, 15));
  const double rad = f.angleDeg * M_PI / 180.0;
  const double dx = std::cos(rad) * f.distance, dy = std::sin(rad) * f.distance;
  // Seen from each pixel: coverage toward the light's fall (ahead) against coverage behind it.
  Plane ahead = shifted(b, -dx, -dy, 0), behind = shifted(b, dx, dy, 0);
  const double k = std::max(0.0, f.strength) / 255.0;
  const double ha = std::clamp(f.highlightAlpha, 0.0, 1.0), sa = std::clamp(f.shadowAlpha, 0.0, 1.0);
  const double hr = (f.highlightRgb >> 16) & 255, hg = (f.highlightRgb >> 8) & 255, hb = f.highlightRgb & 255;
  const double sr = (f.shadowRgb >> 16) & 255, sg = (f.shadowRgb >> 8) & 255, sb = f.shadowRgb & 255;
  uint32_t* px = bm.words();
  for (int y = 0; y < h; ++y) {
    uint32_t* d = px + size_t(y) * st;
    for (int x = 0; x < w; ++x) {
      uint32_t p = d[x];
      if ((p >> 24) == 0) continue;
      size_t i = size_t(y) * w + x;
      double diff = (ahead.v[i] - behind.v[i]) * k;
      double hl = std::clamp(diff, 0.0, 1.0) * ha, sh = std::clamp(-diff, 0.0, 1.0) * sa;
      if (hl == 0 && sh == 0) continue;
      double da = (p >> 24) / 255.0, keep = 1 - hl - sh;
      double orr = (hr * hl + sr * sh) * da + ((p >> 16) & 255) * keep;
      double og = (hg * hl + sg * sh) * da + ((p >> 8) & 255) * keep;
      double ob = (hb * hl + sb * sh) * da + (p & 255) * keep;
      uint32_t A = p >> 24;
      d[x] = (A << 24) | (std::min(A, clamp255(orr)) << 16) | (std::min(A, clamp255(og)) << 8) |
             std::min(A, clamp255(ob));
    }
  }
  bm.markDirty();
}

void applyColorTransform(Bitmap& bm, const ColorTransform& t) {
  if (bm.empty()) return;
  uint32_t* px = bm.words();
  for (int y = 0; y < bm.height(); ++y) {
    uint32_t* d = px + size_t(y) * bm.strideWords();
    for (int x = 0; x < bm.width(); ++x) {
      uint32_t s = unpremultiply(d[x]);
      uint32_t a = clamp255((s >> 24) * t.aMul + t.aAdd);
      uint32_t r = clamp255(((s >> 16) & 255) * t.rMul + t.rAdd);
      uint32_t g = clamp255(((s >> 8) & 255) * t.gMul + t.gAdd);
      uint32_t b = clamp255((s & 255) * t.bMul + t.bAdd);
      d[x] = premultiply((a << 24) | (r << 16) | (g << 8) | b);
    }
  }
  bm.markDirty();
}

}  // namespace host

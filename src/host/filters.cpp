#include "host/filters.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace host {
namespace {

// One channel of a bitmap as floats 0..255, so that repeated passes do not round each time.
struct Plane {
  int w = 0, h = 0;
  std::vector<float> v;
  Plane(int w_, int h_) : w(w_), h(h_), v(size_t(w_) * h_, 0.f) {}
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

// One horizontal box pass over every row; outside the bitmap the value is `pad`.
void boxRows(Plane& p, const Box& b, float pad, std::vector<float>& tmp) {
  const int w = p.w, n = b.n;
  tmp.resize(w);
  for (int y = 0; y < p.h; ++y) {
    float* r = p.row(y);
    auto get = [&](int i) -> double { return (i < 0 || i >= w) ? pad : r[i]; };
    double sum = 0;
    for (int o = -n; o <= n; ++o) sum += get(o);
    for (int x = 0; x < w; ++x) {
      double s = sum;
      if (b.frac > 0) s += b.frac * (get(x - n - 1) + get(x + n + 1));
      tmp[x] = float(s * b.inv);
      sum += get(x + n + 1) - get(x - n);
    }
    std::copy(tmp.begin(), tmp.end(), r);
  }
}

// One vertical box pass, row by row with a running sum per column (keeps memory access linear).
void boxColumns(Plane& p, const Box& b, float pad, std::vector<float>& out) {
  const int w = p.w, h = p.h, n = b.n;
  out.resize(p.v.size());
  std::vector<double> acc(w, 0.0);
  auto addRow = [&](int y, double k) {
    if (y < 0 || y >= h) {
      if (pad != 0)
        for (int x = 0; x < w; ++x) acc[x] += k * pad;
      return;
    }
    const float* r = p.row(y);
    for (int x = 0; x < w; ++x) acc[x] += k * r[x];
  };
  for (int o = -n; o <= n; ++o) addRow(o, 1);
  std::vector<float> padRow(w, pad);
  for (int y = 0; y < h; ++y) {
    float* d = out.data() + size_t(y) * w;
    if (b.frac > 0) {
      const float* up = (y - n - 1 >= 0) ? p.row(y - n - 1) : padRow.data();
      const float* dn = (y + n + 1 < h) ? p.row(y + n + 1) : padRow.data();
      for (int x = 0; x < w; ++x) d[x] = float((acc[x] + b.frac * (double(up[x]) + dn[x])) * b.inv);
    } else {
      for (int x = 0; x < w; ++x) d[x] = float(acc[x] * b.inv);
    }
    addRow(y + n + 1, 1);
    addRow(y - n, -1);
  }
  p.v.swap(out);
}

void blurPlane(Plane& p, double bx, double by, int quality, float pad = 0) {
  Box hx(bx), hy(by);
  std::vector<float> tmp;
  for (int q = 0; q < quality; ++q) {
    if (!hx.identity) boxRows(p, hx, pad, tmp);
    if (!hy.identity) boxColumns(p, hy, pad, tmp);
  }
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

// Moves p by (dx, dy): out(x, y) = p(x − dx, y − dy).
Plane shifted(const Plane& p, double dx, double dy, float pad) {
  // The offsets come from cos/sin of whole angles; snap what is meant to be whole.
  auto snap = [](double v) { return std::fabs(v - std::round(v)) < 1e-6 ? std::round(v) : v; };
  dx = snap(dx), dy = snap(dy);
  if (dx == 0 && dy == 0) return p;
  Plane o(p.w, p.h);
  for (int y = 0; y < p.h; ++y)
    for (int x = 0; x < p.w; ++x) o.v[size_t(y) * p.w + x] = sample(p, x - dx, y - dy, pad);
  return o;
}

inline uint32_t clamp255(double v) { return v <= 0 ? 0u : v >= 255 ? 255u : uint32_t(v + 0.5); }

}  // namespace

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
  Plane a = alphaPlane(bm);
  // An inner shadow is cast by the surroundings: the inverted coverage, full beyond the edges.
  const float pad = f.inner ? 255.f : 0.f;
  Plane s = a;
  if (f.inner)
    for (auto& v : s.v) v = 255.f - v;
  blurPlane(s, f.blurX, f.blurY, std::clamp(f.quality, 1, 15), pad);
  const double rad = f.angleDeg * M_PI / 180.0;
  s = shifted(s, std::cos(rad) * f.distance, std::sin(rad) * f.distance, pad);

  const double k = std::max(0.0, f.strength) / 255.0, alpha = std::clamp(f.alpha, 0.0, 1.0);
  const double sr = (f.rgb >> 16) & 255, sg = (f.rgb >> 8) & 255, sb = f.rgb & 255;
  uint32_t* px = bm.words();
  for (int y = 0; y < h; ++y) {
    uint32_t* d = px + size_t(y) * st;
    const float* sv = s.row(y);
    for (int x = 0; x < w; ++x) {
      double cov = std::min(1.0, sv[x] * k) * alpha;  // shadow coverage 0..1
      uint32_t p = d[x];
      double da = (p >> 24) / 255.0;
      double pa = p >> 24, pr = (p >> 16) & 255, pg = (p >> 8) & 255, pb = p & 255;
      double oa, orr, og, ob;
      if (!f.inner) {
        double keep = f.knockout ? 0.0 : 1.0;
        double under = cov * (1 - da);  // the shadow shows where the picture does not cover
        oa = keep * pa + 255 * under;
        orr = keep * pr + sr * under;
        og = keep * pg + sg * under;
        ob = keep * pb + sb * under;
      } else {
        double on = cov * da;  // the shadow lies on the picture only
        double keep = f.knockout ? 0.0 : (1 - cov);
        oa = f.knockout ? 255 * on : pa;
        orr = sr * on + pr * keep;
        og = sg * on + pg * keep;
        ob = sb * on + pb * keep;
      }
      uint32_t A = clamp255(oa);
      d[x] = (A << 24) | (std::min(A, clamp255(orr)) << 16) | (std::min(A, clamp255(og)) << 8) |
             std::min(A, clamp255(ob));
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

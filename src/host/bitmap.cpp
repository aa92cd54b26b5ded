/*
 * Keeps a picture in a cairo ARGB32 image surface and offers pixel access, copying, vector drawing
 * and PNG output on it. Pixels are stored premultiplied, while colours passed in or read one at a
 * time are straight. A Path merely records ops; tracePath replays them into a cairo context that
 * lives for one drawing call. Code that writes pixels directly gets them from words(), which
 * flushes cairo first, and ends with markDirty(), so that cairo and the CPU see the same contents.
 * A disposed or moved-from Bitmap has a null surf_ and zero sizes, and drawing on it does nothing.
 */
#include "host/bitmap.h"

#include <cairo.h>

#include <algorithm>
#include <cmath>
#include <cstring>

#include "base/log.h"

namespace host {

// ---------------------------------------------------------------- geometry

Affine Affine::rotation(double r) {
  // The point (1, 0) goes to (cos r, sin r), so a quarter turn sends it to (0, 1).
  double c = std::cos(r), s = std::sin(r);
  return {c, s, -s, c, 0, 0};
}

// Applies this first and n second. If this moves by (10, 0) and n scales by 2, tx becomes 2 * 10 +
// 0 = 20; in the other order it would stay 10.
Affine Affine::then(const Affine& n) const {
  // n * this
  return {n.a * a + n.c * b,  n.b * a + n.d * b,  n.a * c + n.c * d,
          n.b * c + n.d * d,  n.a * tx + n.c * ty + n.tx, n.b * tx + n.d * ty + n.ty};
}

// ---------------------------------------------------------------- paths

Path& Path::moveTo(double x, double y) {
  ops_.push_back({Op::Move, {x, y, 0, 0, 0, 0}});
  return *this;
}
Path& Path::lineTo(double x, double y) {
  ops_.push_back({Op::Line, {x, y, 0, 0, 0, 0}});
  return *this;
}
Path& Path::curveTo(double cx, double cy, double x, double y) {
  ops_.push_back({Op::Quad, {cx, cy, x, y, 0, 0}});
  return *this;
}
Path& Path::cubicTo(double c1x, double c1y, double c2x, double c2y, double x, double y) {
  ops_.push_back({Op::Cubic, {c1x, c1y, c2x, c2y, x, y}});
  return *this;
}
Path& Path::close() {
  ops_.push_back({Op::Close, {0, 0, 0, 0, 0, 0}});
  return *this;
}
Path& Path::circle(double cx, double cy, double r) {
  // Four cubic quarters; cairo's own arc would do too, but a Path stays a plain list of ops.
  const double k = 0.5522847498307936 * r;
  // Starts at the point with the largest x and passes through (cx, cy + r), (cx - r, cy) and (cx,
  // cy - r). The handles of length k are tangent to the circle at each joint, which keeps the
  // outline smooth there.
  moveTo(cx + r, cy);
  cubicTo(cx + r, cy + k, cx + k, cy + r, cx, cy + r);
  cubicTo(cx - k, cy + r, cx - r, cy + k, cx - r, cy);
  cubicTo(cx - r, cy - k, cx - k, cy - r, cx, cy - r);
  cubicTo(cx + k, cy - r, cx + r, cy - k, cx + r, cy);
  return close();
}
Path& Path::rect(double x, double y, double w, double h) {
  return moveTo(x, y).lineTo(x + w, y).lineTo(x + w, y + h).lineTo(x, y + h).close();
}
Path& Path::polygon(const std::vector<Point>& pts) {
  // No points leave the path untouched; a single point still adds a Move and a Close.
  if (pts.empty()) return *this;
  moveTo(pts[0].x, pts[0].y);
  for (size_t i = 1; i < pts.size(); ++i) lineTo(pts[i].x, pts[i].y);
  return close();
}

namespace {

// A picture of the largest size is 2^28 pixels, which is 1 GiB at four bytes each.
constexpr int kMaxSide = 16384;

void setMatrix(cairo_t* cr, const Affine& m) {
  cairo_matrix_t cm;
  cairo_matrix_init(&cm, m.a, m.b, m.c, m.d, m.tx, m.ty);
  cairo_set_matrix(cr, &cm);
}

void tracePath(cairo_t* cr, const Path& p) {
  double lx = 0, ly = 0;  // current point, for the quadratic → cubic step
  for (const auto& op : p.ops()) {
    switch (op.kind) {
      case Path::Op::Move:
        cairo_move_to(cr, op.v[0], op.v[1]);
        lx = op.v[0], ly = op.v[1];
        break;
      case Path::Op::Line:
        cairo_line_to(cr, op.v[0], op.v[1]);
        lx = op.v[0], ly = op.v[1];
        break;
      case Path::Op::Quad: {
        double cx = op.v[0], cy = op.v[1], x = op.v[2], y = op.v[3];
        // Without a current point cairo would begin the curve at its first control point; this
        // begins it at the last known point, or at (0, 0) when the path opens with a curve.
        if (!cairo_has_current_point(cr)) cairo_move_to(cr, lx, ly);
        // Each cubic control lies two thirds of the way from an end point to the quadratic's
        // control. In one axis, from 0 to 6 with control 3, the controls are 2 and 6 + 2/3 * (3 -
        // 6) = 4.
        cairo_curve_to(cr, lx + 2.0 / 3.0 * (cx - lx), ly + 2.0 / 3.0 * (cy - ly), x + 2.0 / 3.0 * (cx - x),
                       y + 2.0 / 3.0 * (cy - y), x, y);
        lx = x, ly = y;
        break;
      }
      case Path::Op::Cubic:
        if (!cairo_has_current_point(cr)) cairo_move_to(cr, lx, ly);
        cairo_curve_to(cr, op.v[0], op.v[1], op.v[2], op.v[3], op.v[4], op.v[5]);
        lx = op.v[4], ly = op.v[5];
        break;
      case Path::Op::Close:
        cairo_close_path(cr);
        // Closing moves the current point back to the start of the subpath, so it is read back for
        // a following Quad to convert from the right place.
        if (cairo_has_current_point(cr)) cairo_get_current_point(cr, &lx, &ly);
        break;
    }
  }
}

// A fill without stops is the solid rgb and alpha; otherwise it is a linear gradient from (x0, y0)
// to (x1, y1), whose stop ratios run from 0 to 255.
void setSource(cairo_t* cr, const Fill& f) {
  auto ch = [](uint32_t rgb, int shift) { return ((rgb >> shift) & 255) / 255.0; };
  if (f.stops.empty()) {
    cairo_set_source_rgba(cr, ch(f.rgb, 16), ch(f.rgb, 8), ch(f.rgb, 0), std::clamp(f.alpha, 0.0, 1.0));
    return;
  }
  cairo_pattern_t* pat = cairo_pattern_create_linear(f.x0, f.y0, f.x1, f.y1);
  for (const auto& s : f.stops)
    cairo_pattern_add_color_stop_rgba(pat, std::clamp(s.ratio / 255.0, 0.0, 1.0), ch(s.rgb, 16), ch(s.rgb, 8),
                                      ch(s.rgb, 0), std::clamp(s.alpha, 0.0, 1.0));
  // Beyond either end of the gradient line the nearest end colour continues; cairo's default for
  // gradients is the same, but here it is explicit.
  cairo_pattern_set_extend(pat, CAIRO_EXTEND_PAD);
  cairo_set_source(cr, pat);
  // The context holds its own reference to the pattern, so only ours is dropped.
  cairo_pattern_destroy(pat);
}

}  // namespace

// ---------------------------------------------------------------- Bitmap

Bitmap::Bitmap(int w, int h, uint32_t argb) {
  if (w < 1 || h < 1 || w > kMaxSide || h > kMaxSide) {
    base::logf("Bitmap: refused size %d x %d", w, h);
    return;
  }
  cairo_surface_t* s = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, w, h);
  if (cairo_surface_status(s) != CAIRO_STATUS_SUCCESS) {
    base::logf("Bitmap: cannot allocate %d x %d", w, h);
    // On failure cairo returns an error surface rather than null, and it is released like any
    // other. The members are set only after this check, so a failed bitmap stays empty.
    cairo_surface_destroy(s);
    return;
  }
  surf_ = s;
  w_ = w;
  h_ = h;
  // Cairo counts the stride in bytes; here it is in 32-bit words and may exceed w_, so rows must
  // be stepped by stride_.
  stride_ = cairo_image_surface_get_stride(s) / 4;
  // cairo hands out zeroed memory; only other fills need a pass.
  if (argb != 0) fill(argb);
}

Bitmap::~Bitmap() { dispose(); }

Bitmap::Bitmap(Bitmap&& o) noexcept : surf_(o.surf_), w_(o.w_), h_(o.h_), stride_(o.stride_) {
  // The source gives up the surface, or its destructor would release it a second time.
  o.surf_ = nullptr;
  o.w_ = o.h_ = o.stride_ = 0;
}

Bitmap& Bitmap::operator=(Bitmap&& o) noexcept {
  // On self-assignment dispose() would release the very surface about to be taken over.
  if (this != &o) {
    dispose();
    surf_ = o.surf_;
    w_ = o.w_, h_ = o.h_, stride_ = o.stride_;
    o.surf_ = nullptr;
    o.w_ = o.h_ = o.stride_ = 0;
  }
  return *this;
}

void Bitmap::dispose() {
  if (surf_) cairo_surface_destroy(surf_);
  surf_ = nullptr;
  w_ = h_ = stride_ = 0;
}

Bitmap Bitmap::clone() const {
  Bitmap c;
  if (empty()) return c;
  c = Bitmap(w_, h_);
  // The copy can fail to allocate; then the caller gets an empty bitmap.
  if (!c.empty()) c.copyPixels(*this, 0, 0);
  return c;
}

// The flush completes any pending cairo drawing before the memory is touched. Whoever writes
// through this pointer must call markDirty() afterwards. The pointer dies with the surface, on
// dispose() or when another bitmap is assigned.
uint32_t* Bitmap::words() {
  if (!surf_) return nullptr;
  cairo_surface_flush(surf_);
  return reinterpret_cast<uint32_t*>(cairo_image_surface_get_data(surf_));
}

const uint32_t* Bitmap::words() const {
  if (!surf_) return nullptr;
  cairo_surface_flush(surf_);
  return reinterpret_cast<const uint32_t*>(cairo_image_surface_get_data(surf_));
}

void Bitmap::markDirty() {
  if (surf_) cairo_surface_mark_dirty(surf_);
}

uint32_t Bitmap::getPixel32(int x, int y) const {
  // Outside the picture the answer is 0, the same as a fully transparent black pixel.
  if (!surf_ || x < 0 || y < 0 || x >= w_ || y >= h_) return 0;
  return unpremultiply(words()[size_t(y) * stride_ + x]);
}

void Bitmap::setPixel32(int x, int y, uint32_t argb) {
  if (!surf_ || x < 0 || y < 0 || x >= w_ || y >= h_) return;
  words()[size_t(y) * stride_ + x] = premultiply(argb);
  markDirty();
}

std::vector<uint32_t> Bitmap::premultipliedPixels() const {
  const uint32_t* src = words();
  if (!src) return {};
  if (stride_ == w_) return std::vector<uint32_t>(src, src + size_t(w_) * h_);  // one pass, no zero-fill
  std::vector<uint32_t> out(size_t(w_) * h_);
  {
    for (int y = 0; y < h_; ++y) std::memcpy(&out[size_t(y) * w_], src + size_t(y) * stride_, size_t(w_) * 4);
  }
  return out;
}

// src holds w * h words with no padding between rows. If it is null the result is a transparent
// bitmap of that size.
Bitmap Bitmap::fromPremultiplied(int w, int h, const uint32_t* src) {
  Bitmap bm(w, h);
  if (bm.empty() || !src) return bm;
  uint32_t* dst = bm.words();
  for (int y = 0; y < h; ++y) std::memcpy(dst + size_t(y) * bm.stride_, src + size_t(y) * w, size_t(w) * 4);
  bm.markDirty();
  return bm;
}

void Bitmap::fill(uint32_t argb) { fillRect(0, 0, w_, h_, argb); }

// Replaces pixels, alpha included, instead of blending. The rectangle is clipped to the bitmap and
// negative sizes count as zero: x = -5 with w = 20 fills columns 0 to 14.
void Bitmap::fillRect(int x, int y, int w, int h, uint32_t argb) {
  if (!surf_) return;
  int x0 = std::max(0, x), y0 = std::max(0, y);
  int x1 = std::min(w_, x + std::max(0, w)), y1 = std::min(h_, y + std::max(0, h));
  if (x0 >= x1 || y0 >= y1) return;
  const uint32_t p = premultiply(argb);
  uint32_t* d = words();
  for (int yy = y0; yy < y1; ++yy) std::fill(d + size_t(yy) * stride_ + x0, d + size_t(yy) * stride_ + x1, p);
  markDirty();
}

void Bitmap::copyPixels(const Bitmap& src, int dx, int dy) {
  if (!surf_ || src.empty()) return;
  // The clip is worked out in source coordinates: with dx = -3 copying starts at source column 3,
  // which lands in column 0 here. Pixels are replaced, not blended.
  int sx0 = std::max(0, -dx), sy0 = std::max(0, -dy);
  int sx1 = std::min(src.w_, w_ - dx), sy1 = std::min(src.h_, h_ - dy);
  if (sx0 >= sx1 || sy0 >= sy1) return;
  const uint32_t* s = src.words();
  uint32_t* d = words();
  for (int y = sy0; y < sy1; ++y)
    std::memcpy(d + size_t(y + dy) * stride_ + (sx0 + dx), s + size_t(y) * src.stride_ + sx0, size_t(sx1 - sx0) * 4);
  markDirty();
}

void Bitmap::copyAlphaFrom(const Bitmap& src) {
  if (!surf_ || src.empty()) return;
  uint32_t* d = words();
  const uint32_t* s = src.words();
  for (int y = 0; y < h_; ++y) {
    for (int x = 0; x < w_; ++x) {
      uint32_t& p = d[size_t(y) * stride_ + x];
      // Pixels that src does not reach become fully transparent.
      uint32_t a = (x < src.w_ && y < src.h_) ? s[size_t(y) * src.stride_ + x] >> 24 : 0;
      // The stored colour is scaled by the old alpha, so it is made straight before the new alpha
      // is applied. A pixel that was already fully transparent has no colour left to recover.
      uint32_t straight = unpremultiply(p);
      p = premultiply((a << 24) | (straight & 0xFFFFFF));
    }
  }
  markDirty();
}

void Bitmap::fillPath(const Path& p, const Fill& f, const Affine& m) {
  if (!surf_ || p.empty()) return;
  cairo_t* cr = cairo_create(surf_);
  cairo_set_antialias(cr, CAIRO_ANTIALIAS_GOOD);
  // Overlapping subpaths wound the same way merge, while one wound the opposite way cuts a hole.
  cairo_set_fill_rule(cr, CAIRO_FILL_RULE_WINDING);
  setMatrix(cr, m);
  tracePath(cr, p);
  // Cairo ties a pattern to the matrix in force when it becomes the source, so setting the source
  // after setMatrix places gradient points in the path's own coordinates.
  setSource(cr, f);
  cairo_fill(cr);
  cairo_destroy(cr);
}

void Bitmap::strokePath(const Path& p, const Stroke& s, const Affine& m) {
  if (!surf_ || p.empty() || s.width <= 0) return;
  cairo_t* cr = cairo_create(surf_);
  cairo_set_antialias(cr, CAIRO_ANTIALIAS_GOOD);
  setMatrix(cr, m);
  tracePath(cr, p);
  // Cairo measures the width under the matrix in force at the stroke, so m scales the line too:
  // width 2 under a scale of 3 gives 6 pixels.
  cairo_set_line_width(cr, s.width);
  cairo_set_line_join(cr, s.join == LineJoin::Miter   ? CAIRO_LINE_JOIN_MITER
                          : s.join == LineJoin::Bevel ? CAIRO_LINE_JOIN_BEVEL
                                                      : CAIRO_LINE_JOIN_ROUND);
  cairo_set_miter_limit(cr, s.miterLimit);
  cairo_set_line_cap(cr, s.cap == LineCap::Butt     ? CAIRO_LINE_CAP_BUTT
                         : s.cap == LineCap::Square ? CAIRO_LINE_CAP_SQUARE
                                                    : CAIRO_LINE_CAP_ROUND);
  setSource(cr, Fill::solid(s.rgb, s.alpha));
  cairo_stroke(cr);
  cairo_destroy(cr);
}

void Bitmap::fillCircle(double cx, double cy, double r, uint32_t rgb, double alpha) {
  if (!surf_ || r <= 0) return;
  cairo_t* cr = cairo_create(surf_);
  cairo_set_antialias(cr, CAIRO_ANTIALIAS_GOOD);
  cairo_arc(cr, cx, cy, r, 0, 2 * M_PI);
  setSource(cr, Fill::solid(rgb, alpha));
  cairo_fill(cr);
  cairo_destroy(cr);
}

void Bitmap::fillPolygon(const std::vector<Point>& pts, uint32_t rgb, double alpha) {
  Path p;
  p.polygon(pts);
  fillPath(p, Fill::solid(rgb, alpha));
}

void Bitmap::draw(const Bitmap& src, const Affine& m, bool smoothing, double alpha) {
  if (!surf_ || src.empty() || alpha <= 0) return;
  cairo_t* cr = cairo_create(surf_);
  setMatrix(cr, m);
  cairo_set_source_surface(cr, src.surf_, 0, 0);
  // The filter belongs to the pattern that cairo_set_source_surface has just created, so it has to
  // be set after that call.
  cairo_pattern_set_filter(cairo_get_source(cr), smoothing ? CAIRO_FILTER_GOOD : CAIRO_FILTER_NEAREST);
  // Only src's own area: outside it the pattern would be transparent anyway.
  cairo_rectangle(cr, 0, 0, src.w_, src.h_);
  cairo_clip(cr);
  if (alpha >= 1)
    cairo_paint(cr);
  else
    cairo_paint_with_alpha(cr, alpha);
  cairo_destroy(cr);
}

bool Bitmap::savePng(const std::string& path) const {
  if (!surf_) {
    base::logf("savePng %s: empty bitmap", path.c_str());
    return false;
  }
  cairo_surface_flush(surf_);
  // Cairo converts the premultiplied pixels to the straight alpha that PNG stores.
  cairo_status_t st = cairo_surface_write_to_png(surf_, path.c_str());
  if (st != CAIRO_STATUS_SUCCESS) {
    base::logf("savePng %s: %s", path.c_str(), cairo_status_to_string(st));
    return false;
  }
  return true;
}

}  // namespace host

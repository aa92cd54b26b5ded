#include "host/svg_asset.h"

#include <cairo.h>
#include <librsvg/rsvg.h>

#include <cmath>

#include "base/assets.h"
#include "base/log.h"

namespace host {

std::string drawingLibrariesVersion() {
  return std::string("cairo ") + cairo_version_string() + ", librsvg " + std::to_string(rsvg_major_version) + "." +
         std::to_string(rsvg_minor_version) + "." + std::to_string(rsvg_micro_version);
}

std::string assetPath(const std::string& relative) { return base::assetDir() + "/" + relative; }

namespace {

// The document's bounds in picture pixels: its size, and its viewBox origin scaled to that size
// (a picture drawn around its own origin reports where it starts). False when it has no usable size.
bool documentBounds(RsvgHandle* h, Rect& out) {
  gboolean hasW = FALSE, hasH = FALSE, hasVb = FALSE;
  RsvgLength lw, lh;
  RsvgRectangle vb{0, 0, 0, 0};
  rsvg_handle_get_intrinsic_dimensions(h, &hasW, &lw, &hasH, &lh, &hasVb, &vb);
  gdouble pw = 0, ph = 0;
  // The viewBox serves below as a fallback size and as a divisor, so zero or negative sides rule
  // it out for both.
  bool vbOk = hasVb && vb.width > 0 && vb.height > 0;
  // Pixel sizes cannot be had when, say, the width is a percentage. The viewBox then counts one
  // unit as one pixel: "0 0 64 32" gives 64 x 32.
  if (!(rsvg_handle_get_intrinsic_size_in_pixels(h, &pw, &ph) && pw > 0 && ph > 0)) {
    if (!vbOk) return false;
    pw = vb.width, ph = vb.height;
  }
  if (!std::isfinite(pw) || !std::isfinite(ph) || pw > 100000 || ph > 100000) return false;
  out = {0, 0, pw, ph};
  if (vbOk) {
    // With viewBox "-50 -50 100 100" shown at 200 x 200, x is -50 * 200 / 100 = -100, so the
    // bounds run from -100 to 100.
    out.x = vb.x * pw / vb.width;
    out.y = vb.y * ph / vb.height;
    if (!std::isfinite(out.x) || !std::isfinite(out.y)) out.x = out.y = 0;
  }
  return true;
}

}  // namespace

Picture Picture::fromFile(const std::string& path, double standInW, double standInH) {
  Picture p;
  p.label_ = path;
  p.bounds_ = {0, 0, standInW, standInH};
  GError* err = nullptr;
  RsvgHandle* h = rsvg_handle_new_from_file(path.c_str(), &err);
  if (!h) {
    base::logf("picture %s: %s; drawing a stand-in of %g x %g", path.c_str(), err ? err->message : "cannot open", standInW,
         standInH);
    if (err) g_error_free(err);
    return p;
  }
  Rect b;
  if (!documentBounds(h, b)) {
    base::logf("picture %s: no usable size; drawing a stand-in of %g x %g", path.c_str(), standInW, standInH);
    g_object_unref(h);
    return p;
  }
  // From here the picture owns the reference; the failure path above has to release it itself.
  p.handle_ = h;
  p.bounds_ = b;
  return p;
}

Picture Picture::load(const std::string& name, double standInW, double standInH) {
  return fromFile(assetPath("art/" + name + ".svg"), standInW, standInH);
}

Picture Picture::fromSvg(const std::string& svg, const std::string& label, double standInW, double standInH) {
  Picture p;
  p.label_ = label;
  p.bounds_ = {0, 0, standInW, standInH};
  GError* err = nullptr;
  RsvgHandle* h = rsvg_handle_new_from_data(reinterpret_cast<const guint8*>(svg.data()), svg.size(), &err);
  if (!h) {
    base::logf("picture %s: %s; drawing a stand-in", label.c_str(), err ? err->message : "cannot parse");
    if (err) g_error_free(err);
    return p;
  }
  Rect b;
  if (!documentBounds(h, b)) {
    base::logf("picture %s: no usable size; drawing a stand-in", label.c_str());
    g_object_unref(h);
    return p;
  }
  p.handle_ = h;
  p.bounds_ = b;
  return p;
}

Picture::Picture(Picture&& o) noexcept : handle_(o.handle_), bounds_(o.bounds_), label_(std::move(o.label_)) {
  o.handle_ = nullptr;
}

Picture& Picture::operator=(Picture&& o) noexcept {
  // Assigning a picture to itself would otherwise release its handle and then clear it.
  if (this != &o) {
    if (handle_) g_object_unref(static_cast<RsvgHandle*>(handle_));
    handle_ = o.handle_;
    bounds_ = o.bounds_;
    label_ = std::move(o.label_);
    o.handle_ = nullptr;
  }
  return *this;
}

Picture::~Picture() {
  if (handle_) g_object_unref(static_cast<RsvgHandle*>(handle_));
}

void Picture::draw(Bitmap& bm, const Affine& m) const {
  if (bm.empty()) return;
  cairo_t* cr = cairo_create(bm.surface());
  cairo_matrix_t cm;
  cairo_matrix_init(&cm, m.a, m.b, m.c, m.d, m.tx, m.ty);
  cairo_set_matrix(cr, &cm);
  cairo_set_antialias(cr, CAIRO_ANTIALIAS_GOOD);
  if (handle_) {
    // The viewport equals the bounds, so the document's viewBox origin lands on the same
    // coordinates that bounds() reports, and m alone decides where that falls on the bitmap.
    RsvgRectangle vp{bounds_.x, bounds_.y, bounds_.w, bounds_.h};
    GError* err = nullptr;
    if (!rsvg_handle_render_document(static_cast<RsvgHandle*>(handle_), cr, &vp, &err)) {
      base::logf("picture %s: render failed: %s", label_.c_str(), err ? err->message : "?");
      if (err) g_error_free(err);
    }
  } else {
    // Stand-in: a grey rounded panel with a light frame and a cross, plainly a placeholder.
    double w = bounds_.w, h = bounds_.h, r = std::min(w, h) * 0.12;
    cairo_rectangle(cr, 0, 0, w, h);  // stays inside its own bounds, like a picture would
    cairo_clip(cr);
    cairo_new_sub_path(cr);
    // cairo_arc draws a line from the current point to its own start, so the four corners also
    // produce the straight edges.
    cairo_arc(cr, w - r, r, r, -M_PI / 2, 0);
    cairo_arc(cr, w - r, h - r, r, 0, M_PI / 2);
    cairo_arc(cr, r, h - r, r, M_PI / 2, M_PI);
    cairo_arc(cr, r, r, r, M_PI, 1.5 * M_PI);
    cairo_close_path(cr);
    cairo_set_source_rgba(cr, 0.45, 0.45, 0.5, 0.85);
    cairo_fill_preserve(cr);
    // Three percent of the shorter side, but at least 1 picture unit: 100 x 50 gives 1.5, 20 x 20
    // gives 1 instead of 0.6.
    cairo_set_line_width(cr, std::max(1.0, std::min(w, h) * 0.03));
    cairo_set_source_rgba(cr, 0.85, 0.85, 0.9, 1);
    cairo_stroke(cr);
    cairo_move_to(cr, r, r);
    cairo_line_to(cr, w - r, h - r);
    cairo_move_to(cr, w - r, r);
    cairo_line_to(cr, r, h - r);
    cairo_stroke(cr);
  }
  cairo_destroy(cr);
  bm.markDirty();
}

}  // namespace host

#pragma once
// 32-bit ARGB bitmaps for the art pipeline: every picture of the game is drawn into one of these
// once, at start-up, and then copied into a texture sheet.
//
// Underneath is a cairo image surface, which holds premultiplied colour. Everything this API takes
// or returns (fills, getPixel32/setPixel32, colour transforms) speaks straight colour plus alpha,
// 0xAARRGGBB, the way the art recipes are written; the conversion happens here and nowhere else.
// words() gives the raw premultiplied pixels for bulk loops and for textures.
//
// Sections: geometry (Point, Rect, Affine) · paths and fills · Bitmap · pixel conversion helpers.
#include <cstdint>
#include <string>
#include <vector>

typedef struct _cairo_surface cairo_surface_t;  // cairo.h stays in the .cpp files

namespace host {

// ---------------------------------------------------------------- geometry

struct Point {
  double x = 0, y = 0;
};

struct Rect {
  double x = 0, y = 0, w = 0, h = 0;
};

// 2D affine transform, the convention of gpu::Matrix: x' = a*x + c*y + tx, y' = b*x + d*y + ty.
struct Affine {
  double a = 1, b = 0, c = 0, d = 1, tx = 0, ty = 0;

  static Affine translation(double x, double y) { return {1, 0, 0, 1, x, y}; }
  static Affine scaling(double sx, double sy) { return {sx, 0, 0, sy, 0, 0}; }
  static Affine scaling(double s) { return scaling(s, s); }
  static Affine rotation(double radians);
  // This transform first, then `next` (like appending a step in a drawing recipe).
  Affine then(const Affine& next) const;
  Point apply(Point p) const { return {a * p.x + c * p.y + tx, b * p.x + d * p.y + ty}; }
};

// ---------------------------------------------------------------- paths and fills

// An outline made of lines and curves; drawn by Bitmap::fillPath / strokePath.
class Path {
 public:
  struct Op {
    enum Kind { Move, Line, Quad, Cubic, Close } kind;
    double v[6];
  };
  Path& moveTo(double x, double y);
  Path& lineTo(double x, double y);
  Path& curveTo(double cx, double cy, double x, double y);  // quadratic Bézier through control (cx, cy)
  Path& cubicTo(double c1x, double c1y, double c2x, double c2y, double x, double y);
  Path& close();
  Path& circle(double cx, double cy, double r);
  Path& rect(double x, double y, double w, double h);
  Path& polygon(const std::vector<Point>& pts);  // closed
  bool empty() const { return ops_.empty(); }
  const std::vector<Op>& ops() const { return ops_; }

 private:
  std::vector<Op> ops_;
};

// ratio 0..255 along the gradient, colour 0xRRGGBB, alpha 0..1
struct GradientStop {
  double ratio = 0;
  uint32_t rgb = 0;
  double alpha = 1;
};

// One colour, or a linear gradient whose ratio 0 lies at (x0, y0) and ratio 255 at (x1, y1), in the
// coordinates of the path it fills (before the drawing transform). Beyond the ends the end colours hold.
struct Fill {
  uint32_t rgb = 0;
  double alpha = 1;
  std::vector<GradientStop> stops;  // empty: solid
  double x0 = 0, y0 = 0, x1 = 0, y1 = 0;

  static Fill solid(uint32_t rgb, double alpha = 1) {
    Fill f;
    f.rgb = rgb;
    f.alpha = alpha;
    return f;
  }
  static Fill linear(double x0, double y0, double x1, double y1, std::vector<GradientStop> stops) {
    Fill f;
    f.stops = std::move(stops);
    f.x0 = x0, f.y0 = y0, f.x1 = x1, f.y1 = y1;
    return f;
  }
  // Top to bottom over a box that starts at y = top and is `height` tall.
  static Fill vertical(double top, double height, std::vector<GradientStop> stops) {
    return linear(0, top, 0, top + height, std::move(stops));
  }
};

enum class LineJoin { Miter, Round, Bevel };
enum class LineCap { Butt, Round, Square };

struct Stroke {
  double width = 1;
  uint32_t rgb = 0;
  double alpha = 1;
  LineJoin join = LineJoin::Round;
  double miterLimit = 3;
  LineCap cap = LineCap::Round;
};

// ---------------------------------------------------------------- Bitmap

class Bitmap {
 public:
  Bitmap() = default;  // no pixels
  // w × h pixels, all set to `argb` (straight 0xAARRGGBB; 0 = transparent black). Sizes below 1
  // or absurdly large give an empty bitmap and a log line.
  Bitmap(int w, int h, uint32_t argb = 0);
  ~Bitmap();
  Bitmap(Bitmap&& o) noexcept;
  Bitmap& operator=(Bitmap&& o) noexcept;
  Bitmap(const Bitmap&) = delete;
  Bitmap& operator=(const Bitmap&) = delete;
  Bitmap clone() const;

  int width() const { return w_; }
  int height() const { return h_; }
  bool empty() const { return surf_ == nullptr; }
  // Releases the pixels; the bitmap becomes empty.
  void dispose();

  // --- per-pixel access, straight colour
  uint32_t getPixel32(int x, int y) const;       // 0 outside the bitmap
  void setPixel32(int x, int y, uint32_t argb);  // ignored outside
  // Raw premultiplied words, row after row, strideWords() apart. Call markDirty() after writing.
  uint32_t* words();
  const uint32_t* words() const;
  int strideWords() const { return stride_; }
  void markDirty();
  // The pixels as one premultiplied vector of exactly width × height words (texture upload).
  std::vector<uint32_t> premultipliedPixels() const;
  // A bitmap of w × h premultiplied words, row after row (the inverse of premultipliedPixels).
  static Bitmap fromPremultiplied(int w, int h, const uint32_t* words);

  // --- whole-area operations (replace pixels, no blending)
  void fill(uint32_t argb);
  void fillRect(int x, int y, int w, int h, uint32_t argb);
  // Copies src's pixels to (dx, dy), replacing what is there; clipped to both bitmaps.
  void copyPixels(const Bitmap& src, int dx, int dy);
  // Keeps this bitmap's colours and takes its coverage from src's alpha (same place, clipped).
  void copyAlphaFrom(const Bitmap& src);

  // --- drawing, anti-aliased, source-over
  void fillPath(const Path& p, const Fill& f, const Affine& m = {});
  void strokePath(const Path& p, const Stroke& s, const Affine& m = {});
  void fillCircle(double cx, double cy, double r, uint32_t rgb, double alpha = 1);
  void fillPolygon(const std::vector<Point>& pts, uint32_t rgb, double alpha = 1);
  // Draws src through m; smoothing picks filtered sampling over nearest pixels.
  void draw(const Bitmap& src, const Affine& m = {}, bool smoothing = true, double alpha = 1);

  // Writes a PNG (straight colour). False, with a log line, when it cannot.
  bool savePng(const std::string& path) const;

  // For host drawing code (fonts, SVG): the cairo surface underneath; null when empty.
  cairo_surface_t* surface() const { return surf_; }

 private:
  cairo_surface_t* surf_ = nullptr;
  int w_ = 0, h_ = 0, stride_ = 0;
};

// ---------------------------------------------------------------- pixel conversion helpers

// Straight 0xAARRGGBB → premultiplied word.
inline uint32_t premultiply(uint32_t argb) {
  uint32_t a = argb >> 24;
  if (a == 255) return argb;
  if (a == 0) return 0;
  uint32_t r = ((argb >> 16) & 255) * a + 127, g = ((argb >> 8) & 255) * a + 127, b = (argb & 255) * a + 127;
  return (a << 24) | ((r / 255) << 16) | ((g / 255) << 8) | (b / 255);
}

// Premultiplied word → straight 0xAARRGGBB.
inline uint32_t unpremultiply(uint32_t p) {
  uint32_t a = p >> 24;
  if (a == 255) return p;
  if (a == 0) return 0;
  uint32_t h = a / 2;
  uint32_t r = (((p >> 16) & 255) * 255 + h) / a, g = (((p >> 8) & 255) * 255 + h) / a, b = ((p & 255) * 255 + h) / a;
  if (r > 255) r = 255;
  if (g > 255) g = 255;
  if (b > 255) b = 255;
  return (a << 24) | (r << 16) | (g << 8) | b;
}

// Premultiplied word with its colour replaced by (r, g, b) (0..255 each), its alpha kept.
inline uint32_t withColorKeepAlpha(uint32_t p, uint32_t r, uint32_t g, uint32_t b) {
  return premultiply((p & 0xFF000000u) | (r << 16) | (g << 8) | b);
}

}  // namespace host

#pragma once
// Angles and short lengths of the renderer from the 256 × 256 lookup tables (at2lt, dist16t).
// A small vector is scaled up so that its components land in -128..127 and read from the table;
// the finest scale that holds it is tried first. Anything larger falls back to the exact function.
#include <cmath>
#include <vector>

namespace wrendal {

namespace lookup_detail {

struct Range {
  double limit, scale;
};

inline bool tableAngle(const std::vector<double>& at2lt, double dx, double dy, const Range& r, double& out) {
  // written so that NaN fails too
  if (!(dx >= -r.limit && dx < r.limit && dy >= -r.limit && dy < r.limit)) return false;
  int row = int(dy * r.scale + 128), col = int(dx * r.scale + 128);
  if (row < 0 || row > 255 || col < 0 || col > 255) return false;
  out = at2lt[size_t(row * 256 + col)];
  return true;
}

}  // namespace lookup_detail

// Direction of a body segment piece.
inline double segmentAngle(const std::vector<double>& at2lt, double dx, double dy) {
  using lookup_detail::tableAngle;
  double a;
  if (at2lt.size() == 65536 && (tableAngle(at2lt, dx, dy, {15, 8}, a) || tableAngle(at2lt, dx, dy, {127, 1}, a)))
    return a;
  return std::atan2(dy, dx);
}

// Direction of an antenna link: its pieces are short, so finer scales come first.
inline double antennaAngle(const std::vector<double>& at2lt, double dx, double dy) {
  using lookup_detail::tableAngle;
  double a;
  if (at2lt.size() == 65536 && (tableAngle(at2lt, dx, dy, {4, 32}, a) || tableAngle(at2lt, dx, dy, {8, 16}, a) ||
                                tableAngle(at2lt, dx, dy, {16, 8}, a) || tableAngle(at2lt, dx, dy, {127, 1}, a)))
    return a;
  return std::atan2(dy, dx);
}

// Length of a vector: from the table in sixteenths while both components are below 15.
inline double shortLength(const std::vector<double>& dist16t, double dx, double dy) {
  dx = std::fabs(dx);
  dy = std::fabs(dy);
  if (dx < 15 && dy < 15 && dist16t.size() == 65536) return dist16t[size_t(int(dy * 16) * 256 + int(dx * 16))];
  return std::sqrt(dx * dx + dy * dy);
}

}  // namespace wrendal

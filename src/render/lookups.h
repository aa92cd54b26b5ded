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

// The table entry of a vector at one scale; -1 when it does not fit.
inline int tableCell(double dx, double dy, const Range& r) {
  // written so that NaN fails too
  if (!(dx >= -r.limit && dx < r.limit && dy >= -r.limit && dy < r.limit)) return -1;
  int row = int(dy * r.scale + 128), col = int(dx * r.scale + 128);
  if (row < 0 || row > 255 || col < 0 || col > 255) return -1;
  return row * 256 + col;
}

inline bool tableAngle(const std::vector<double>& at2lt, double dx, double dy, const Range& r, double& out) {
  const int cell = tableCell(dx, dy, r);
  if (cell < 0) return false;
  out = at2lt[size_t(cell)];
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

// The table entry of an antenna link's direction: its pieces are short, so finer scales come
// first. -1 when no scale holds it.
inline int antennaCell(double dx, double dy) {
  using lookup_detail::tableCell;
  int cell = tableCell(dx, dy, {4, 32});
  if (cell < 0) cell = tableCell(dx, dy, {8, 16});
  if (cell < 0) cell = tableCell(dx, dy, {16, 8});
  if (cell < 0) cell = tableCell(dx, dy, {127, 1});
  return cell;
}

// Direction of an antenna link.
inline double antennaAngle(const std::vector<double>& at2lt, double dx, double dy) {
  if (at2lt.size() == 65536) {
    const int cell = antennaCell(dx, dy);
    if (cell >= 0) return at2lt[size_t(cell)];
  }
  return std::atan2(dy, dx);
}

// Length of a vector: the table's value in sixteenths while both components are below 15. The
// entry is worked out instead of read: a square root costs less than the cache miss of a 512 KB
// table in the body loop, and gives the same bits (scaling by 1/16 and 1/256 is exact).
inline double shortLength(double dx, double dy) {
  dx = std::fabs(dx);
  dy = std::fabs(dy);
  if (dx < 15 && dy < 15) {
    const double col = int(dx * 16) + 0.5, row = int(dy * 16) + 0.5;
    return std::sqrt(col * col + row * row) / 16;
  }
  return std::sqrt(dx * dx + dy * dy);
}

}  // namespace wrendal

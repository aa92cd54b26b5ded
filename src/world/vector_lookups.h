#pragma once
// Angles of small vectors from the 256 × 256 atan2 table (at2lt). A small vector is scaled up so
// that its components land in -128..127 and read from the table; the finest scale that holds it is
// tried first. Anything larger falls back to the exact function. The antenna's physics (World)
// and its drawing (the world renderer) read the same angles.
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

}  // namespace wrendal

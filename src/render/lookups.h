#pragma once
// Angles and short lengths of the renderer from the 256 × 256 lookup tables (at2lt, dist16t), on
// top of the antenna's angles (world/vector_lookups.h).
#include <cmath>
#include <vector>

#include "world/vector_lookups.h"

namespace wrendal {

// Direction of a body segment piece.
inline double segmentAngle(const std::vector<double>& at2lt, double dx, double dy) {
  using lookup_detail::tableAngle;
  double a;
  if (at2lt.size() == 65536 && (tableAngle(at2lt, dx, dy, {15, 8}, a) || tableAngle(at2lt, dx, dy, {127, 1}, a)))
    return a;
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

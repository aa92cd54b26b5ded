#pragma once
// The body tightening that follows every new head point: each point older than the three newest
// is pulled towards its already-moved neighbour on the head side, so a snake that curls keeps a
// smooth, slightly shortened outline. Works on any list of pointers to records with xx and yy.
#include <cstddef>

namespace rules {

// pts: oldest first; cst: the pull strength. onMove(point, dx, dy) is told each point's move
// as old position minus new one.
template <class PointList, class OnMove>
void tightenBody(PointList& pts, double cst, OnMove&& onMove) {
  long i = long(pts.size()) - 3;
  if (i < 1) return;
  auto* ref = &*pts[size_t(i)];
  int n = 0;
  for (long j = i - 1; j >= 0; --j) {
    ++n;
    double f = n <= 4 ? cst * n / 4 : cst;
    auto& p = *pts[size_t(j)];
    double ox = p.xx, oy = p.yy;
    p.xx += (ref->xx - p.xx) * f;
    p.yy += (ref->yy - p.yy) * f;
    onMove(p, ox - p.xx, oy - p.yy);
    ref = &p;
  }
}

}  // namespace rules

#pragma once
// Body points are kept differently by the two sides: the client holds owned records that carry
// their own smoothing and may be dying at the tail, the server bare positions whose tail point
// goes at once. These read either kind, so that every rule walks a body the same way: from the
// newest point towards the tail, stopping before the first dying one.
#include <cstddef>
#include <type_traits>

namespace rules {

// The point record behind an element of a body list: the element itself, or what it points to.
template <class P>
const auto& pointOf(const P& p) {
  if constexpr (requires { p->xx; })
    return *p;
  else
    return p;
}

// Points without a dying state never die: their storage drops the tail point at once.
template <class R>
bool isDying(const R& r) {
  if constexpr (requires { r.dying; })
    return r.dying;
  else
    return false;
}

// Visits the live points newest first; visit(point) returns true to stop the walk. Returns
// whether it was stopped.
template <class Points, class Visit>
bool walkLivePoints(const Points& pts, Visit&& visit) {
  for (size_t j = pts.size(); j-- > 0;) {
    const auto& p = pointOf(pts[j]);
    if (isDying(p)) break;
    if (visit(p)) return true;
  }
  return false;
}

// The oldest point that is not dying, or null.
template <class Points>
auto oldestLivePoint(const Points& pts) -> const std::remove_cvref_t<decltype(pointOf(pts[0]))>* {
  for (size_t j = 0; j < pts.size(); ++j) {
    const auto& p = pointOf(pts[j]);
    if (!isDying(p)) return &p;
  }
  return nullptr;
}

// The box around a head and its live points.
struct BodyBox {
  double x1 = 0, y1 = 0, x2 = 0, y2 = 0;

  // Whether (x, y) lies more than margin outside the box on some axis.
  bool farFrom(double x, double y, double margin) const {
    return x < x1 - margin || x > x2 + margin || y < y1 - margin || y > y2 + margin;
  }
};

template <class S>
BodyBox measureBody(const S& s) {
  BodyBox b{s.xx, s.yy, s.xx, s.yy};
  walkLivePoints(s.pts, [&](const auto& p) {
    if (p.xx < b.x1) b.x1 = p.xx;
    if (p.xx > b.x2) b.x2 = p.xx;
    if (p.yy < b.y1) b.y1 = p.yy;
    if (p.yy > b.y2) b.y2 = p.yy;
    return false;
  });
  return b;
}

}  // namespace rules

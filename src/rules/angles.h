#pragma once
// Heading arithmetic shared by every turning thing.
#include <cmath>

#include "rules/constants.h"

namespace rules {

// A heading brought into [0, 2π).
inline double normAngle(double a) {
  if (a < 0 || a >= pi2) {
    a = std::fmod(a, pi2);
    if (a < 0) a += pi2;
  }
  return a;
}

// A difference of two headings brought into (−π, π].
inline double normDiff(double d) {
  d = std::fmod(d, pi2);
  if (d < 0) d += pi2;
  if (d > pi1) d -= pi2;
  return d;
}

// Index into the 65536-entry angle tables. Garbage (NaN, huge) maps to 0 instead of an
// undefined conversion.
inline int angleIndex(double a) {
  double v = a * pm2;
  if (!(std::fabs(v) < 2147483647.0)) return 0;
  return int(v) & 65535;
}

// One frame of turning by at most m towards wang in the direction dir (1 decreasing, 2
// increasing, 0 none). A turn that passes the wanted heading stops on it and clears dir.
inline void turnTowards(int& dir, double& ang, double wang, double m) {
  if (dir == 1) {
    ang = normAngle(ang - m);
    if (normDiff(wang - ang) > 0) {
      ang = wang;
      dir = 0;
    }
  } else if (dir == 2) {
    ang = normAngle(ang + m);
    if (normDiff(wang - ang) < 0) {
      ang = wang;
      dir = 0;
    }
  } else {
    ang = wang;
  }
}

// Which way to turn to reach a from ang: sets dir and wang unless a is already the heading.
// Returns false when nothing changed.
inline bool steerTowards(double a, double ang, int& dir, double& wang) {
  a = normAngle(a);
  double v = normDiff(a - ang);
  if (v == 0) return false;
  dir = v < 0 ? 1 : 2;
  wang = a;
  return true;
}

}  // namespace rules

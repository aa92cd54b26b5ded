#pragma once
// Easing rings: a jump of a true value is spread over the following ticks so that what is shown
// glides from the old value to the new one along a fixed curve.
#include <array>
#include <cstddef>

namespace wrendal {

// Adds a correction of size d (the true value has just jumped by d) at read position p.
template <size_t N>
void addEasing(std::array<double, N>& ring, int p, const std::array<double, N>& t, double d) {
  size_t pos = size_t(p) % N;
  for (size_t j = 0; j < N; ++j) {
    ring[pos] -= d * t[j];
    if (++pos == N) pos = 0;
  }
}

// Drains a ring by vfrb ticks; g is the ticks-left counter (−1 idle), c the current offset.
// Several rings that share one read position drain together through drainEasing2/3.
template <size_t N>
void drainEasing(std::array<double, N>& ring, int& p, int& g, double& c, int vfrb) {
  if (g > 0) {
    int k = vfrb < g ? vfrb : g;
    g -= k;
    for (int r = 0; r < k; ++r) {
      if (r == k - 1) c = ring[size_t(p)];
      ring[size_t(p)] = 0;
      if (++p == int(N)) p = 0;
    }
  } else if (g == 0) {
    g = -1;
    c = 0;
  }
}

template <size_t N>
void drainEasing2(std::array<double, N>& a, std::array<double, N>& b, int& p, int& g, double& ca, double& cb,
                  int vfrb) {
  if (g > 0) {
    int k = vfrb < g ? vfrb : g;
    g -= k;
    for (int r = 0; r < k; ++r) {
      if (r == k - 1) {
        ca = a[size_t(p)];
        cb = b[size_t(p)];
      }
      a[size_t(p)] = 0;
      b[size_t(p)] = 0;
      if (++p == int(N)) p = 0;
    }
  } else if (g == 0) {
    g = -1;
    ca = cb = 0;
  }
}

template <size_t N>
void drainEasing3(std::array<double, N>& a, std::array<double, N>& b, std::array<double, N>& e, int& p, int& g,
                  double& ca, double& cb, double& ce, int vfrb) {
  if (g > 0) {
    int k = vfrb < g ? vfrb : g;
    g -= k;
    for (int r = 0; r < k; ++r) {
      if (r == k - 1) {
        ca = a[size_t(p)];
        cb = b[size_t(p)];
        ce = e[size_t(p)];
      }
      a[size_t(p)] = 0;
      b[size_t(p)] = 0;
      e[size_t(p)] = 0;
      if (++p == int(N)) p = 0;
    }
  } else if (g == 0) {
    g = -1;
    ca = cb = ce = 0;
  }
}

}  // namespace wrendal

// Lookup tables built once when the world is made, and the growth curve.
#include <cmath>

#include "rules/angles.h"
#include "rules/growth.h"
#include "world/world.h"

namespace wrendal {

namespace {

// Raised-cosine fall from 1 (entry 0) to 0 (last entry).
template <size_t N>
void fillFall(std::array<double, N>& t) {
  for (size_t i = 0; i < N; ++i) t[i] = 0.5 * (1 - std::cos(rules::pi1 * double(N - 1 - i) / double(N - 1)));
}

}  // namespace

void World::fillAngleTables() {
  const size_t n = rules::angle_table_size;
  angx.resize(n);
  angy.resize(n);
  angx4.resize(n);
  angy4.resize(n);
  angx6.resize(n);
  angy6.resize(n);
  for (size_t i = 0; i < n; ++i) {
    double c = std::cos(double(i) * plm), s = std::sin(double(i) * plm);
    angx[i] = c;
    angy[i] = s;
    angx4[i] = 4 * c;
    angy4[i] = 4 * s;
    angx6[i] = 6 * c;
    angy6[i] = 6 * s;
  }
}

void World::buildEasingTables() {
  fillFall(lfas);
  fillFall(rfas);
  fillFall(afas);
  fillFall(hfas);
  for (size_t i = 0; i < vfas.size(); ++i) {
    // halfway between the raised-cosine fall and that curve applied once more: the camera
    // starts gliding a little more gently than the bodies do
    double d = 0.5 * (1 - std::cos(pi1 * double(vfc - 1 - int(i)) / double(vfc - 1)));
    vfas[i] = d + (0.5 * (1 - std::cos(pi1 * d)) - d) * 0.5;
  }
  etm_mults.resize(80);
  for (size_t i = 0; i < etm_mults.size(); ++i) etm_mults[i] = std::pow(0.993, double(i));
}

void World::buildVectorTables() {
  at2lt.resize(65536);
  dist16t.resize(65536);
  for (int y = 0; y < 256; ++y) {
    for (int x = 0; x < 256; ++x) {
      at2lt[size_t(y * 256 + x)] = std::atan2(double(y - 128), double(x - 128));
      dist16t[size_t(y * 256 + x)] = std::sqrt(((x + 0.5) * (x + 0.5) + (y + 0.5) * (y + 0.5)) / 256);
    }
  }
}

void World::setGrowthSteps(int n) {
  if (double(n) == mscps) return;
  mscps = n;
  rules::buildGrowthCurve(n, fmlts, fpsls);
}

int World::lengthScore(int parts, double fullness) const {
  return rules::lengthScore(fmlts, fpsls, parts, fullness);
}

}  // namespace wrendal

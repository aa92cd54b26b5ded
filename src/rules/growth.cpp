/*
 * Fills the two growth tables and reads them back as a displayed length or a growth factor;
 * lengthScore needs both from the same build, since it reads them at one index.
 */
#include "rules/growth.h"

#include <algorithm>
#include <cmath>

namespace rules {

void buildGrowthCurve(int n, std::vector<double>& fmlts, std::vector<double>& fpsls) {
  fmlts.clear();
  fpsls.clear();
  if (n < 1) return;
  fmlts.resize(size_t(n) + 2049);
  fpsls.resize(size_t(n) + 2049);
  for (int k = 0; k < n; ++k) fmlts[k] = std::pow(1.0 - double(k) / n, 2.25);
  // The formula gives 0 at k = n, and lengthScore divides by this entry, so the last positive
  // factor is repeated.
  fmlts[n] = fmlts[n - 1];
  fpsls[0] = 0;
  for (int k = 1; k <= n; ++k) fpsls[k] = fpsls[k - 1] + 1.0 / fmlts[k - 1];
  for (size_t k = size_t(n) + 1; k < fmlts.size(); ++k) {
    fmlts[k] = fmlts[n];
    fpsls[k] = fpsls[n];
  }
}

int lengthScore(const std::vector<double>& fmlts, const std::vector<double>& fpsls, int sct, double fam) {
  if (fmlts.empty() || fpsls.size() != fmlts.size()) return 0;
  int k = std::clamp(sct, 0, int(fmlts.size()) - 1);
  double v = (fpsls[k] + fam / fmlts[k] - 1) * 15 - 5;
  // Negated so that NaN also gives 0 instead of reaching the cast.
  if (!(std::fabs(v) < 2147483647.0)) return 0;
  return int(v);
}

double growthFactor(const std::vector<double>& fmlts, int mscps, int sct, double fam) {
  if (fmlts.empty() || mscps < 1) return 0;
  double v = sct + fam;
  int k = (v >= 0 && v < 2147483647.0) ? int(v) : 0;
  k = std::min(k, mscps - 1);
  return fmlts[size_t(k)];
}

}  // namespace rules

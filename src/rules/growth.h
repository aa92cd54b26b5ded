#pragma once
// The growth curve: how much one unit of food grows a snake of k parts, and the food needed to
// reach k parts; and the length score shown to players.
#include <vector>

namespace rules {

// Rebuilds fmlts and fpsls for n growth steps (n + 2049 entries each). n below 1 leaves both
// tables empty.
void buildGrowthCurve(int n, std::vector<double>& fmlts, std::vector<double>& fpsls);

// The number shown as a snake's length. sct is clamped to the tables, so a huge or negative
// part count from outside can never read past them; 0 while the tables are empty.
int lengthScore(const std::vector<double>& fmlts, const std::vector<double>& fpsls, int sct, double fam);

// The growth factor for a snake of sct parts and fullness fam: fmlts[min(int(sct + fam), n − 1)].
double growthFactor(const std::vector<double>& fmlts, int mscps, int sct, double fam);

}  // namespace rules

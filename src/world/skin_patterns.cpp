// Skin colour patterns and the fields a skin gives a snake.
#include <algorithm>
#include <cmath>

#include "world/world.h"

namespace wrendal {

namespace {

// A colour pattern written as runs: {colour, count}, ...
std::vector<int> runs(std::initializer_list<std::pair<int, int>> rs) {
  std::vector<int> v;
  // Each run appends n copies of c, so {{9, 7}, {7, 7}} becomes seven 9s followed by seven 7s.
  for (auto [c, n] : rs) v.insert(v.end(), size_t(n), c);
  return v;
}

// Lightens a channel to 64 + 0.75 * c, rounded to nearest: 0 gives 64 and 200 gives 214. The clamp
// keeps the result within 8 bits, so setSkin can pack three of them without overlap.
int arrowChannel(int c) { return std::clamp(int(std::floor(64 + 0.75 * c + 0.5)), 0, 255); }

}  // namespace

void World::buildSkinPatterns() {
  auto& t = rbcs_pre;
  t.assign(256, {});
  // Numbers without a row of their own below keep this single colour, so no entry is ever empty;
  // 50 gets colour 5.
  for (int s = 0; s < 256; ++s) t[size_t(s)] = {s % 9};
  // colour sequences from the head; {c, n} is n discs of colour c
  t[9] = runs({{7, 1}, {9, 1}, {7, 1}, {9, 1}, {7, 1}, {9, 1}, {7, 1}, {9, 1}, {7, 1}, {9, 1}, {7, 1}, {10, 9}});
  t[10] = runs({{9, 5}, {1, 5}, {7, 5}});
  t[11] = runs({{11, 5}, {7, 5}, {12, 5}});
  t[12] = runs({{7, 5}, {9, 5}, {13, 5}});
  t[13] = runs({{14, 5}, {9, 5}, {7, 5}});
  t[14] = runs({{9, 7}, {7, 7}});
  t[15] = {0, 1, 2, 3, 4, 5, 6, 7, 8};
  t[16] = runs({{15, 7}, {4, 7}});
  t[17] = runs({{9, 7}, {16, 7}});
  t[18] = runs({{7, 7}, {9, 7}});
  t[19] = {9};
  t[20] = runs({{3, 5}, {0, 5}});
  t[21] = runs({{3, 7}, {18, 6}, {20, 1}, {19, 1}, {20, 1}, {19, 1}, {20, 1}, {19, 1}, {20, 1}, {18, 6}});
  t[22] = runs({{5, 7}, {9, 7}, {13, 7}});
  t[23] = runs({{16, 7}, {18, 7}, {7, 7}});
  t[24] = runs({{23, 9}, {18, 9}});
  t[25] = runs({{21, 12}, {22, 9}});
  t[26] = {24};
  t[27] = {25};
  t[28] = runs({{18, 7}, {25, 7}, {7, 7}});
  t[29] = runs({{11, 2}, {4, 1}, {11, 4}, {4, 1}, {11, 2}});
  t[30] = runs({{10, 2}, {19, 1}, {20, 1}, {10, 2}, {20, 1}, {19, 1}});
  t[31] = runs({{10, 2}});
  t[32] = runs({{20, 2}});
  t[33] = runs({{12, 1}, {11, 2}});
  t[34] = runs({{7, 2}, {9, 1}, {13, 2}, {9, 1}, {16, 2}, {9, 1}, {12, 2}, {9, 1}, {7, 2}, {9, 1}, {16, 2}, {9, 1}});
  t[35] = runs({{7, 2}, {9, 2}, {6, 2}, {9, 2}});
  t[36] = runs({{16, 2}, {9, 2}, {15, 2}, {9, 2}});
  t[37] = {22};
  t[38] = {18};
  t[39] = {23};
  t[40] = {26};
  t[41] = {27};
  t[42] = runs({{2, 8}, {3, 8}, {5, 8}, {7, 8}});
  t[43] = {28};
}

void World::setSkin(Snake& o, int skin) {
  o.rcv = skin;
  o.has_shadow = true;
  o.er = 6;
  o.ec = 0xFFFFFF;
  o.eca = 1;
  o.pr = 3.5;
  o.ppc = 0x000000;
  o.ppa = 1;
  o.ed = 6;
  o.esp = 6;
  o.pma = 2.3;
  o.easp = 0.1;
  o.antenna = true;
  // These start at the snake's position, so xx and yy must be set before this call.
  o.atx.fill(o.xx);
  o.aty.fill(o.yy);
  o.atvx.fill(0);
  o.atvy.fill(0);
  o.atc2 = 0xFF6813;
  o.abrot = true;
  o.atba = 0;
  // Shifted by one: skin 0 gives 1, which leaves 0 for numbers outside 0 to max_skin_cv.
  o.bulb = skin >= 0 && skin <= max_skin_cv ? skin + 1 : 0;
  o.bsc = 0.25;
  o.blba = 1;
  // numbers past the table (only reachable through a bad caller) take a plain colour
  if (skin >= 0 && skin < int(rbcs_pre.size()))
    o.rbcs = rbcs_pre[size_t(skin)];
  else
    o.rbcs = {((skin % 9) + 9) % 9};
  // Both branches leave at least one colour, so rbcs[0] exists. The second modulo step keeps
  // negative numbers in range: -1 gives (-1 + 9) % 9 = 8.
  o.rbl = int(o.rbcs.size());
  o.cv = o.rbcs[0];
  // The pattern's first colour picks the palette channels, so it must be a valid palette index.
  // They are packed with red highest and blue lowest.
  o.arrow_color = arrowChannel(rrs[size_t(o.cv)]) << 16 | arrowChannel(ggs[size_t(o.cv)]) << 8 |
                  arrowChannel(bbs[size_t(o.cv)]);
}

}  // namespace wrendal

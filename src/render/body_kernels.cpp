// The body kernels' level, and the portable level itself: the four-lane curve in the vectors the
// build targets, and the discs one by one. The one place that decides which level runs is here.
//
//   the level        what the processor has, what was asked for, the log line
//   the curve        the chord table, the whole pieces at the level in use
//   the discs        one by one, or eight at a time
#include "render/body_kernels.h"

#include <cmath>

#include "base/log.h"
#include "gpu/display.h"
#include "render/body_kernels_lanes.h"
#include "render/stamp.h"
#include "world/entities.h"

namespace wrendal {

// ===== the level

namespace {

bool processorHas(SimdLevel level) {
  switch (level) {
    case SimdLevel::plain:
      return true;
#ifdef WRENDAL_X86_KERNELS
    case SimdLevel::avx2:
      return __builtin_cpu_supports("avx2");
    case SimdLevel::avx512:
      return __builtin_cpu_supports("avx512f") && __builtin_cpu_supports("avx512vl") &&
             __builtin_cpu_supports("avx512dq");
#endif
    default:
      return false;
  }
}

struct Chosen {
  SimdLevel level = SimdLevel::plain;
  bool made = false;
};
Chosen chosen;

inline SimdLevel active() { return chosen.made ? chosen.level : useSimdLevel(std::nullopt); }

}  // namespace

const char* simdLevelName(SimdLevel level) {
  switch (level) {
    case SimdLevel::plain:
      return "plain";
    case SimdLevel::avx2:
      return "avx2";
    case SimdLevel::avx512:
      return "avx512";
  }
  return "?";
}

std::optional<SimdLevel> simdLevelNamed(std::string_view name) {
  for (SimdLevel l : kSimdLevels)
    if (name == simdLevelName(l)) return l;
  return std::nullopt;
}

namespace {
const bool (&levelsHere())[std::size(kSimdLevels)] {
  static const bool has[] = {processorHas(SimdLevel::plain), processorHas(SimdLevel::avx2),
                             processorHas(SimdLevel::avx512)};
  return has;
}
}  // namespace

bool simdLevelAvailable(SimdLevel level) {
  return size_t(level) < std::size(kSimdLevels) && levelsHere()[size_t(level)];
}

SimdLevel simdLevelFor(std::optional<SimdLevel> asked, const bool (&has)[std::size(kSimdLevels)]) {
  for (int l = int(asked ? *asked : SimdLevel::avx512); l > 0; --l)
    if (has[l]) return SimdLevel(l);
  return SimdLevel::plain;
}

SimdLevel simdLevel() { return active(); }

SimdLevel useSimdLevel(std::optional<SimdLevel> asked) {
  const SimdLevel level = simdLevelFor(asked, levelsHere());
  if (asked && level != *asked)
    base::logf("body kernels: %s asked for, but this processor or build lacks it; %s instead", simdLevelName(*asked),
               simdLevelName(level));
  else if (!chosen.made || chosen.level != level)
    base::logf(asked ? "body kernels: %s (asked for)" : "body kernels: %s (the best this processor has)",
               simdLevelName(level));
  chosen = {level, true};
  return level;
}

// ===== the curve

FoldedLengths::FoldedLengths() {
  for (int hi = 0; hi < kSide; ++hi)
    for (int lo = 0; lo <= hi; ++lo)
      v[hi * (hi + 1) / 2 + lo] = float(std::sqrt(((hi + 0.5) * (hi + 0.5) + (lo + 0.5) * (lo + 0.5)) / 256));
}

const FoldedLengths& foldedLengths() {
  static const FoldedLengths t;
  return t;
}

namespace kernels {
bool sampleWholePiecesPlain(const WholePieces& w) { return sampleWholePiecesLanes4(w); }
}  // namespace kernels

bool sampleWholePieces(const WholePieces& w) {
  switch (active()) {
#ifdef WRENDAL_X86_KERNELS
    case SimdLevel::avx512:
      return kernels::sampleWholePieces8(w);
    case SimdLevel::avx2:
      return kernels::sampleWholePiecesAvx2(w);
#endif
    default:
      return kernels::sampleWholePiecesPlain(w);
  }
}

// ===== the discs

namespace kernels {

void putDiscsOneByOne(gpu::QuadBatch& b, const DiscDraw& d) {
  const Sprite& ring = *d.ring;
  const float k = d.k;
  const double am = d.am;
  const uint32_t discColour = d.discColour, farShadow = d.farShadow;
  const bool shadows = d.shadows;
  const int n = d.n, rbl = d.rbl, cv = d.cv, colours = d.colours;
  auto shadow = [&](const Segment& s, double alpha) {
    if (b.useTexture(*ring.tex)) putUpright(b, ring, float(s.x), float(s.y), k, gpu::packColor(0xFFFFFF, float(alpha)));
  };
  // The lists are read through locals: the quads written into the batch could alias the lists'
  // own pointers.
  const Segment* const seg = d.seg;
  const float* const segCos = d.cs;
  const float* const segSin = d.sn;
  const Sprite* const sprites = d.sprites;
  const int* const pattern = d.pattern;
  const std::pair<int, int>* const spans = d.spans;
  // near the head the shadows lie under everything
  if (shadows) {
    for (int j = std::min(8, n - 1); j >= 0; --j) {
      const Segment& s = seg[j];
      if (s.iiv) shadow(s, am * 0.4 * (1 - j / 9.0));
    }
  }
  // tail to head; each shadow covers the discs behind it and lies under its own disc and the two
  // in front of it. j % rbl counted down with j; a missing shade or colour left its sprite empty.
  int jc = n > 0 ? (n - 1) % rbl : 0;
  size_t span = d.nspans;  // the runs off the view not passed yet
  for (int j = n - 1; j >= 0; --j, jc = jc ? jc - 1 : rbl - 1) {
    skipOffView(spans, span, j, jc, rbl);
    if (shadows && j >= 2) {
      const int q = j - 2;
      const Segment& s = seg[q];
      if (s.iiv) {
        if (q < 9)
          shadow(s, am * 0.4 * (q / 9.0));
        else if (b.useTexture(*ring.tex))
          putUpright(b, ring, float(s.x), float(s.y), k, farShadow);
      }
    }
    const Segment& s = seg[j];
    if (!s.iiv) continue;
    int shade = j % 12;
    if (shade >= 6) shade = 11 - shade;
    const int c = pattern ? pattern[jc] : cv;
    if (c < 0 || c >= colours) continue;
    const Sprite& disc = sprites[size_t(c) * kShades + size_t(shade)];
    if (disc.tex && b.useTexture(*disc.tex)) putSprite(b, disc, float(s.x), float(s.y), segCos[j], segSin[j], k, discColour);
  }
}

}  // namespace kernels

void putBodyDiscs(gpu::QuadBatch& b, const DiscDraw& d, DiscScratch& scratch) {
#ifdef WRENDAL_X86_KERNELS
  if (active() == SimdLevel::avx512 && kernels::putDiscs8(b, d, scratch)) return;
#endif
  (void)scratch;
  kernels::putDiscsOneByOne(b, d);
}

}  // namespace wrendal

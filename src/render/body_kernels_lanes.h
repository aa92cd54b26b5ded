#pragma once
// What the body kernels' files share: the four-lane curve (compiled once portably and once for
// AVX2), the walk past runs of discs off the view, and the entry points of each level.
#include <algorithm>
#include <climits>
#include <cstdint>
#include <cstring>
#include <memory>
#include <utility>

#include "render/body_kernels.h"

namespace wrendal::kernels {

// Four and eight lanes of the body's samples and chords, in whatever vector width the code is
// compiled for, each lane's arithmetic exactly that of the scalar expression.
typedef double v4d __attribute__((vector_size(32)));
typedef long long v4l __attribute__((vector_size(32)));
typedef int v4i __attribute__((vector_size(16)));
typedef double v8d __attribute__((vector_size(64)));
typedef float v8f __attribute__((vector_size(32)));

// Fetches the next `each` points of w.ahead from memory, up to w.fetch; `fetched` counts them.
inline void fetchAhead(const WholePieces& w, size_t& fetched) {
  for (const size_t e = std::min(w.fetch, fetched + w.each); fetched < e; ++fetched)
    __builtin_prefetch(w.ahead[-1 - ptrdiff_t(fetched)].get());
}

// The whole pieces four samples at a time: the samples, their chords from the sample before, the
// chords' lengths from the table and the running length (a chord's length is then the difference
// of two running lengths, exactly). The table's entries are floats, all multiples of 2^-28, so sums
// of them below 2^25 are exact in a double and may be added in any order: each piece's lengths are
// summed on their own and only the piece totals run one after another. False, with the lists
// unfinished, when a chord is too long for the table (or broken). Piece k runs from the midpoint
// before point k to the one after it; the midpoints are worked out here as the pieces need them,
// each the same sum halved as everywhere else. Always inlined, so that it takes the vector width
// of the function it is put in.
[[gnu::always_inline]] inline bool sampleWholePiecesLanes4(const WholePieces& w) {
  const double* __restrict qx = w.qx;
  const double* __restrict qy = w.qy;
  const float* __restrict table = w.table;
  double* __restrict sx = w.sx;
  double* __restrict sy = w.sy;
  double* __restrict pc = w.pc;
  int32_t* __restrict ss = w.ss;
  const size_t whole = w.whole;
  const v4d T = {w.ts[0], w.ts[1], w.ts[2], w.ts[3]};
  const v4d zero = {0, 0, 0, 0};
  const v4l magnitude = {INT64_MAX, INT64_MAX, INT64_MAX, INT64_MAX};
  const double x1 = w.x1, x2 = w.x2, y1 = w.y1, y2 = w.y2;
  v4d ax = {0, 0, 0, qx[0]}, ay = {0, 0, 0, qy[0]}, run = zero;
  v4l far = {0, 0, 0, 0};  // lanes of chords the table does not hold
  double m0x = qx[0], m0y = qy[0];  // the head is the first piece's start
  size_t fetched = 0;
  for (size_t k = 0; k < whole; ++k) {
    if ((k & 7) == 0) fetchAhead(w, fetched);
    const double lx = qx[k], m2x = (qx[k + 1] + qx[k]) / 2;
    const double ly = qy[k], m2y = (qy[k + 1] + qy[k]) / 2;
    const v4d q1x = m0x + (lx - m0x) * T, q2x = lx + (m2x - lx) * T;
    const v4d q1y = m0y + (ly - m0y) * T, q2y = ly + (m2y - ly) * T;
    m0x = m2x;
    m0y = m2y;
    const v4d bx = ax, by = ay;
    ax = q1x + (q2x - q1x) * T;
    ay = q1y + (q2y - q1y) * T;
    std::memcpy(sx + 1 + 4 * k, &ax, sizeof ax);
    std::memcpy(sy + 1 + 4 * k, &ay, sizeof ay);
    const v4l side = ((ax < x1) & 1) | ((ax > x2) & 2) | ((ay < y1) & 4) | ((ay > y2) & 8);
    const v4i side4 = __builtin_convertvector(side, v4i);
    std::memcpy(ss + 1 + 4 * k, &side4, sizeof side4);
    // each sample's chord from the one before: the last of the previous piece, then its own
    v4d dx = ax - __builtin_shufflevector(bx, ax, 3, 4, 5, 6);
    v4d dy = ay - __builtin_shufflevector(by, ay, 3, 4, 5, 6);
    dx = (v4d)((v4l)dx & magnitude);
    dy = (v4d)((v4l)dy & magnitude);
    // NaN fails the test as well; such lanes read entry 0 and the body is redone plainly
    const v4l near = (dx < 15) & (dy < 15);
    far |= ~near;
    dx = near ? dx : zero;
    dy = near ? dy : zero;
    const v4i a = __builtin_convertvector(dx * 16, v4i), b = __builtin_convertvector(dy * 16, v4i);
    const v4i hi = a > b ? a : b, lo = a > b ? b : a;
    const v4i at = ((hi * (hi + 1)) >> 1) + lo;
    const v4d d = {table[at[0]], table[at[1]], table[at[2]], table[at[3]]};
    // running sums inside the piece, then the piece's start added
    v4d c = d + __builtin_shufflevector(zero, d, 0, 4, 5, 6);
    c = c + __builtin_shufflevector(zero, c, 0, 1, 4, 5);
    const v4d at0 = run + c;
    std::memcpy(pc + 1 + 4 * k, &at0, sizeof at0);
    // the next piece's start, as one add: the sums are exact, so it is the last lane's value
    run = run + c[3];
  }
  return (far[0] | far[1] | far[2] | far[3]) == 0;
}

// The discs are walked down from the tail. Once disc j and the shadow two below it both lie in a
// run off the view (spans ascending; span counts those not passed yet), j jumps to the run's
// start + 1, and jc, which is j % rbl, follows.
inline void skipOffView(const std::pair<int, int>* spans, size_t& span, int& j, int& jc, int rbl) {
  while (span > 0 && spans[span - 1].first > j) --span;
  if (span > 0 && j < spans[span - 1].second && j - 2 >= spans[span - 1].first) {
    j = spans[span - 1].first + 1;
    jc = j % rbl;
  }
}

// The levels' entry points.
bool sampleWholePiecesPlain(const WholePieces& w);
void putDiscsOneByOne(gpu::QuadBatch& b, const DiscDraw& d);
#ifdef WRENDAL_X86_KERNELS
bool sampleWholePiecesAvx2(const WholePieces& w);
bool sampleWholePieces8(const WholePieces& w);
// False, with nothing put, when the pattern's disc pictures differ in size or pivot.
bool putDiscs8(gpu::QuadBatch& b, const DiscDraw& d, DiscScratch& scratch);
#endif

}  // namespace wrendal::kernels

// The world renderer: every frame the snake batches are rebuilt from the world model. Food cells
// keep their own static batches (world/food_prey.cpp); here go the prey, the name labels, the
// snakes as chains of shaded discs with shadows and glows, their head decorations and the arena
// border.
//
//   drawWorld       the steps after the camera, in order
//   drawPreys       prey into the moving batch
//   buildSegments   the body curve: disc positions along a smooth curve through the points
//   drawSnake       shadows and discs, antenna, boost and death glows, eyes
//   drawBorder      the dark red band beyond the rim
#include <algorithm>
#include <bit>
#include <cmath>
#include <climits>
#include <cstdint>
#include <cstddef>
#include <cstring>
#include <limits>
#if defined(__x86_64__) && defined(__GNUC__) && !defined(__clang__)
#include <immintrin.h>
#endif

#include "render/lookups.h"
#include "render/stamp.h"
#include "rules/angles.h"
#include "shell/main.h"

namespace wrendal {

namespace {

constexpr double km = 0.25;  // curve sampling step, in point pieces
// A body never needs more discs than this; a peer's absurd coordinates must not grow the pool
// without bound.
constexpr int kMaxSegmentsPerSnake = 1 << 18;
// Spacing below this would only come from a broken value and would loop forever.
constexpr double kMinSpacing = 0.5;

// Four lanes of the body's samples and chords; compiled to whatever vector width the target has,
// with each lane's arithmetic exactly that of the scalar expression.
typedef double v4d __attribute__((vector_size(32)));
typedef long long v4l __attribute__((vector_size(32)));
typedef int v4i __attribute__((vector_size(16)));
typedef double v8d __attribute__((vector_size(64)));
typedef long long v8l __attribute__((vector_size(64)));
typedef int v8i __attribute__((vector_size(32)));
typedef float v8f __attribute__((vector_size(32)));

}  // namespace

void Main::drawWorld() {
  // the camera and the cell batch upkeep ran in updateCamera
  // steering arrows
  drawFingers();
  // prey
  drawPreys();
  // the snake batches start empty
  for (gpu::QuadBatch* b : {snake_batch, snake_skin_batch_1, snake_skin_batch_2, snake_skin_batch_3, snake_add_batch})
    if (b) b->clear();

  // name labels (what is in view the world worked out before); labels of all snakes lie under
  // all bodies
  for (size_t n = snakes.size(); n-- > 0;) {
    const Snake& o = *snakes[n];
    if (o.na > 0 && snake_batch) {
      const double lx = o.xx + o.fx, ly = o.yy + o.fy + 30 + 13 * o.sc;
      if (lx >= bpx1 - 100 && lx <= bpx2 + 100 && ly >= bpy1 && ly <= bpy2)
        drawText(o.nick, snake_batch, lx, ly,
                 {.size = 16,
                  .colour = uint32_t(o.cs),
                  .alpha = 0.8 * o.na * (1 - o.dead_amt),
                  .align = TextAlign::centre});
    }
  }

  // the antennas' physics, all at once
  moveAntennas();
  // bodies, newest snake on top; each fetches the points of the one drawn after it
  size_t n = snakes.size();
  while (n > 0 && !snakes[n - 1]->iiv) --n;
  while (n > 0) {
    Snake& o = *snakes[--n];
    while (n > 0 && !snakes[n - 1]->iiv) --n;
    body_ahead = n > 0 ? snakes[n - 1].get() : nullptr;
    drawSnake(o);
  }
  body_ahead = nullptr;
  antenna_moves.clear();
  antenna_next = 0;

  // the arena border
  drawBorder();
}

void Main::drawPreys() {
  for (size_t n = preys.size(); n-- > 0;) {
    const Prey& p = *preys[n];
    double x, y;
    preyDrawPosition(p, x, y);
    if (!inFoodBox(x, y)) continue;
    has_moving_food = true;
    if (!moving_food_batch || p.cv < 0 || p.cv >= int(pellet_pictures.size())) continue;
    const auto& looks = pellet_pictures[size_t(p.cv)].prey;
    if (p.cv2 < 0 || p.cv2 >= int(looks.size()) || !looks[size_t(p.cv2)].ii) continue;
    gpu::Image& img = *looks[size_t(p.cv2)].ii;
    stamp(*moving_food_batch, img, x, y, 0, p.rad, p.rad, 0xFFFFFF, std::min(1.0, p.fr));
  }
}

// The pool grows only when a body needs more discs than any before it.
void Main::reserveSegments(size_t n) {
  if (n <= size_t(sgc)) return;
  segments.resize(n);
  seg_cos.resize(n, 1);
  seg_sin.resize(n, 0);
  sgc = int(n);
}

Segment& Main::nextSegment() {
  reserveSegments(size_t(sgp) + 1);
  return segments[size_t(sgp++)];
}

namespace {

// Grows a scratch list to at least n entries; it never shrinks, so a frame allocates nothing once
// the biggest snake has been drawn.
template <class T>
inline T* room(std::vector<T>& v, size_t n) {
  if (v.size() < n) v.resize(n + n / 4);
  return v.data();
}

// dist16t's entries for components below 15, folded on its diagonal (the table is symmetric):
// 29k floats instead of 64k doubles stay in the cache while a body is sampled.
struct FoldedLengths {
  static constexpr int kSide = 240;  // 15 × 16
  float v[kSide * (kSide + 1) / 2];
  FoldedLengths() {
    for (int hi = 0; hi < kSide; ++hi)
      for (int lo = 0; lo <= hi; ++lo)
        v[hi * (hi + 1) / 2 + lo] = float(std::sqrt(((hi + 0.5) * (hi + 0.5) + (lo + 0.5) * (lo + 0.5)) / 256));
  }
};
const FoldedLengths& foldedLengths() {
  static const FoldedLengths t;
  return t;
}

// Length of a chord from the table in sixteenths, as shortLength gives it, without a square root.
inline double chordLength(const FoldedLengths& t, double dx, double dy) {
  dx = std::fabs(dx);
  dy = std::fabs(dy);
  if (dx < 15 && dy < 15) [[likely]] {  // NaN fails here
    const unsigned a = unsigned(dx * 16), b = unsigned(dy * 16);
    const unsigned hi = a < b ? b : a, lo = a < b ? a : b;
    return t.v[hi * (hi + 1) / 2 + lo];
  }
  return std::sqrt(dx * dx + dy * dy);
}

// Which sides of a box a place lies beyond, one bit each.
struct Sides {
  double x1, x2, y1, y2;
  uint8_t operator()(double x, double y) const {
    return uint8_t(int(x < x1) | int(x > x2) << 1 | int(y < y1) << 2 | int(y > y2) << 3);
  }
};

struct WholePieces {
  const double *qx, *qy;  // points, the head first
  size_t whole;
  double ts[4];           // the sample parameters of a piece
  const float* table;     // FoldedLengths::v (the four-lane path)
  double x1, x2, y1, y2;  // the box of Sides
  double *sx, *sy, *pc;   // samples and running lengths out
  int32_t* ss;            // which sides of the box each sample lies beyond
  // Points to fetch meanwhile (the next body's, newest first: ahead[-1 - i] for i < fetch), `each`
  // at every eight pieces.
  const std::unique_ptr<SnakePoint>* ahead;
  size_t fetch, each;
};

// Fetches the next `each` points of w.ahead from memory, up to w.fetch; `fetched` counts them.
inline void fetchAhead(const WholePieces& w, size_t& fetched) {
  for (const size_t e = std::min(w.fetch, fetched + w.each); fetched < e; ++fetched)
    __builtin_prefetch(w.ahead[-1 - ptrdiff_t(fetched)].get());
}

// The whole pieces four samples at a time: the samples, their chords from the sample before, the
// chords' lengths from the table and the running length (a chord's length is then the difference
// of two running lengths, exactly). The table's entries are floats, all
// multiples of 2^-28, so sums of them below 2^25 are exact in a double and may be added in any
// order: each piece's lengths are summed on their own and only the piece totals run one after
// another. False, with the lists unfinished, when a chord is too long for the table (or broken).
// Piece k runs from the midpoint before point k to the one after it; the midpoints are worked
// out here as the pieces need them, each the same sum halved as everywhere else.
// Wider vectors are used where the processor has them; the lanes work out the same bits.
#if defined(__x86_64__) && defined(__GNUC__) && !defined(__clang__)
[[gnu::target_clones("avx2", "default")]]
#endif
bool sampleWholePieces4(const WholePieces& w) {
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

#if defined(__x86_64__) && defined(__GNUC__) && !defined(__clang__)
#define WRENDAL_WIDE_PIECES 1
#define WRENDAL_WIDE_TARGET gnu::target("avx512f,avx512vl,avx512dq"), gnu::optimize("fp-contract=off")

// Lanes moved up by n, the lowest n from the top of before: the lane before each one.
template <int n>
[[WRENDAL_WIDE_TARGET]] inline __m512d shiftedIn(__m512d before, __m512d v) {
  return (__m512d)__builtin_shufflevector((v8d)before, (v8d)v, 8 - n, 9 - n, 10 - n, 11 - n, 12 - n, 13 - n, 14 - n,
                                          15 - n);
}

// Four vectors of eight pieces, one per sample of a piece, into the lists' order (a piece's four
// samples one after another): out[j] holds pieces 2j and 2j + 1.
[[WRENDAL_WIDE_TARGET]] inline void samplesInOrder(const __m512d (&s)[4], __m512d (&out)[4]) {
  const v8d s0 = (v8d)s[0], s1 = (v8d)s[1], s2 = (v8d)s[2], s3 = (v8d)s[3];
  // the first and the last four pieces of samples 0 and 1, and of 2 and 3, a piece's two together
  const v8d lo01 = __builtin_shufflevector(s0, s1, 0, 8, 1, 9, 2, 10, 3, 11);
  const v8d lo23 = __builtin_shufflevector(s2, s3, 0, 8, 1, 9, 2, 10, 3, 11);
  const v8d hi01 = __builtin_shufflevector(s0, s1, 4, 12, 5, 13, 6, 14, 7, 15);
  const v8d hi23 = __builtin_shufflevector(s2, s3, 4, 12, 5, 13, 6, 14, 7, 15);
  out[0] = (__m512d)__builtin_shufflevector(lo01, lo23, 0, 1, 8, 9, 2, 3, 10, 11);
  out[1] = (__m512d)__builtin_shufflevector(lo01, lo23, 4, 5, 12, 13, 6, 7, 14, 15);
  out[2] = (__m512d)__builtin_shufflevector(hi01, hi23, 0, 1, 8, 9, 2, 3, 10, 11);
  out[3] = (__m512d)__builtin_shufflevector(hi01, hi23, 4, 5, 12, 13, 6, 7, 14, 15);
}

// Which sides of the box (x1, x2, y1, y2) eight samples lie beyond, as Sides gives them.
[[WRENDAL_WIDE_TARGET]] inline __m256i sidesOf(__m512d x, __m512d y, const __m512d (&box)[4]) {
  const __m256i x1 = _mm256_maskz_mov_epi32(_mm512_cmp_pd_mask(x, box[0], _CMP_LT_OQ), _mm256_set1_epi32(1));
  const __m256i x2 = _mm256_maskz_mov_epi32(_mm512_cmp_pd_mask(x, box[1], _CMP_GT_OQ), _mm256_set1_epi32(2));
  const __m256i y1 = _mm256_maskz_mov_epi32(_mm512_cmp_pd_mask(y, box[2], _CMP_LT_OQ), _mm256_set1_epi32(4));
  const __m256i y2 = _mm256_maskz_mov_epi32(_mm512_cmp_pd_mask(y, box[3], _CMP_GT_OQ), _mm256_set1_epi32(8));
  return _mm256_or_si256(_mm256_or_si256(x1, x2), _mm256_or_si256(y1, y2));
}

// sampleWholePieces4 in eight lanes where the processor has them, one piece a lane: a piece's
// point and midpoints are then plain loads, its four samples four vectors, put into the lists'
// order only when they are stored. A chord's table entry is worked out from its cell rather than
// read: one root of eight cells' centres costs less than fetching eight entries, and gives the
// very entries (the squares and their sum are exact in a float, and a double root rounded to a
// float is the float root). Each lane works out the very same bits. These targets have fused
// multiply-adds, which round once where the plain curve rounds twice, so the compiler may not
// fuse here. A last short run of pieces runs in the lower lanes alone.
[[WRENDAL_WIDE_TARGET]] bool sampleWholePieces8(const WholePieces& w) {
  const double* __restrict qx = w.qx;
  const double* __restrict qy = w.qy;
  double* __restrict sx = w.sx;
  double* __restrict sy = w.sy;
  double* __restrict pc = w.pc;
  int32_t* __restrict ss = w.ss;
  const size_t whole = w.whole;
  const __m512d T[4] = {_mm512_set1_pd(w.ts[0]), _mm512_set1_pd(w.ts[1]), _mm512_set1_pd(w.ts[2]),
                        _mm512_set1_pd(w.ts[3])};
  const __m512d half = _mm512_set1_pd(0.5), sixteen = _mm512_set1_pd(16);
  const __m512d box[4] = {_mm512_set1_pd(w.x1), _mm512_set1_pd(w.x2), _mm512_set1_pd(w.y1), _mm512_set1_pd(w.y2)};
  const __m512d zero = _mm512_setzero_pd();
  // the lane before the first: the previous block's last midpoint and sample, the head at first
  __m512d m2x = _mm512_set1_pd(qx[0]), m2y = _mm512_set1_pd(qy[0]);
  __m512d s3x = m2x, s3y = m2y;
  __m512d run = zero;
  const __m256 halff = _mm256_set1_ps(0.5f), sixteenth = _mm256_set1_ps(0.0625f);
  const __m256i beyond = _mm256_set1_epi32(FoldedLengths::kSide);  // sixteenths past the table
  __mmask8 far = 0;  // lanes of chords the table does not hold
  size_t fetched = 0;
  for (size_t k = 0; k < whole; k += 8) {
    fetchAhead(w, fetched);
    const size_t left = whole - k;
    const __mmask8 live = left >= 8 ? __mmask8(0xFF) : __mmask8((1u << left) - 1);
    const __m512d lx = _mm512_maskz_loadu_pd(live, qx + k), ly = _mm512_maskz_loadu_pd(live, qy + k);
    const __m512d nx = _mm512_maskz_loadu_pd(live, qx + k + 1), ny = _mm512_maskz_loadu_pd(live, qy + k + 1);
    const __m512d m0x = m2x, m0y = m2y;
    m2x = _mm512_mul_pd(_mm512_add_pd(nx, lx), half);  // the same as halving
    m2y = _mm512_mul_pd(_mm512_add_pd(ny, ly), half);
    const __m512d b0x = shiftedIn<1>(m0x, m2x);
    const __m512d b0y = shiftedIn<1>(m0y, m2y);
    const __m512d ux = _mm512_sub_pd(lx, b0x), uy = _mm512_sub_pd(ly, b0y);
    const __m512d vx = _mm512_sub_pd(m2x, lx), vy = _mm512_sub_pd(m2y, ly);
    __m512d px[4], py[4];
    for (int q = 0; q < 4; ++q) {
      const __m512d q1x = _mm512_add_pd(b0x, _mm512_mul_pd(ux, T[q]));
      const __m512d q2x = _mm512_add_pd(lx, _mm512_mul_pd(vx, T[q]));
      const __m512d q1y = _mm512_add_pd(b0y, _mm512_mul_pd(uy, T[q]));
      const __m512d q2y = _mm512_add_pd(ly, _mm512_mul_pd(vy, T[q]));
      px[q] = _mm512_add_pd(q1x, _mm512_mul_pd(_mm512_sub_pd(q2x, q1x), T[q]));
      py[q] = _mm512_add_pd(q1y, _mm512_mul_pd(_mm512_sub_pd(q2y, q1y), T[q]));
    }
    // each sample's chord from the one before: the previous piece's last, then its own
    const __m512d ex = shiftedIn<1>(s3x, px[3]);
    const __m512d ey = shiftedIn<1>(s3y, py[3]);
    s3x = px[3];
    s3y = py[3];
    __m512d c[4];  // running lengths inside each piece
    for (int q = 0; q < 4; ++q) {
      // the chord in whole sixteenths (|trunc(16d)| is trunc(16|d|)); NaN and values beyond the
      // integers come out as INT_MIN, which stays as large unsigned, so they fail the test too
      const __m512d dx = _mm512_sub_pd(px[q], q ? px[q - 1] : ex), dy = _mm512_sub_pd(py[q], q ? py[q - 1] : ey);
      const __m256i a = _mm256_abs_epi32(_mm512_maskz_cvttpd_epi32(0xFF, _mm512_mul_pd(dx, sixteen)));
      const __m256i b = _mm256_abs_epi32(_mm512_maskz_cvttpd_epi32(0xFF, _mm512_mul_pd(dy, sixteen)));
      far |= __mmask8(~(_mm256_cmplt_epu32_mask(a, beyond) & _mm256_cmplt_epu32_mask(b, beyond)) & live);
      // the table's entry for the cell (a, b), from its centre
      const __m256 fa = _mm256_add_ps(_mm256_cvtepi32_ps(a), halff), fb = _mm256_add_ps(_mm256_cvtepi32_ps(b), halff);
      const __m256 r = _mm256_sqrt_ps(_mm256_add_ps(_mm256_mul_ps(fa, fa), _mm256_mul_ps(fb, fb)));
      const __m512d d = _mm512_maskz_cvtps_pd(0xFF, _mm256_mul_ps(r, sixteenth));
      c[q] = q ? _mm512_add_pd(c[q - 1], d) : d;
    }
    // the pieces' starts: the totals of the pieces before, in the block and before it
    __m512d sum = c[3];
    sum = _mm512_add_pd(sum, shiftedIn<1>(zero, sum));
    sum = _mm512_add_pd(sum, shiftedIn<2>(zero, sum));
    sum = _mm512_add_pd(sum, shiftedIn<4>(zero, sum));
    const __m512d start = _mm512_add_pd(run, shiftedIn<1>(zero, sum));
    run = _mm512_add_pd(run, (__m512d)__builtin_shufflevector((v8d)sum, (v8d)sum, 7, 7, 7, 7, 7, 7, 7, 7));
    for (int q = 0; q < 4; ++q) c[q] = _mm512_add_pd(start, c[q]);
    __m512d ox[4], oy[4], oc[4];
    samplesInOrder(px, ox);
    samplesInOrder(py, oy);
    samplesInOrder(c, oc);
    if (left >= 8) [[likely]] {
      for (int j = 0; j < 4; ++j) {
        const size_t i = 1 + 4 * k + 8 * size_t(j);
        _mm512_storeu_pd(sx + i, ox[j]);
        _mm512_storeu_pd(sy + i, oy[j]);
        _mm512_storeu_pd(pc + i, oc[j]);
        _mm256_storeu_si256((__m256i*)(ss + i), sidesOf(ox[j], oy[j], box));
      }
    } else {
      for (size_t j = 0; 8 * j < 4 * left; ++j) {
        const size_t i = 1 + 4 * k + 8 * j, fill = std::min<size_t>(8, 4 * left - 8 * j);
        const __mmask8 m = __mmask8((1u << fill) - 1);
        _mm512_mask_storeu_pd(sx + i, m, ox[j]);
        _mm512_mask_storeu_pd(sy + i, m, oy[j]);
        _mm512_mask_storeu_pd(pc + i, m, oc[j]);
        _mm256_mask_storeu_epi32(ss + i, m, sidesOf(ox[j], oy[j], box));
      }
    }
  }
  return far == 0;
}
#endif

bool sampleWholePieces(const WholePieces& w, bool narrow) {
#ifdef WRENDAL_WIDE_PIECES
  static const bool wide = __builtin_cpu_supports("avx512f") && __builtin_cpu_supports("avx512vl") &&
                           __builtin_cpu_supports("avx512dq");
  if (wide && !narrow) return sampleWholePieces8(w);
#endif
  (void)narrow;
  return sampleWholePieces4(w);
}

// The first chord from j on that is not off the view (its ends share no side beyond it), or nc
// when there is none: four chords at a step, each step only a test that none of them is shown.
inline size_t firstOnView(const int32_t* ss, size_t j, size_t nc) {
  for (; j + 4 <= nc; j += 4) {
    v4i a, b;
    std::memcpy(&a, ss + j, sizeof a);
    std::memcpy(&b, ss + j + 1, sizeof b);
    const v4i shown = (a & b) == 0;
    uint64_t h[2];
    std::memcpy(h, &shown, sizeof h);
    if (h[0] | h[1]) break;
  }
  while (j < nc && (ss[j] & ss[j + 1])) ++j;
  return j;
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

#ifdef WRENDAL_WIDE_PIECES
static_assert(sizeof(Segment) == 32 && offsetof(Segment, x) == 8 && offsetof(Segment, y) == 16,
              "a segment's place is the second and third of its four words");

// The pictures a snake's discs and shadows are placed by: the scale, the disc pictures' size and
// pivot (the same for all its discs) and the shadow ring's.
struct DiscShape {
  float k, w, h, px, py, rw, rh, rpx, rpy;
};

// The corners of discs [from, to) and of their shadows as the quads take them (see DiscCorners),
// eight discs a step, each disc's (x, y) in two neighbouring lanes: the very arithmetic of
// putSprite and putUpright, lane by lane. The lists have room for eight past `to`.
[[WRENDAL_WIDE_TARGET]] void discCorners8(const Segment* seg, const float* segCos, const float* segSin, int from,
                                          int to, const DiscShape& d, WorldRenderState::DiscCorners* rows,
                                          WorldRenderState::RingCorners* rings) {
  const __m512 K = _mm512_set1_ps(d.k), PX = _mm512_set1_ps(d.px), PY = _mm512_set1_ps(d.py);
  const __m512 W = _mm512_set1_ps(d.w), H = _mm512_set1_ps(d.h);
  const float kpx = d.k * d.rpx, kpy = d.k * d.rpy, kw = d.k * d.rw, kh = d.k * d.rh;
  const __m512 KP = _mm512_setr_ps(kpx, kpy, kpx, kpy, kpx, kpy, kpx, kpy, kpx, kpy, kpx, kpy, kpx, kpy, kpx, kpy);
  const __m512 KWH = _mm512_setr_ps(kw, kh, kw, kh, kw, kh, kw, kh, kw, kh, kw, kh, kw, kh, kw, kh);
  const __m512i evenSign = _mm512_set1_epi64(0x80000000);
  const __m512i placeOf = _mm512_setr_epi64(1, 2, 5, 6, 9, 10, 13, 14);
  const __m512i turnOf = _mm512_setr_epi32(0, 16, 1, 17, 2, 18, 3, 19, 4, 20, 5, 21, 6, 22, 7, 23);
  const __m512i first4 = _mm512_setr_epi64(0, 8, 1, 9, 2, 10, 3, 11), last4 = _mm512_setr_epi64(4, 12, 5, 13, 6, 14, 7, 15);
  const __m512i rows01 = _mm512_setr_epi64(0, 1, 8, 9, 2, 3, 10, 11), rows23 = _mm512_setr_epi64(4, 5, 12, 13, 6, 7, 14, 15);
  const double* words = reinterpret_cast<const double*>(seg);
  for (int j = from; j < to; j += 8) {
    const int left = to - j;
    const __mmask8 some = left >= 8 ? __mmask8(0xFF) : __mmask8((1u << left) - 1);
    // (x, y) of discs j .. j + 7 as floats, a disc's two side by side
    __m512d g[4];
    for (int q = 0; q < 4; ++q)
      g[q] = _mm512_maskz_loadu_pd(__mmask8((2 * q < left ? 0x06 : 0) | (2 * q + 1 < left ? 0x60 : 0)), words + 4 * (j + 2 * q));
    const __m512d p03 = _mm512_permutex2var_pd(g[0], placeOf, g[1]), p47 = _mm512_permutex2var_pd(g[2], placeOf, g[3]);
    const v8f x03 = __builtin_convertvector((v8d)p03, v8f), x47 = __builtin_convertvector((v8d)p47, v8f);
    const __m512 XY = (__m512)__builtin_shufflevector(x03, x47, 0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15);
    // (cos, sin) likewise, and from them (ma, mb) and (mc, md) = (-sin, cos) × k
    const __m512 CS = _mm512_permutex2var_ps(_mm512_castps256_ps512(_mm256_maskz_loadu_ps(some, segCos + j)), turnOf,
                                             _mm512_castps256_ps512(_mm256_maskz_loadu_ps(some, segSin + j)));
    const __m512 MA = _mm512_mul_ps(CS, K);
    const __m512 SC = _mm512_castsi512_ps(_mm512_xor_si512(_mm512_castps_si512(_mm512_shuffle_ps(CS, CS, 0xB1)), evenSign));
    const __m512 MC = _mm512_mul_ps(SC, K);
    const __m512 T = _mm512_sub_ps(XY, _mm512_add_ps(_mm512_mul_ps(MA, PX), _mm512_mul_ps(MC, PY)));
    const __m512 AW = _mm512_mul_ps(MA, W), CH = _mm512_mul_ps(MC, H);
    const __m512d c0 = _mm512_castps_pd(T), c1 = _mm512_castps_pd(_mm512_add_ps(AW, T));
    const __m512d c2 = _mm512_castps_pd(_mm512_add_ps(CH, T)), c3 = _mm512_castps_pd(_mm512_add_ps(_mm512_add_ps(AW, CH), T));
    // the four corners of each disc one after another
    const __m512d a = _mm512_permutex2var_pd(c0, first4, c1), b = _mm512_permutex2var_pd(c2, first4, c3);
    const __m512d e = _mm512_permutex2var_pd(c0, last4, c1), f = _mm512_permutex2var_pd(c2, last4, c3);
    double* r = reinterpret_cast<double*>(rows[j].w);
    _mm512_storeu_pd(r, _mm512_permutex2var_pd(a, rows01, b));
    _mm512_storeu_pd(r + 8, _mm512_permutex2var_pd(a, rows23, b));
    _mm512_storeu_pd(r + 16, _mm512_permutex2var_pd(e, rows01, f));
    _mm512_storeu_pd(r + 24, _mm512_permutex2var_pd(e, rows23, f));
    // the upright shadow's top left and bottom right
    const __m512 TL = _mm512_sub_ps(XY, KP), BR = _mm512_add_ps(KWH, TL);
    double* s = reinterpret_cast<double*>(rings[j].w);
    _mm512_storeu_pd(s, _mm512_permutex2var_pd(_mm512_castps_pd(TL), first4, _mm512_castps_pd(BR)));
    _mm512_storeu_pd(s + 8, _mm512_permutex2var_pd(_mm512_castps_pd(TL), last4, _mm512_castps_pd(BR)));
  }
}

// One quad's 20 words (the first 16, then the last 4 in the lower lanes of hi) into the run:
// compared with the stored quad while the run compares, written otherwise.
[[WRENDAL_WIDE_TARGET, gnu::always_inline]] inline void putQuadWords(gpu::QuadBatch::Run& run, __m512 lo, __m256 hi) {
  float* at = reinterpret_cast<float*>(run.at());
  if (run.compare()) {
    const __mmask16 a = _mm512_cmpneq_epi32_mask(_mm512_castps_si512(lo), _mm512_loadu_si512(at));
    const __mmask8 b = _mm_cmpneq_epi32_mask(_mm256_castsi256_si128(_mm256_castps_si256(hi)),
                                             _mm_loadu_si128(reinterpret_cast<const __m128i*>(at + 16)));
    if ((a | b) == 0) {
      run.keep();
      return;
    }
  }
  run.makeRoom();
  at = reinterpret_cast<float*>(run.at());
  _mm512_storeu_ps(at, lo);
  _mm_storeu_ps(at + 16, _mm256_castps256_ps128(hi));
  run.take();
}

// A picture's quad words but the corners (u0 v0 u1 v1 rgba) in the lanes the permutes below take.
[[WRENDAL_WIDE_TARGET, gnu::always_inline]] inline __m256 lookOf(const Sprite& s, uint32_t rgba) {
  return _mm256_castsi256_ps(_mm256_setr_epi32(int(std::bit_cast<uint32_t>(s.u0)), int(std::bit_cast<uint32_t>(s.v0)),
                                               int(std::bit_cast<uint32_t>(s.u1)), int(std::bit_cast<uint32_t>(s.v1)),
                                               int(rgba), 0, 0, 0));
}

// The quad x0 y0 u0 v0 c  x1 y1 u1 v0 c  x2 y2 u0 v1 c  x3 y3 u1 v1 c of a disc (corners as in
// DiscCorners) and of a shadow (left top right bottom), from the corners in the first lanes and the
// look in lanes 16 up (8 up for the last four words).
[[WRENDAL_WIDE_TARGET, gnu::always_inline]] inline void putDiscQuad(gpu::QuadBatch::Run& run, const float* corners,
                                                                    __m256 look) {
  const __m512i lo = _mm512_setr_epi32(0, 1, 16, 17, 20, 2, 3, 18, 17, 20, 4, 5, 16, 19, 20, 6);
  const __m256i hi = _mm256_setr_epi32(7, 10, 11, 12, 0, 0, 0, 0);
  const __m256 c = _mm256_load_ps(corners);
  putQuadWords(run, _mm512_permutex2var_ps(_mm512_castps256_ps512(c), lo, _mm512_castps256_ps512(look)),
               _mm256_permutex2var_ps(c, hi, look));
}
[[WRENDAL_WIDE_TARGET, gnu::always_inline]] inline void putRingQuad(gpu::QuadBatch::Run& run, const float* corners,
                                                                    __m256 look) {
  const __m512i lo = _mm512_setr_epi32(0, 1, 16, 17, 20, 2, 1, 18, 17, 20, 0, 3, 16, 19, 20, 2);
  const __m256i hi = _mm256_setr_epi32(3, 10, 11, 12, 0, 0, 0, 0);
  const __m256 c = _mm256_castps128_ps256(_mm_load_ps(corners));
  putQuadWords(run, _mm512_permutex2var_ps(_mm512_castps256_ps512(c), lo, _mm512_castps256_ps512(look)),
               _mm256_permutex2var_ps(c, hi, look));
}

// What the wide disc drawing needs of a snake and its frame.
struct DiscDraw {
  const Segment* seg;
  int n;  // discs
  const std::pair<int, int>* spans;
  size_t nspans;
  const int* pattern;  // colour per disc from the tail, j % rbl; null: cv for all
  int cv, rbl, colours;
  const WorldRenderState::DiscLook* looks;  // colour × 7 shades
  const Sprite* sprites;                    // the same, to claim the batch's texture
  const WorldRenderState::DiscCorners* rows;
  const WorldRenderState::RingCorners* rings;
  bool shadows;
  const Sprite* ring;
  uint32_t farShadow;
  double am;
};

// The body's shadows and discs in drawSnake's order (see there), from the corners discCorners8
// worked out: each quad is its corners and its picture's words put together by two permutes.
[[WRENDAL_WIDE_TARGET]] void putDiscs8(gpu::QuadBatch& b, const DiscDraw& d) {
  // (all in locals: the quads' stores could alias anything read through d)
  gpu::QuadBatch::Run run(b);
  const Segment* const seg = d.seg;
  const std::pair<int, int>* const spans = d.spans;
  const int* const pattern = d.pattern;
  const int n = d.n, cv = d.cv, rbl = d.rbl, colours = d.colours;
  const WorldRenderState::DiscLook* const looks = d.looks;
  const Sprite* const sprites = d.sprites;
  const WorldRenderState::DiscCorners* const rows = d.rows;
  const WorldRenderState::RingCorners* const rings = d.rings;
  const bool shadows = d.shadows;
  const Sprite& ring = *d.ring;
  const double am = d.am;
  const gpu::Texture* const ringTex = shadows ? ring.tex->get() : nullptr;
  const __m256 farLook = lookOf(ring, d.farShadow);
  // the batch takes the texture of the first quad put when it has none yet, as useTexture does
  const gpu::Texture* taken = b.texture().get();
  auto accepts = [&](const gpu::Texture* t, const std::shared_ptr<gpu::Texture>* from) {
    if (taken) return t == taken;
    if (!t || !b.useTexture(*from)) return false;
    taken = t;
    return true;
  };
  if (shadows) {
    for (int j = std::min(8, n - 1); j >= 0; --j)
      if (seg[j].iiv && accepts(ringTex, ring.tex))
        putRingQuad(run, rings[j].w, lookOf(ring, gpu::packColor(0xFFFFFF, float(am * 0.4 * (1 - j / 9.0)))));
  }
  int jc = n > 0 ? (n - 1) % rbl : 0;
  size_t span = d.nspans;
  for (int j = n - 1; j >= 0; --j, jc = jc ? jc - 1 : rbl - 1) {
    skipOffView(spans, span, j, jc, rbl);
    if (shadows && j >= 2) {
      const int q = j - 2;
      if (seg[q].iiv && accepts(ringTex, ring.tex))
        putRingQuad(run, rings[q].w,
                    q < 9 ? lookOf(ring, gpu::packColor(0xFFFFFF, float(am * 0.4 * (q / 9.0)))) : farLook);
    }
    if (!seg[j].iiv) continue;
    int shade = j % 12;
    if (shade >= 6) shade = 11 - shade;
    const int c = pattern ? pattern[jc] : cv;
    if (c < 0 || c >= colours) continue;
    const size_t at = size_t(c) * WorldRenderState::kShadesPerColour + size_t(shade);
    const WorldRenderState::DiscLook& look = looks[at];
    if (!accepts(look.tex, sprites[at].tex)) continue;
    putDiscQuad(run, rows[j].w, _mm256_load_ps(reinterpret_cast<const float*>(look.w)));
  }
  run.done();
}
#endif

}  // namespace

void Main::buildSegments(Snake& o) {
  sgp = 0;
  off_spans.clear();
  const double hx = o.xx + o.fx, hy = o.yy + o.fy;
  // the head
  {
    Segment& s = nextSegment();
    s.x = hx;
    s.y = hy;
    s.ang = o.ang + o.fa;
    s.iiv = inBodyBox(hx, hy);
    const float r = float(s.ang);
    seg_cos[0] = std::cos(r);
    seg_sin[0] = std::sin(r);
  }
  // the phase keeps every disc at a fixed place relative to the head as the head advances
  const double h = o.chl + o.fchl;
  double r = std::fmod(h, km);
  if (r < 0) r += km;
  const double n = km - r;
  double rl = o.cfl + 1 - km * std::ceil(h / km);
  const double sep = o.sep >= kMinSpacing ? o.sep : kMinSpacing;
  const bool tables = at2lt.size() == 65536 && at2turn.size() == 65536;

  // quadratic pieces from midpoint to midpoint, each point the control of its piece. The points
  // are gathered into flat lists first (newest first, the head before them), so the samples and
  // chord lengths of the whole body are worked out in straight loops over memory; then one walk
  // along the chords lays a disc every sep.
  const size_t np = o.pts.size();
  // pieces while the remaining length is a whole piece or more
  const size_t whole = rl >= 1 ? (rl < double(np) ? size_t(rl) : np) : 0;
  // the tail after the whole pieces takes at most five quarter steps
  constexpr size_t kTailSteps = 6;
  // Points the curve reaches: the whole pieces and the tail's. The rest (most of a dying tail run,
  // or a body longer than its shown length) is never read.
  const size_t used = std::min(np, whole + (kTailSteps + 3) / 4);
  double* qx = room(body_x, used + 1);
  double* qy = room(body_y, used + 1);
  qx[0] = hx;
  qy[0] = hy;
  // A body that has been recycled a while is spread over the point slab: fetch well ahead, so many
  // lines come in at once. The first `have` were fetched while the body before was sampled.
  const size_t have = fetched_body == &o ? std::min(fetched_points, used) : 0;
  fetched_body = nullptr;
  constexpr size_t kAhead = 48;
  for (size_t k = have; k < have + kAhead && k < used; ++k) __builtin_prefetch(o.pts[np - 1 - k].get());
  // a point's place and offset lie side by side: both sums in one vector add
  typedef double v2d __attribute__((vector_size(16)));
  auto take = [&](size_t k) {
    const SnakePoint& p = *o.pts[np - 1 - k];
    v2d at, off;
    std::memcpy(&at, &p.xx, sizeof at);
    std::memcpy(&off, &p.fx, sizeof off);
    const v2d shown = at + off;
    qx[k + 1] = shown[0];
    qy[k + 1] = shown[1];
  };
  size_t k = 0;
  for (; k < have; ++k) take(k);
  for (; k + kAhead < used; ++k) {
    __builtin_prefetch(o.pts[np - 1 - kAhead - k].get());
    take(k);
  }
  for (; k < used; ++k) take(k);
  const double ts[4] = {n, n + km, n + 2 * km, n + 3 * km};
  // the midpoints, the head first: piece k runs from mh[k] to mh[k + 1] around point k. The whole
  // pieces work theirs out as they go; these lists hold the tail's (and, below, a plain body's).
  double* mhx = room(mid_x, used + 1);
  double* mhy = room(mid_y, used + 1);
  auto midpoints = [&](size_t from) {
    if (from == 0) {
      mhx[0] = hx;
      mhy[0] = hy;
      from = 1;
    }
    for (size_t k = from; k <= used; ++k) {
      mhx[k] = (qx[k] + qx[k - 1]) / 2;
      mhy[k] = (qy[k] + qy[k - 1]) / 2;
    }
  };
  midpoints(whole);
  double* sx = room(samp_x, 4 * whole + kTailSteps + 4);
  double* sy = room(samp_y, 4 * whole + kTailSteps + 4);
  double* sd = room(chord_len, 4 * whole + kTailSteps + 4);
  double* pc = room(chord_at, 4 * whole + kTailSteps + 4);
  int32_t* ss = room(samp_sides, 4 * whole + kTailSteps + 4);
  // which sides of the view a sample lies beyond (the box widened a little, so rounding at its
  // edge changes nothing)
  const Sides sides{bpx1 - 1, bpx2 + 1, bpy1 - 1, bpy2 + 1};
  sx[0] = hx;
  sy[0] = hy;
  pc[0] = 0;
  ss[0] = sides(hx, hy);
  const FoldedLengths& lengths = foldedLengths();
  // The points the next body will read (at most its length and a little more), fetched while this
  // one is sampled: a body's points each take a line from far memory, and lines asked for during
  // the arithmetic come in behind it, where the next body's own walk would wait for them. Spread
  // over the steps of eight pieces, a bounded number at each.
  const std::unique_ptr<SnakePoint>* ahead = nullptr;
  size_t fetch = 0, each = 0;
  if (body_ahead && body_ahead != &o && whole > 0) {
    const size_t na = body_ahead->pts.size(), steps = (whole + 7) / 8;
    const double reach = body_ahead->cfl + 3;
    fetch = reach >= 0 && reach < double(na) ? size_t(reach) : na;
    each = std::min<size_t>(32, (fetch + steps - 1) / steps);
    fetch = std::min(fetch, each * steps);
    ahead = body_ahead->pts.data() + na;
    fetched_body = body_ahead;
    fetched_points = fetch;
  }
  // The whole pieces four samples at a time (sampleWholePieces); a chord too long for the table
  // (or a broken one) sends the whole body through the plain walk below.
  bool plain = 4 * whole * 22.0 >= 33554432.0 ||  // 2^25
               !sampleWholePieces({qx, qy, whole, {ts[0], ts[1], ts[2], ts[3]}, lengths.v, sides.x1, sides.x2,
                                   sides.y1, sides.y2, sx, sy, pc, ss, ahead, fetch, each},
                                  narrow_body_curve);
  double run = whole ? pc[4 * whole] : 0;
  size_t nc = 4 * whole;  // chords so far
  if (plain) {
    // the same samples one at a time, and the lengths added in order
    midpoints(0);
    for (size_t k = 0; k < whole; ++k) {
      const double m0x = mhx[k], lx = qx[k], m2x = mhx[k + 1];
      const double m0y = mhy[k], ly = qy[k], m2y = mhy[k + 1];
      for (int q = 0; q < 4; ++q) {
        const double t = ts[q];
        const double q1x = m0x + (lx - m0x) * t, q2x = lx + (m2x - lx) * t;
        const double q1y = m0y + (ly - m0y) * t, q2y = ly + (m2y - ly) * t;
        const size_t i = 1 + 4 * k + size_t(q);
        sx[i] = q1x + (q2x - q1x) * t;
        sy[i] = q1y + (q2y - q1y) * t;
        ss[i] = sides(sx[i], sy[i]);
      }
    }
    run = 0;
    for (size_t i = 0; i < nc; ++i) {
      const double d = chordLength(lengths, sx[i + 1] - sx[i], sy[i + 1] - sy[i]);
      sd[i] = d;
      run += d;
      pc[i + 1] = run;
    }
  }

  // the tail: quarter steps count down, the last one pulled back to the length's fraction
  {
    double ax = sx[nc], ay = sy[nc];
    double lx = qx[whole], ly = qy[whole];
    double m0x = mhx[whole], m0y = mhy[whole];
    rl -= double(whole);
    bool ended = false;
    for (size_t k = whole; k < used && rl > -km && !ended; ++k) {
      const double px = qx[k + 1], py = qy[k + 1];
      const double m2x = mhx[k + 1], m2y = mhy[k + 1];
      for (int q = 0; q < 4 && nc < 4 * whole + kTailSteps; ++q) {
        const double t = ts[q];
        const double a0x = ax, a0y = ay;
        const double q1x = m0x + (lx - m0x) * t, q1y = m0y + (ly - m0y) * t;
        const double q2x = lx + (m2x - lx) * t, q2y = ly + (m2y - ly) * t;
        ax = q1x + (q2x - q1x) * t;
        ay = q1y + (q2y - q1y) * t;
        if (rl < 0) {
          ax += (ax - a0x) * rl / km;
          ay += (ay - a0y) * rl / km;
        }
        const double d = chordLength(lengths, ax - a0x, ay - a0y);
        sd[nc] = d;
        run += d;
        ++nc;
        sx[nc] = ax;
        sy[nc] = ay;
        ss[nc] = sides(ax, ay);
        pc[nc] = run;
        rl -= km;
        if (rl <= -km) {
          ended = true;
          break;
        }
      }
      m0x = m2x;
      m0y = m2y;
      lx = px;
      ly = py;
    }
  }

  // Discs every sep of curve from the head: disc k sits at curve length k·sep, on the chord whose
  // stretch (pc[i], pc[i + 1]] holds it. Chords wholly off the view (the box widened a little, so
  // rounding at its edge changes nothing) come in runs whose discs are only counted: they are
  // never drawn, so they get neither place nor turn.
  // discs up to curve length l; -1 for a broken (NaN) length, which ends the body
  const double isep = 1 / sep;
  constexpr double kFar = double(kMaxSegmentsPerSnake);
  auto discsTo = [&](double l) -> int64_t {
    const double k = l * isep;
    if (k < kFar) return int64_t(k);
    return k == k ? int64_t(kFar) : -1;
  };
  const int64_t room0 = kMaxSegmentsPerSnake - sgp;  // discs the pool takes for this body
  // Disc after disc: the next one lies on the first chord whose end reaches its number (the
  // lengths only grow, so the chords before it hold none). A chord whose ends both lie beyond
  // one side of the view is off it: the discs of a run of such chords are only counted, without
  // place or turn.
  pc[nc + 1] = std::numeric_limits<double>::infinity();  // ends the search
  const double vx1 = bpx1, vx2 = bpx2, vy1 = bpy1, vy2 = bpy2;  // the body box
  int64_t laid = 0;  // discs so far
  const size_t exact = plain ? 0 : 4 * whole;  // chords without a length in sd
  for (size_t i = 0; laid < room0; ++i) {
    const double next = double(laid + 1);
    while (pc[i + 1] * isep < next) ++i;
    if (i >= nc) break;
    if (ss[i] & ss[i + 1]) {
      const size_t j = firstOnView(ss, i + 1, nc);
      const int64_t k = std::min(discsTo(pc[j]), room0);
      if (k < 0) break;
      const int at = sgp;
      reserveSegments(size_t(at) + size_t(k - laid));
      if (k > laid) {
        for (int64_t q = 0; q < k - laid; ++q) segments[size_t(at) + size_t(q)].iiv = false;
        sgp = at + int(k - laid);
        off_spans.push_back({at, sgp});
        laid = k;
      }
      i = j - 1;
      continue;
    }
    const int64_t k = std::min(discsTo(pc[i + 1]), room0);
    if (k < 0) break;
    const int at = sgp;
    reserveSegments(size_t(at) + size_t(k - laid));
    const double x0 = sx[i], y0 = sy[i];
    const double dx = sx[i + 1] - x0, dy = sy[i + 1] - y0;
    // the wide sums are exact, so there a chord's length is the difference of its ends' lengths
    const double inv = 1 / (i < exact ? pc[i + 1] - pc[i] : sd[i]), p0 = pc[i];
    // toward the tail; the turn's cosine and sine come with the table's angle
    Turn turn;
    int row = -1, col = 0;
    if (tables) {
      if (dx >= -15 && dx < 15 && dy >= -15 && dy < 15) {
        row = int(dy * 8 + 128), col = int(dx * 8 + 128);
      } else if (dx >= -127 && dx < 127 && dy >= -127 && dy < 127) {
        row = int(dy + 128), col = int(dx + 128);
      }
      if (row < 0 || row > 255 || col < 0 || col > 255) row = -1;
    }
    if (row >= 0) {
      turn = at2turn[size_t(row * 256 + col)];
    } else {
      turn.ang = std::atan2(dy, dx);
      turn.cs = std::cos(float(turn.ang));
      turn.sn = std::sin(float(turn.ang));
    }
    // (the pool and the view box in locals: the stores into the pool could alias them)
    Segment* const pool = segments.data();
    float* const cs = seg_cos.data();
    float* const sn = seg_sin.data();
    size_t g = size_t(sgp);
    for (int64_t q = laid + 1; q <= k; ++q, ++g) {
      const double f = (double(q) * sep - p0) * inv;
      Segment& s = pool[g];
      s.x = x0 + dx * f;
      s.y = y0 + dy * f;
      s.ang = turn.ang;
      s.iiv = s.x >= vx1 && s.x <= vx2 && s.y >= vy1 && s.y <= vy2;
      cs[g] = turn.cs;
      sn[g] = turn.sn;
    }
    sgp = int(g);
    laid = k;
  }

  // the tail end
  const double ax = sx[nc], ay = sy[nc];
  const double a0x = nc ? sx[nc - 1] : hx, a0y = nc ? sy[nc - 1] : hy;
  const int at = sgp;
  Segment& g = nextSegment();
  g.x = ax;
  g.y = ay;
  g.ang = segmentAngle(at2lt, ax - a0x, ay - a0y);
  g.iiv = inBodyBox(ax, ay);
  seg_cos[size_t(at)] = std::cos(float(g.ang));
  seg_sin[size_t(at)] = std::sin(float(g.ang));
}

void Main::drawSnake(Snake& o) {
  buildSegments(o);

  // fades: aa for the whole snake, om for the boost, m takes the shadows away while boosting
  const double live = o.alive_amt * (1 - o.dead_amt);
  const double aa = live * live;
  const bool boosting = o.tsp > o.fsp;
  double om = 0, m = 1;
  if (boosting) {
    const double range = o.msp - o.ssp;
    const double k = range > 0 ? std::clamp((o.tsp - o.ssp) / range, 0.0, 1.0) : 1.0;
    om = live * k;
    m = 1 - om;
  }
  const double am = aa * m;
  const double lsz = 29 * o.sc / 64;
  const int rbl = std::max(1, std::min(o.rbl, int(o.rbcs.size())));
  // the colour at place i < rbl of the pattern, and that of disc j
  auto colourOf = [&](int i) {
    int c = o.rbcs.empty() ? o.cv : o.rbcs[size_t(i)];
    return c >= 0 && c < int(kmc_iis.size()) ? c : -1;
  };
  auto colourAt = [&](int j) { return colourOf(j % rbl); };
  // the pattern's colours, once for each run of one colour
  auto eachColour = [&](auto&& f) {
    for (int i = 0; i < rbl; ++i) {
      const int c = colourOf(i);
      if (c >= 0 && (i == 0 || c != colourOf(i - 1))) f(c);
    }
  };

  if (snake_batch) {
    gpu::QuadBatch& b = *snake_batch;
    // the regions of the pictures this snake uses, taken once for all its discs
    shadow_sprite = spriteOf(ksmc_ii);
    if (disc_sprites.size() < kmc_iis.size() * kShadesPerColour) disc_sprites.resize(kmc_iis.size() * kShadesPerColour);
    eachColour([&](int c) {
      for (size_t sh = 0; sh < kShadesPerColour; ++sh)
        disc_sprites[size_t(c) * kShadesPerColour + sh] =
            sh < kmc_iis[size_t(c)].size() ? spriteOf(kmc_iis[size_t(c)][sh]) : Sprite{};
    });
    const float k = float(lsz);
    const Sprite& ring = shadow_sprite;
    const bool shadows = o.has_shadow && ring.valid();
    const uint32_t discColour = gpu::packColor(0xFFFFFF, float(aa));
    const uint32_t farShadow = gpu::packColor(0xFFFFFF, float(am * 0.4));
    bool drawn = false;
#ifdef WRENDAL_WIDE_PIECES
    static const bool wide = __builtin_cpu_supports("avx512f") && __builtin_cpu_supports("avx512vl") &&
                             __builtin_cpu_supports("avx512dq");
    if (wide && !plain_discs) {
      // the quads' words but the corners per picture, and the size and pivot all discs share
      // (pictures of more than one size are drawn one by one below)
      if (disc_looks.size() < disc_sprites.size()) disc_looks.resize(disc_sprites.size());
      const Sprite* shape = nullptr;
      bool oneShape = true;
      auto bits = [](float f) { return std::bit_cast<uint32_t>(f); };
      eachColour([&](int c) {
        for (size_t sh = 0; sh < kShadesPerColour; ++sh) {
          const size_t at = size_t(c) * kShadesPerColour + sh;
          const Sprite& s = disc_sprites[at];
          DiscLook& look = disc_looks[at];
          look.w[0] = bits(s.u0), look.w[1] = bits(s.v0), look.w[2] = bits(s.u1), look.w[3] = bits(s.v1);
          look.w[4] = discColour;
          look.tex = s.tex ? s.tex->get() : nullptr;
          if (!s.tex) continue;
          if (!shape) shape = &s;
          oneShape = oneShape && bits(s.w) == bits(shape->w) && bits(s.h) == bits(shape->h) &&
                     bits(s.px) == bits(shape->px) && bits(s.py) == bits(shape->py);
        }
      });
      if (oneShape) {
        const DiscShape d{k, shape ? shape->w : 0, shape ? shape->h : 0, shape ? shape->px : 0, shape ? shape->py : 0,
                          ring.w, ring.h, ring.px, ring.py};
        DiscCorners* const rows = room(disc_corners, size_t(sgp) + 8);
        RingCorners* const rings = room(ring_corners, size_t(sgp) + 8);
        // every stretch between the runs off the view
        int from = 0;
        for (size_t r = 0; r <= off_spans.size(); ++r) {
          const int to = r < off_spans.size() ? off_spans[r].first : sgp;
          if (to > from) discCorners8(segments.data(), seg_cos.data(), seg_sin.data(), from, to, d, rows, rings);
          if (r < off_spans.size()) from = off_spans[r].second;
        }
        const DiscDraw draw{segments.data(), sgp, off_spans.data(), off_spans.size(),
                            o.rbcs.empty() ? nullptr : o.rbcs.data(), o.cv, rbl, int(kmc_iis.size()),
                            disc_looks.data(), disc_sprites.data(), rows, rings, shadows, &ring, farShadow, am};
        putDiscs8(b, draw);
        drawn = true;
      }
    }
#endif
    // one by one
    if (!drawn) {
      auto shadow = [&](const Segment& s, double alpha) {
        if (b.useTexture(*ring.tex)) putUpright(b, ring, float(s.x), float(s.y), k, gpu::packColor(0xFFFFFF, float(alpha)));
      };
      // near the head the shadows lie under everything
      if (shadows) {
        for (int j = std::min(8, sgp - 1); j >= 0; --j) {
          const Segment& s = segments[size_t(j)];
          if (s.iiv) shadow(s, am * 0.4 * (1 - j / 9.0));
        }
      }
      // tail to head; each shadow covers the discs behind it and lies under its own disc and
      // the two in front of it
      // j % rbl counted down with j; a missing shade or colour left its sprite empty above
      int jc = sgp > 0 ? (sgp - 1) % rbl : 0;
      // runs of discs off the view (off_spans, ascending), walked down with j. The lists are read
      // through locals: the quads written into the batch could alias the lists' own pointers.
      const Segment* const seg = segments.data();
      const float* const segCos = seg_cos.data();
      const float* const segSin = seg_sin.data();
      const Sprite* const sprites = disc_sprites.data();
      const int* const pattern = o.rbcs.empty() ? nullptr : o.rbcs.data();
      const int colours = int(kmc_iis.size());
      const std::pair<int, int>* const spans = off_spans.data();
      size_t span = off_spans.size();
      for (int j = sgp - 1; j >= 0; --j, jc = jc ? jc - 1 : rbl - 1) {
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
        const int c = pattern ? pattern[jc] : o.cv;
        if (c < 0 || c >= colours) continue;
        const Sprite& disc = sprites[size_t(c) * kShadesPerColour + size_t(shade)];
        if (disc.tex && b.useTexture(*disc.tex)) putSprite(b, disc, float(s.x), float(s.y), segCos[j], segSin[j], k, discColour);
      }
    }
  }

  drawAntenna(o, aa);

  if (snake_add_batch) {
    gpu::QuadBatch& b = *snake_add_batch;
    // bright bands run down the body while boosting
    if (boosting) {
      // the glows' regions taken once per snake
      if (glow_sprites.size() < kmc_add_iis.size()) glow_sprites.resize(kmc_add_iis.size());
      eachColour([&](int c) {
        if (c < int(kmc_add_iis.size())) glow_sprites[size_t(c)] = spriteOf(kmc_add_iis[size_t(c)]);
      });
      for (int j = sgp - 1; j >= 0; --j) {
        const Segment& s = segments[size_t(j)];
        if (!s.iiv || j % 3 != 0) continue;
        const int c = colourAt(j);
        if (c < 0 || c >= int(kmc_add_iis.size())) continue;
        stampSprite(b, glow_sprites[size_t(c)], s.x, s.y, 0, lsz * 1.5, lsz * 1.5, 0xFFFFFF,
                    aa * om * (0.5 + 0.5 * std::cos(j / 4.0 - o.sfr)));
      }
    }
    // a dying snake flickers in its main colour
    if (o.dead && o.cv >= 0 && o.cv < int(kmc_add_iis.size())) {
      const double f = (0.3 + 0.3 * std::fabs(std::sin(5 * pi1 * o.dead_amt))) * std::sin(pi1 * o.dead_amt);
      gpu::Image& img = kmc_add_iis[size_t(o.cv)];
      for (int j = sgp - 1; j >= 0; --j) {
        const Segment& s = segments[size_t(j)];
        if (!s.iiv || j % 3 != 0) continue;
        stamp(b, img, s.x, s.y, s.ang, lsz, lsz, 0xFFFFFF, f * (0.6 + 0.4 * std::cos(j / 4.0 - 15 * o.dead_amt)));
      }
    }
  }

  drawEyes(o, aa);
}

void Main::drawBorder() {
  if (!snake_batch || !border_ii.texture.valid() || !(gameRadius > 0)) return;
  if (!(std::fabs(gameRadius - view_dist) < 4000)) return;
  const double R = gameRadius, R98 = gameRadius98;
  // 41 pieces 100 apart along the rim, centred on the view's direction
  for (int j = -2000; j <= 2000; j += 100) {
    const double a = view_ang + j / R;
    stamp(*snake_batch, border_ii, R + std::cos(a) * R98, R + std::sin(a) * R98, a, 20, 20, 0xFFFFFF, 1);
  }
}

}  // namespace wrendal

// The body kernels in eight lanes of AVX-512 (F, VL, DQ): the curve eight pieces at a time and the
// discs' quads eight at a time. Only the functions marked WRENDAL_AVX512 are compiled for those
// instructions (by their target attribute, not by flags for the whole file), so nothing this file
// shares with the rest of the program (the standard library's inline functions) can carry them;
// they run only once the level is chosen (body_kernels.cpp). These processors have fused
// multiply-adds, which round once where the plain code rounds twice: the file is compiled without
// contraction (CMakeLists.txt), so every lane works out the plain code's bits.
#ifdef WRENDAL_X86_KERNELS
#include <immintrin.h>

#include <algorithm>
#include <bit>
#include <cstddef>

#include "gpu/display.h"
#include "render/body_kernels_lanes.h"
#include "render/stamp.h"
#include "world/entities.h"

#define WRENDAL_AVX512 gnu::target("avx512f,avx512vl,avx512dq")

namespace wrendal::kernels {

namespace {

// Lanes moved up by n, the lowest n from the top of before: the lane before each one.
template <int n>
[[WRENDAL_AVX512]] inline __m512d shiftedIn(__m512d before, __m512d v) {
  return (__m512d)__builtin_shufflevector((v8d)before, (v8d)v, 8 - n, 9 - n, 10 - n, 11 - n, 12 - n, 13 - n, 14 - n,
                                          15 - n);
}

// Four vectors of eight pieces, one per sample of a piece, into the lists' order (a piece's four
// samples one after another): out[j] holds pieces 2j and 2j + 1.
[[WRENDAL_AVX512]] inline void samplesInOrder(const __m512d (&s)[4], __m512d (&out)[4]) {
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
[[WRENDAL_AVX512]] inline __m256i sidesOf(__m512d x, __m512d y, const __m512d (&box)[4]) {
  const __m256i x1 = _mm256_maskz_mov_epi32(_mm512_cmp_pd_mask(x, box[0], _CMP_LT_OQ), _mm256_set1_epi32(1));
  const __m256i x2 = _mm256_maskz_mov_epi32(_mm512_cmp_pd_mask(x, box[1], _CMP_GT_OQ), _mm256_set1_epi32(2));
  const __m256i y1 = _mm256_maskz_mov_epi32(_mm512_cmp_pd_mask(y, box[2], _CMP_LT_OQ), _mm256_set1_epi32(4));
  const __m256i y2 = _mm256_maskz_mov_epi32(_mm512_cmp_pd_mask(y, box[3], _CMP_GT_OQ), _mm256_set1_epi32(8));
  return _mm256_or_si256(_mm256_or_si256(x1, x2), _mm256_or_si256(y1, y2));
}

}  // namespace

// sampleWholePiecesLanes4 in eight lanes, one piece a lane: a piece's
// point and midpoints are then plain loads, its four samples four vectors, put into the lists'
// order only when they are stored. A chord's table entry is worked out from its cell rather than
// read: one root of eight cells' centres costs less than fetching eight entries, and gives the
// very entries (the squares and their sum are exact in a float, and a double root rounded to a
// float is the float root). Each lane works out the very same bits. A last short run of pieces
// runs in the lower lanes alone.
[[WRENDAL_AVX512]] bool sampleWholePieces8(const WholePieces& w) {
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

namespace {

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
[[WRENDAL_AVX512]] void discCorners8(const Segment* seg, const float* segCos, const float* segSin, int from,
                                  int to, const DiscShape& d, DiscScratch::Corners* rows,
                                  DiscScratch::RingCorners* rings) {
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
[[WRENDAL_AVX512, gnu::always_inline]] inline void putQuadWords(gpu::QuadBatch::Run& run, __m512 lo, __m256 hi) {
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
[[WRENDAL_AVX512, gnu::always_inline]] inline __m256 lookOf(const Sprite& s, uint32_t rgba) {
  return _mm256_castsi256_ps(_mm256_setr_epi32(int(std::bit_cast<uint32_t>(s.u0)), int(std::bit_cast<uint32_t>(s.v0)),
                                               int(std::bit_cast<uint32_t>(s.u1)), int(std::bit_cast<uint32_t>(s.v1)),
                                               int(rgba), 0, 0, 0));
}

// The quad x0 y0 u0 v0 c  x1 y1 u1 v0 c  x2 y2 u0 v1 c  x3 y3 u1 v1 c of a disc (corners as in
// DiscCorners) and of a shadow (left top right bottom), from the corners in the first lanes and the
// look in lanes 16 up (8 up for the last four words).
[[WRENDAL_AVX512, gnu::always_inline]] inline void putDiscQuad(gpu::QuadBatch::Run& run, const float* corners,
                                                                    __m256 look) {
  const __m512i lo = _mm512_setr_epi32(0, 1, 16, 17, 20, 2, 3, 18, 17, 20, 4, 5, 16, 19, 20, 6);
  const __m256i hi = _mm256_setr_epi32(7, 10, 11, 12, 0, 0, 0, 0);
  const __m256 c = _mm256_load_ps(corners);
  putQuadWords(run, _mm512_permutex2var_ps(_mm512_castps256_ps512(c), lo, _mm512_castps256_ps512(look)),
               _mm256_permutex2var_ps(c, hi, look));
}
[[WRENDAL_AVX512, gnu::always_inline]] inline void putRingQuad(gpu::QuadBatch::Run& run, const float* corners,
                                                                    __m256 look) {
  const __m512i lo = _mm512_setr_epi32(0, 1, 16, 17, 20, 2, 1, 18, 17, 20, 0, 3, 16, 19, 20, 2);
  const __m256i hi = _mm256_setr_epi32(3, 10, 11, 12, 0, 0, 0, 0);
  const __m256 c = _mm256_castps128_ps256(_mm_load_ps(corners));
  putQuadWords(run, _mm512_permutex2var_ps(_mm512_castps256_ps512(c), lo, _mm512_castps256_ps512(look)),
               _mm256_permutex2var_ps(c, hi, look));
}


// The body's shadows and discs in putBodyDiscs's order, from the corners discCorners8 each quad is its corners and its picture's words put together by two permutes.
[[WRENDAL_AVX512]] void putDiscsInOrder(gpu::QuadBatch& b, const DiscDraw& d, const DiscScratch::Look* const looks,
                                const DiscScratch::Corners* const rows, const DiscScratch::RingCorners* const rings) {
  // (all in locals: the quads' stores could alias anything read through d)
  gpu::QuadBatch::Run run(b);
  const Segment* const seg = d.seg;
  const std::pair<int, int>* const spans = d.spans;
  const int* const pattern = d.pattern;
  const int n = d.n, cv = d.cv, rbl = d.rbl, colours = d.colours;
  const Sprite* const sprites = d.sprites;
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
    const size_t at = size_t(c) * kShades + size_t(shade);
    const DiscScratch::Look& look = looks[at];
    if (!accepts(look.tex, sprites[at].tex)) continue;
    putDiscQuad(run, rows[j].w, _mm256_load_ps(reinterpret_cast<const float*>(look.w)));
  }
  run.done();
}

}  // namespace

// The discs eight at a time, where every picture of the pattern has one size and pivot (the
// corners are then worked out for all discs at once).
[[WRENDAL_AVX512]] bool putDiscs8(gpu::QuadBatch& b, const DiscDraw& d, DiscScratch& scratch) {
  // the quads' words but the corners per picture, and the size and pivot all discs share
  const size_t pictures = size_t(d.colours) * kShades;
  DiscScratch::Look* const looks = room(scratch.looks, pictures);
  const Sprite* shape = nullptr;
  bool oneShape = true;
  auto bits = [](float f) { return std::bit_cast<uint32_t>(f); };
  for (int i = 0; i < d.rbl; ++i) {
    const int c = d.pattern ? d.pattern[i] : d.cv;
    if (c < 0 || c >= d.colours || (i > 0 && c == (d.pattern ? d.pattern[i - 1] : d.cv))) continue;
    for (size_t sh = 0; sh < kShades; ++sh) {
      const size_t at = size_t(c) * kShades + sh;
      const Sprite& s = d.sprites[at];
      DiscScratch::Look& look = looks[at];
      look.w[0] = bits(s.u0), look.w[1] = bits(s.v0), look.w[2] = bits(s.u1), look.w[3] = bits(s.v1);
      look.w[4] = d.discColour;
      look.tex = s.tex ? s.tex->get() : nullptr;
      if (!s.tex) continue;
      if (!shape) shape = &s;
      oneShape = oneShape && bits(s.w) == bits(shape->w) && bits(s.h) == bits(shape->h) &&
                 bits(s.px) == bits(shape->px) && bits(s.py) == bits(shape->py);
    }
  }
  if (!oneShape) return false;
  const Sprite& ring = *d.ring;
  const DiscShape shapes{d.k, shape ? shape->w : 0, shape ? shape->h : 0, shape ? shape->px : 0, shape ? shape->py : 0,
                         ring.w, ring.h, ring.px, ring.py};
  DiscScratch::Corners* const rows = room(scratch.corners, size_t(d.n) + 8);
  DiscScratch::RingCorners* const rings = room(scratch.rings, size_t(d.n) + 8);
  // every stretch between the runs off the view
  int from = 0;
  for (size_t r = 0; r <= d.nspans; ++r) {
    const int to = r < d.nspans ? d.spans[r].first : d.n;
    if (to > from) discCorners8(d.seg, d.cs, d.sn, from, to, shapes, rows, rings);
    if (r < d.nspans) from = d.spans[r].second;
  }
  putDiscsInOrder(b, d, looks, rows, rings);
  return true;
}

}  // namespace wrendal::kernels

#endif  // WRENDAL_X86_KERNELS

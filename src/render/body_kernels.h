#pragma once
// The inner loops of a snake's body, behind one flat interface over plain data: the curve's whole
// pieces (samples, which sides of the view they lie beyond, running lengths) and the quads of the
// discs and their shadows. Each runs at a vector level: the portable one, or one that needs the
// processor's wider vectors. Every level gives the same bits; which one runs is chosen in one
// place (body_kernels.cpp), logged, and can be forced (wrendal --simd).
//
//   body_kernels.cpp         the level, the portable curve, the discs one by one
//   body_kernels_avx2.cpp    the portable curve compiled for AVX2
//   body_kernels_avx512.cpp  the curve eight pieces at a time, the discs eight at a time
//
// A build for another processor leaves the last two out (WRENDAL_X86_KERNELS unset) and runs the
// portable level alone.
#include <cstddef>
#include <cstdint>
#include <iterator>
#include <memory>
#include <optional>
#include <string_view>
#include <utility>
#include <vector>

namespace gpu {
class QuadBatch;
class Texture;
}  // namespace gpu

namespace wrendal {

struct SnakePoint;
struct Sprite;

// One drawn body disc: where it sits, its turn, and whether it is in view (the world renderer's
// segment pool).
struct Segment {
  double ang = 0;
  double x = 0, y = 0;
  bool iiv = false;
};

// ===== the level

enum class SimdLevel : uint8_t { plain, avx2, avx512 };
inline constexpr SimdLevel kSimdLevels[] = {SimdLevel::plain, SimdLevel::avx2, SimdLevel::avx512};

const char* simdLevelName(SimdLevel level);  // "plain", "avx2", "avx512"
std::optional<SimdLevel> simdLevelNamed(std::string_view name);
// The processor has what the level needs and this build carries its kernels.
bool simdLevelAvailable(SimdLevel level);
// The level in use: until one is asked for, the best available one (logged when first taken).
SimdLevel simdLevel();
// The level taken when `asked` is asked for (none: the best) where the levels `has` are available:
// the best available one at or below it.
SimdLevel simdLevelFor(std::optional<SimdLevel> asked, const bool (&has)[std::size(kSimdLevels)]);
// Uses the level asked for (none: the best available). One the processor lacks falls back to the
// best available below it, with a log line. Returns the level now in use.
SimdLevel useSimdLevel(std::optional<SimdLevel> asked);

// ===== scratch

// Grows a scratch list to at least n entries; it never shrinks, so a frame allocates nothing once
// the biggest snake has been drawn.
template <class T>
inline T* room(std::vector<T>& v, size_t n) {
  if (v.size() < n) v.resize(n + n / 4);
  return v.data();
}

// ===== the curve

// The chord length table in sixteenths for components below 15, folded on its diagonal (the table
// is symmetric): 29k floats that stay in the cache while a body is sampled.
struct FoldedLengths {
  static constexpr int kSide = 240;  // 15 × 16
  float v[kSide * (kSide + 1) / 2];
  FoldedLengths();
};
const FoldedLengths& foldedLengths();

struct WholePieces {
  const double *qx, *qy;  // points, the head first
  size_t whole;
  double ts[4];           // the sample parameters of a piece
  const float* table;     // FoldedLengths::v
  double x1, x2, y1, y2;  // the box of which sides a sample lies beyond
  double *sx, *sy, *pc;   // samples and running lengths out
  int32_t* ss;            // which sides of the box each sample lies beyond
  // Points to fetch meanwhile (the next body's, newest first: ahead[-1 - i] for i < fetch), `each`
  // at every eight pieces.
  const std::unique_ptr<SnakePoint>* ahead;
  size_t fetch, each;
};

// The whole pieces of a body, four samples a piece: the samples, their sides and the running
// length of their chords (lengths from the table, so a chord's length is exactly the difference of
// two running lengths). False, with the lists unfinished, when a chord is too long for the table
// (or broken): the caller then works the body out one sample at a time.
bool sampleWholePieces(const WholePieces& w);

// ===== the discs

// What putting a body's discs and shadows takes: the pool of discs, its runs off the view, the
// pictures and the fades.
struct DiscDraw {
  const Segment* seg;
  const float *cs, *sn;  // each disc's turn
  int n;                 // discs
  const std::pair<int, int>* spans;  // runs [first, second) off the view, ascending
  size_t nspans;
  const int* pattern;  // colour per disc from the tail, j % rbl; null: cv for all
  int cv, rbl, colours;
  const Sprite* sprites;  // colour × kShades disc pictures (only the pattern's colours filled)
  const Sprite* ring;     // the shadow
  bool shadows;
  float k;                      // the discs' scale
  uint32_t discColour, farShadow;  // packed colours of the discs and of shadows far down the body
  double am;                    // the shadows' fade
};
inline constexpr size_t kShades = 7;  // shades per colour

// The wider levels' scratch: per disc its corners as a quad wants them (x0 y0 x1 y1 x2 y2 x3 y3)
// and its shadow's (left top right bottom), and per picture the quad's other words.
struct DiscScratch {
  struct alignas(32) Corners {
    float w[8];
  };
  struct alignas(16) RingCorners {
    float w[4];
  };
  struct alignas(32) Look {
    uint32_t w[5];  // u0 v0 u1 v1 rgba
    uint32_t pad = 0;
    const gpu::Texture* tex = nullptr;
  };
  std::vector<Corners> corners;
  std::vector<RingCorners> rings;
  std::vector<Look> looks;
};

// The body's shadows and discs into the batch, tail to head: the eight nearest the head's shadows
// first, under everything; then from the tail each disc over the shadow two discs nearer the head.
void putBodyDiscs(gpu::QuadBatch& b, const DiscDraw& d, DiscScratch& scratch);

}  // namespace wrendal

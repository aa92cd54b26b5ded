// The four-lane body curve compiled for AVX2: the same code as the portable level, in 256-bit
// vectors. Only this function carries the instructions (by its target attribute); it runs only once
// the level is chosen (body_kernels.cpp).
#ifdef WRENDAL_X86_KERNELS
#include "render/body_kernels_lanes.h"

namespace wrendal::kernels {

[[gnu::target("avx2")]] bool sampleWholePiecesAvx2(const WholePieces& w) { return sampleWholePiecesLanes4(w); }

}  // namespace wrendal::kernels

#endif  // WRENDAL_X86_KERNELS

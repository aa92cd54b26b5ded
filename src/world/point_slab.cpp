// Where body points live: chunks of point-sized slots, the lowest free slot of the lowest chunk
// handed out first, so that points made one after another sit side by side in memory. Chunks are
// never given back: a point may outlive the game that made it (a snake kept by a pellet), and the
// game's free list keeps every point it ever made anyway.
#include <algorithm>
#include <array>
#include <bit>
#include <climits>
#include <cstdint>
#include <cstring>
#include <mutex>
#include <new>
#include <stdexcept>
#include <vector>

#include "world/entities.h"

#if defined(__SANITIZE_ADDRESS__)
#define WRENDAL_ASAN 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define WRENDAL_ASAN 1
#endif
#endif
#ifdef WRENDAL_ASAN
#include <sanitizer/asan_interface.h>
#endif

namespace wrendal {

namespace {

constexpr size_t kSlot = sizeof(SnakePoint);
constexpr size_t kSlotsPerChunk = 512;  // 64 KiB
constexpr size_t kWords = kSlotsPerChunk / 64;
constexpr size_t kChunkBytes = kSlot * kSlotsPerChunk;

// A free slot is off limits to the address checker, as freed heap memory is.
inline void offLimits(void* p, size_t n) {
#ifdef WRENDAL_ASAN
  ASAN_POISON_MEMORY_REGION(p, n);
#else
  (void)p;
  (void)n;
#endif
}
inline void inUse(void* p, size_t n) {
#ifdef WRENDAL_ASAN
  ASAN_UNPOISON_MEMORY_REGION(p, n);
#else
  (void)p;
  (void)n;
#endif
}

class PointSlab {
 public:
  void* take() {
    std::lock_guard<std::mutex> lock(mu_);
    size_t c = first_free_;
    while (c < chunks_.size() && chunks_[c].free_count == 0) ++c;
    if (c == chunks_.size()) c = addChunk();
    first_free_ = c;
    Chunk& k = chunks_[c];
    for (size_t w = 0; w < kWords; ++w) {
      if (!k.free[w]) continue;
      const size_t b = size_t(std::countr_zero(k.free[w]));
      k.free[w] &= k.free[w] - 1;
      --k.free_count;
      unsigned char* p = k.base + (w * 64 + b) * kSlot;
      inUse(p, kSlot);
      return p;
    }
    return nullptr;  // not reached: free_count counts the set bits
  }

  void give(void* p) {
    std::lock_guard<std::mutex> lock(mu_);
    auto* at = static_cast<unsigned char*>(p);
    auto it = std::upper_bound(chunks_.begin(), chunks_.end(), at,
                               [](const unsigned char* a, const Chunk& k) { return a < k.base; });
    const size_t off = it == chunks_.begin() ? kChunkBytes : size_t(at - (--it)->base);
    if (off >= kChunkBytes || off % kSlot) {  // not a slot: made by the plain allocator
      ::operator delete(p, std::align_val_t(alignof(SnakePoint)));
      return;
    }
    const size_t slot = off / kSlot;
    const uint64_t bit = uint64_t(1) << (slot % 64);
    if (it->free[slot / 64] & bit) return;  // already free
    it->free[slot / 64] |= bit;
    ++it->free_count;
    offLimits(at, kSlot);
    first_free_ = std::min(first_free_, size_t(it - chunks_.begin()));
  }

 private:
  struct Chunk {
    unsigned char* base = nullptr;
    std::array<uint64_t, kWords> free{};  // a set bit: that slot is free
    size_t free_count = 0;
  };

  // A new chunk, all free, in address order among the others; returns its index. Every chunk
  // before first_free_ is full, and so is every one after it (take looked at them all), so the
  // new one is the first with room.
  size_t addChunk() {
    auto* base = static_cast<unsigned char*>(::operator new(kChunkBytes, std::align_val_t(alignof(SnakePoint))));
    offLimits(base, kChunkBytes);
    Chunk k;
    k.base = base;
    k.free.fill(~uint64_t(0));
    k.free_count = kSlotsPerChunk;
    auto it = std::upper_bound(chunks_.begin(), chunks_.end(), base,
                               [](const unsigned char* a, const Chunk& c) { return a < c.base; });
    const size_t i = size_t(it - chunks_.begin());
    chunks_.insert(it, k);
    return i;
  }

  std::mutex mu_;  // points may be made on any thread
  std::vector<Chunk> chunks_;  // by address
  size_t first_free_ = 0;      // no chunk before this one has a free slot
};

// Never destroyed: points still alive at exit give their slots back to it.
PointSlab& slab() {
  static PointSlab* s = new PointSlab;
  return *s;
}

}  // namespace

void* SnakePoint::operator new(size_t size) {
  if (size != kSlot) return ::operator new(size, std::align_val_t(alignof(SnakePoint)));
  void* p = slab().take();
  if (!p) throw std::bad_alloc();
  return p;
}

void* SnakePoint::operator new(size_t size, std::align_val_t) { return operator new(size); }

void SnakePoint::operator delete(void* p) noexcept {
  if (p) slab().give(p);
}

void SnakePoint::operator delete(void* p, std::align_val_t) noexcept { operator delete(p); }

void growCorrections(SnakePoint& p, size_t n) {
  const size_t had = size_t(p.ecap);
  if (n <= had) return;
  const size_t cap = std::min(std::max({n, 2 * had, size_t(4)}), size_t(INT_MAX));
  if (n > cap) throw std::length_error("correction list");
  double* block = new double[4 * cap]();
  if (had) {
    std::memcpy(block, p.exs, had * sizeof(double));
    std::memcpy(block + cap, p.eys, had * sizeof(double));
    std::memcpy(block + 2 * cap, p.efs, had * sizeof(double));
    std::memcpy(block + 3 * cap, p.ems, had * sizeof(double));
  }
  delete[] p.exs;
  p.exs = block;
  p.eys = block + cap;
  p.efs = block + 2 * cap;
  p.ems = block + 3 * cap;
  p.ecap = int(cap);
}

}  // namespace wrendal

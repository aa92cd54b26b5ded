#pragma once
// The client's one random generator, seeded by --seed so that runs can be repeated.
#include <cstdint>

namespace host {

class Random {
 public:
  explicit Random(uint64_t seed = 0x5eed) { reseed(seed); }
  void reseed(uint64_t seed) { state_ = seed ^ 0x9E3779B97F4A7C15ull; }
  // A real in [0, 1), like the platform's Math.random().
  double next() { return double(nextU64() >> 11) * (1.0 / 9007199254740992.0); }
  // An integer in [0, n); 0 when n <= 0.
  int below(int n) { return n <= 0 ? 0 : int(next() * n); }
  uint64_t nextU64() {
    // splitmix64: tiny, fast, and good enough for gameplay randomness.
    uint64_t z = (state_ += 0x9E3779B97F4A7C15ull);
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
    return z ^ (z >> 31);
  }

 private:
  uint64_t state_;
};

}  // namespace host

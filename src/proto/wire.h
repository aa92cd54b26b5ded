#pragma once
// Wire encodings of the game protocol: unsigned big-endian integers of 1 to 4 bytes and the
// fixed-scale fields built on them. Decoders take a frame and an offset the caller has checked;
// encoders round to the nearest step and clamp to the field's range.
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <vector>

#include "rules/constants.h"  // angles travel in the game's own units

namespace proto {

using rules::pi2;

inline uint32_t readU8(const uint8_t* p) { return p[0]; }
inline uint32_t readU16(const uint8_t* p) { return uint32_t(p[0]) << 8 | p[1]; }
inline uint32_t readU24(const uint8_t* p) { return uint32_t(p[0]) << 16 | uint32_t(p[1]) << 8 | p[2]; }
inline uint32_t readU32(const uint8_t* p) {
  return uint32_t(p[0]) << 24 | uint32_t(p[1]) << 16 | uint32_t(p[2]) << 8 | p[3];
}
// An unsigned big-endian number of `width` bytes (1 to 4).
inline uint32_t readUBE(const uint8_t* p, int width) {
  uint32_t v = 0;
  for (int i = 0; i < width; ++i) v = v << 8 | p[i];
  return v;
}

// Field decoders (the value each encoding stands for).
inline double angle8(const uint8_t* p) { return readU8(p) * pi2 / 256; }
inline double angle16(const uint8_t* p) { return readU16(p) * pi2 / 65535; }
inline double angle24(const uint8_t* p) { return readU24(p) * pi2 / 16777215; }
inline double speed8(const uint8_t* p) { return readU8(p) / 18.0; }
inline double speed16(const uint8_t* p) { return readU16(p) / 1000.0; }
inline double frac24(const uint8_t* p) { return readU24(p) / 16777215.0; }
inline double coord16(const uint8_t* p) { return readU16(p); }
inline double coord24(const uint8_t* p) { return readU24(p) / 5.0; }
inline int digit8(const uint8_t* p) { return int(readU8(p)) - 48; }

// Builds a frame payload field by field.
class WireWriter {
 public:
  std::vector<uint8_t> bytes;

  WireWriter& u8(uint32_t v) { return put(v, 1); }
  WireWriter& u16(uint32_t v) { return put(v, 2); }
  WireWriter& u24(uint32_t v) { return put(v, 3); }
  WireWriter& u32(uint32_t v) { return put(v, 4); }
  WireWriter& put(uint32_t v, int width) {
    for (int i = width - 1; i >= 0; --i) bytes.push_back(uint8_t(v >> (8 * i)));
    return *this;
  }
  WireWriter& raw(const void* data, size_t n) {
    auto* p = static_cast<const uint8_t*>(data);
    bytes.insert(bytes.end(), p, p + n);
    return *this;
  }

  // Angles are taken modulo 2π first, so any heading can be written.
  WireWriter& angle8(double a) { return u8(uint32_t(std::lround(wrap(a) * 256 / pi2)) & 0xFF); }
  WireWriter& angle16(double a) { return u16(scaled(wrap(a) * 65535 / pi2, 65535)); }
  WireWriter& angle24(double a) { return u24(scaled(wrap(a) * 16777215 / pi2, 16777215)); }
  WireWriter& speed8(double s) { return u8(scaled(s * 18, 255)); }
  WireWriter& speed16(double s) { return u16(scaled(s * 1000, 65535)); }
  WireWriter& frac24(double f) { return u24(scaled(f * 16777215, 16777215)); }
  WireWriter& coord16(double c) { return u16(scaled(c, 65535)); }
  WireWriter& coord24(double c) { return u24(scaled(c * 5, 16777215)); }
  WireWriter& digit8(int d) { return u8(uint32_t(48 + d) & 0xFF); }

 private:
  static double wrap(double a) {
    double r = std::fmod(a, pi2);
    return r < 0 ? r + pi2 : r;
  }
  static uint32_t scaled(double v, uint32_t max) {
    if (!(v > 0)) return 0;  // also NaN
    if (v >= max) return max;
    return uint32_t(std::lround(v));
  }
};

}  // namespace proto

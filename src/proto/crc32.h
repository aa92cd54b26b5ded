#pragma once
// The standard CRC-32 (reflected polynomial 0xEDB88320, initial value and final XOR 0xFFFFFFFF),
// the same function as zlib's crc32.
#include <cstddef>
#include <cstdint>
#include <string_view>
#include <vector>

namespace proto {

class CRC32 {
 public:
  static uint32_t calculate(const uint8_t* data, size_t n);
  static uint32_t calculate(const std::vector<uint8_t>& data) { return calculate(data.data(), data.size()); }
  static uint32_t calculate(std::string_view s) {
    return calculate(reinterpret_cast<const uint8_t*>(s.data()), s.size());
  }
  // Continues a running CRC: update(update(0, a), b) == calculate(a + b).
  static uint32_t update(uint32_t crc, const uint8_t* data, size_t n);
};

// The four bytes of a CRC, most significant first, as written on the wire and in files.
inline std::vector<uint8_t> bigEndian32(uint32_t v) {
  return {uint8_t(v >> 24), uint8_t(v >> 16), uint8_t(v >> 8), uint8_t(v)};
}

}  // namespace proto

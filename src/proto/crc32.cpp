/*
 * Computes CRC-32 one byte at a time through a 256-entry table built at compile time.
 */
#include "proto/crc32.h"

#include <array>

namespace proto {

namespace {

constexpr std::array<uint32_t, 256> makeTable() {
  std::array<uint32_t, 256> t{};
  for (uint32_t i = 0; i < 256; ++i) {
    uint32_t c = i;
    for (int k = 0; k < 8; ++k) c = (c & 1) ? 0xEDB88320u ^ (c >> 1) : c >> 1;
    t[i] = c;
  }
  return t;
}

constexpr std::array<uint32_t, 256> kTable = makeTable();

}  // namespace

uint32_t CRC32::update(uint32_t crc, const uint8_t* data, size_t n) {
  // Undoes the final XOR of the previous call, so a finished CRC can be continued; 0 becomes the
  // initial value.
  uint32_t c = crc ^ 0xFFFFFFFFu;
  for (size_t i = 0; i < n; ++i) c = kTable[(c ^ data[i]) & 0xFF] ^ (c >> 8);
  return c ^ 0xFFFFFFFFu;
}

uint32_t CRC32::calculate(const uint8_t* data, size_t n) { return update(0, data, n); }

}  // namespace proto

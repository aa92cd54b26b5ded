/*
 * Writes the payload length highest byte first, then the payload: 300 in two bytes is 01 2C.
 */
#include "proto/frame.h"

namespace proto {

std::vector<uint8_t> encodeFrame(const uint8_t* payload, size_t n, int hbc) {
  hbc = clampHeaderBytes(hbc);
  std::vector<uint8_t> out;
  out.reserve(hbc + n);
  for (int i = hbc - 1; i >= 0; --i) out.push_back(uint8_t(uint64_t(n) >> (8 * i)));
  out.insert(out.end(), payload, payload + n);
  return out;
}

}  // namespace proto

#pragma once
// Upper-case hexadecimal text of bytes, two digits per byte.
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace proto {

class Hex {
 public:
  static std::string hexed(const uint8_t* data, size_t n);
  static std::string hexed(const std::vector<uint8_t>& b) { return hexed(b.data(), b.size()); }
  // The low byte of v.
  static std::string hexedByte(int v);
  // Each character's low byte.
  static std::string hexedStr(std::string_view s);
  // Digit pairs back to bytes. Lower-case digits are read too; a pair with any other character
  // gives 0, and an unpaired last digit is dropped.
  static std::vector<uint8_t> unhexed(std::string_view s);
};

}  // namespace proto

/*
 * Turns bytes into digit pairs, high nibble first, and digit pairs back into bytes.
 */
#include "proto/hex.h"

namespace proto {

namespace {

constexpr char kDigits[] = "0123456789ABCDEF";

void put(std::string& out, uint8_t b) {
  out.push_back(kDigits[b >> 4]);
  out.push_back(kDigits[b & 15]);
}

int digit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  return -1;
}

}  // namespace

std::string Hex::hexed(const uint8_t* data, size_t n) {
  std::string out;
  out.reserve(n * 2);
  for (size_t i = 0; i < n; ++i) put(out, data[i]);
  return out;
}

std::string Hex::hexedByte(int v) {
  std::string out;
  put(out, uint8_t(v & 0xFF));
  return out;
}

std::string Hex::hexedStr(std::string_view s) {
  std::string out;
  out.reserve(s.size() * 2);
  for (char c : s) put(out, uint8_t(c));
  return out;
}

std::vector<uint8_t> Hex::unhexed(std::string_view s) {
  std::vector<uint8_t> out;
  out.reserve(s.size() / 2);
  // Comparing i + 1 with the size, not i with size() - 1, keeps an empty text from wrapping the
  // unsigned bound.
  for (size_t i = 0; i + 1 < s.size(); i += 2) {
    int hi = digit(s[i]), lo = digit(s[i + 1]);
    // A bad pair still takes its place in the result, so the bytes after it keep their positions.
    out.push_back(hi < 0 || lo < 0 ? 0 : uint8_t(hi * 16 + lo));
  }
  return out;
}

}  // namespace proto

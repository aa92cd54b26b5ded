/*
 * Adds a position-dependent amount to each challenge byte after the first, takes the CRC-32 and
 * spells its eight nibbles as letters. Checking computes the same letters again in upper case.
 */
#include "proto/challenge.h"

#include <vector>

#include "proto/constants.h"
#include "proto/crc32.h"

namespace proto {

std::string challengeAnswer(const uint8_t* challenge, size_t n, uint32_t caseBits) {
  // The first challenge byte is not part of the answer.
  uint32_t crc = 0;
  if (n > 1) {
    std::vector<uint8_t> d(n - 1);
    for (size_t i = 0; i + 1 < n; ++i) d[i] = uint8_t(challenge[i + 1] + i * kChallengeAddend);
    crc = CRC32::calculate(d);
  } else {
    crc = CRC32::calculate(nullptr, 0);
  }
  std::string out;
  out.reserve(kChallengeAnswerLength);
  int s = kChallengeStart;
  for (int k = 0; k < 8; ++k) {
    // The highest nibble comes first. With s at 11, a nibble of 5 gives 16, the letter Q; 15 gives
    // 26 and wraps to A.
    int nibble = (crc >> (28 - 4 * k)) & 15;
    char base = (caseBits >> k) & 1 ? 'a' : 'A';
    out.push_back(char(base + (nibble + s) % 26));
    s += kChallengeStep;
  }
  return out;
}

bool verifyChallengeAnswer(const uint8_t* challenge, size_t n, std::string_view answer) {
  if (answer.size() != kChallengeAnswerLength) return false;
  std::string want = challengeAnswer(challenge, n, 0);
  for (size_t i = 0; i < want.size(); ++i) {
    char c = answer[i];
    if (c >= 'a' && c <= 'z') c = char(c - 'a' + 'A');
    if (c != want[i]) return false;
  }
  return true;
}

}  // namespace proto

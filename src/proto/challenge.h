#pragma once
// The answer to a game server's challenge: eight letters derived from the challenge bytes through
// CRC-32, each in upper or lower case at random. The server checks it case-blind.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace proto {

// caseBits: bit k set writes letter k in lower case (the client passes random bits).
std::string challengeAnswer(const uint8_t* challenge, size_t n, uint32_t caseBits);

// Server side: true when `answer` is the eight letters for `challenge`, in any mix of cases.
bool verifyChallengeAnswer(const uint8_t* challenge, size_t n, std::string_view answer);

}  // namespace proto

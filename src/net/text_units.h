#pragma once
// Texts on the game connection travel one byte per character: names and messages we send are
// UTF-16 units cut to their low 8 bits, and every byte we receive is the character with that
// code. Our own texts are UTF-8; these convert at that boundary without trusting the input.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace wrendal {

// UTF-16 units of UTF-8 text; a malformed sequence becomes U+FFFD.
std::u16string utf16Units(std::string_view utf8);
// UTF-8 of UTF-16 units; a lone surrogate becomes U+FFFD.
std::string utf8FromUnits(std::u16string_view units);
// The first n units of a UTF-8 text, as UTF-8 again.
std::string firstUnits(std::string_view utf8, size_t n);
// Each unit reduced to its low 8 bits.
std::vector<uint8_t> lowBytes(std::u16string_view units);
// Bytes received as characters 0 to 255, as UTF-8.
std::string textOfBytes(const uint8_t* p, size_t n);
inline std::string textOfBytes(std::string_view bytes) {
  return textOfBytes(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size());
}

}  // namespace wrendal

#include "filter/text_case.h"

namespace wrendal {
namespace {

// Small letter of a capital in the blocks players' names mostly use; anything else stays.
// Every result has the same UTF-8 length as its capital, so folding never moves later bytes.
char32_t lowerCodePoint(char32_t c) {
  if (c >= 0xC0 && c <= 0xDE && c != 0xD7) return c + 32;                   // À..Þ, not ×
  if (c >= 0x100 && c <= 0x137 && c != 0x130 && (c & 1) == 0) return c + 1;  // Ā..Ķ, not İ
  if (c >= 0x139 && c <= 0x148 && (c & 1) == 1) return c + 1;                // Ĺ..Ň
  if (c >= 0x14A && c <= 0x177 && (c & 1) == 0) return c + 1;                // Ŋ..Ŷ
  if (c == 0x178) return 0xFF;                                               // Ÿ
  if (c >= 0x179 && c <= 0x17E && (c & 1) == 1) return c + 1;                // Ź..Ž
  if (c >= 0x391 && c <= 0x3A9 && c != 0x3A2) return c + 32;                 // Α..Ω
  if (c >= 0x400 && c <= 0x40F) return c + 80;                               // Ѐ..Џ
  if (c >= 0x410 && c <= 0x42F) return c + 32;                               // А..Я
  return c;
}

}  // namespace

std::string lowerText(std::string_view text) {
  std::string out(text);
  const size_t n = out.size();
  for (size_t i = 0; i < n; ++i) {
    unsigned char b = static_cast<unsigned char>(out[i]);
    if (b < 0x80) {
      out[i] = asciiLower(out[i]);
    } else if (b >= 0xC2 && b <= 0xDF && i + 1 < n &&
               (static_cast<unsigned char>(out[i + 1]) & 0xC0) == 0x80) {
      // Every capital we fold is a two-byte sequence; longer ones are copied as they are.
      char32_t c = (char32_t(b & 0x1F) << 6) | (static_cast<unsigned char>(out[i + 1]) & 0x3F);
      char32_t l = lowerCodePoint(c);
      out[i] = static_cast<char>(0xC0 | (l >> 6));
      out[i + 1] = static_cast<char>(0x80 | (l & 0x3F));
      ++i;
    }
  }
  return out;
}

}  // namespace wrendal

/*
 * Converts between UTF-8, UTF-16 units and single bytes. Reading and writing UTF-8 code points is
 * left to proto::nextCodePoint and proto::appendUtf8; surrogate pairs are split and joined here.
 */
#include "net/text_units.h"

#include "proto/text_clean.h"

namespace wrendal {

std::u16string utf16Units(std::string_view s) {
  std::u16string out;
  out.reserve(s.size());
  size_t i = 0;
  while (i < s.size()) {
    uint32_t c = proto::nextCodePoint(s, i);
    if (c >= 0x10000) {
      // U+1F600 leaves 0xF600: the upper bits, 0x3D, give 0xD83D and the low ten, 0x200, give
      // 0xDE00.
      c -= 0x10000;
      out += char16_t(0xD800 + (c >> 10));
      out += char16_t(0xDC00 + (c & 0x3FF));
    } else {
      out += char16_t(c);
    }
  }
  return out;
}

std::string utf8FromUnits(std::u16string_view u) {
  std::string out;
  out.reserve(u.size());
  for (size_t i = 0; i < u.size(); ++i) {
    uint32_t c = u[i];
    if (c >= 0xD800 && c < 0xDC00 && i + 1 < u.size() && u[i + 1] >= 0xDC00 && u[i + 1] < 0xE000) {
      c = 0x10000 + ((c - 0xD800) << 10) + (u[i + 1] - 0xDC00);
      ++i;
    } else if (c >= 0xD800 && c < 0xE000) {
      c = 0xFFFD;
    }
    proto::appendUtf8(out, c);
  }
  return out;
}

std::string firstUnits(std::string_view utf8, size_t n) {
  std::u16string u = utf16Units(utf8);
  // The cut counts units, so it can split a surrogate pair; the half left at the end becomes
  // U+FFFD.
  if (u.size() > n) u.resize(n);
  return utf8FromUnits(u);
}

std::vector<uint8_t> lowBytes(std::u16string_view units) {
  std::vector<uint8_t> out;
  out.reserve(units.size());
  for (char16_t c : units) out.push_back(uint8_t(c & 0xFF));
  return out;
}

std::string textOfBytes(const uint8_t* p, size_t n) {
  std::string out;
  out.reserve(n);
  for (size_t i = 0; i < n; ++i) proto::appendUtf8(out, p[i]);
  return out;
}

}  // namespace wrendal

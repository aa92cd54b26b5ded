/*
 * Converts between UTF-8, UTF-16 units and single-byte text. Malformed input never fails: each bad
 * byte or lone surrogate becomes U+FFFD. Lengths are counted in UTF-16 units, so a character above
 * U+FFFF counts as two.
 */
#include "net/text_units.h"

namespace wrendal {

namespace {

void putUtf8(std::string& out, uint32_t c) {
  if (c < 0x80) {
    out += char(c);
  } else if (c < 0x800) {
    out += char(0xC0 | (c >> 6));
    out += char(0x80 | (c & 0x3F));
  } else if (c < 0x10000) {
    out += char(0xE0 | (c >> 12));
    out += char(0x80 | ((c >> 6) & 0x3F));
    out += char(0x80 | (c & 0x3F));
  } else {
    out += char(0xF0 | (c >> 18));
    out += char(0x80 | ((c >> 12) & 0x3F));
    out += char(0x80 | ((c >> 6) & 0x3F));
    out += char(0x80 | (c & 0x3F));
  }
}

}  // namespace

std::u16string utf16Units(std::string_view s) {
  std::u16string out;
  // Enough for any input: no sequence yields more units than it has bytes.
  out.reserve(s.size());
  size_t i = 0;
  while (i < s.size()) {
    uint8_t b = uint8_t(s[i]);
    uint32_t c = 0;
    size_t len = 0;
    uint32_t min = 0;
    // Continuation bytes, C0, C1 and F5 upwards cannot start a character; they leave len at 0 and
    // are rejected below.
    if (b < 0x80) {
      c = b, len = 1;
    } else if (b >= 0xC2 && b < 0xE0) {
      c = b & 0x1F, len = 2, min = 0x80;
    } else if (b >= 0xE0 && b < 0xF0) {
      c = b & 0x0F, len = 3, min = 0x800;
    } else if (b >= 0xF0 && b < 0xF5) {
      c = b & 0x07, len = 4, min = 0x10000;
    }
    bool ok = len > 0 && i + len <= s.size();
    for (size_t k = 1; ok && k < len; ++k) {
      uint8_t t = uint8_t(s[i + k]);
      if ((t & 0xC0) != 0x80) ok = false;
      c = c << 6 | (t & 0x3F);
    }
    // Rejects overlong forms, values past Unicode's end and encoded surrogates: E0 80 80 decodes
    // to 0, below its minimum of 0x800.
    if (ok && (c < min || c > 0x10FFFF || (c >= 0xD800 && c < 0xE000))) ok = false;
    if (!ok) {
      out += char16_t(0xFFFD);
      // Skip one byte only, so E2 41 gives U+FFFD and then still "A".
      ++i;
      continue;
    }
    i += len;
    if (c >= 0x10000) {
      // U+1F600 leaves 0xF600, which splits into D83D and DE00.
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
    putUtf8(out, c);
  }
  return out;
}

std::string firstUnits(std::string_view utf8, size_t n) {
  std::u16string u = utf16Units(utf8);
  // The cut may split a surrogate pair; the half left over then comes out as U+FFFD.
  if (u.size() > n) u.resize(n);
  return utf8FromUnits(u);
}

std::vector<uint8_t> lowBytes(std::u16string_view units) {
  std::vector<uint8_t> out;
  out.reserve(units.size());
  // Units above 0xFF lose their high byte: U+0141 becomes 0x41.
  for (char16_t c : units) out.push_back(uint8_t(c & 0xFF));
  return out;
}

std::string textOfBytes(const uint8_t* p, size_t n) {
  std::string out;
  out.reserve(n);
  // Each byte is taken as a code point, not as UTF-8: E9 becomes C3 A9. This reverses lowBytes for
  // units up to 0xFF.
  for (size_t i = 0; i < n; ++i) putUtf8(out, p[i]);
  return out;
}

}  // namespace wrendal

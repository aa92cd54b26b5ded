/*
 * Filters text by decoding it to code points, dropping unwanted ones and encoding the rest again,
 * so malformed input can leave only as U+FFFD. cleanText runs that loop under a byte limit.
 * cleanWireText first widens its bytes to UTF-8, passes them through cleanText without a limit,
 * then narrows the result, so both share one drop list.
 */
#include "proto/text_clean.h"

#include <cstdint>

namespace proto {

namespace {

constexpr char32_t kReplacement = 0xFFFD;

}  // namespace

char32_t nextCodePoint(std::string_view s, size_t& i) {
  const auto b = [&](size_t k) { return uint8_t(s[k]); };
  const uint8_t lead = b(i);
  if (lead < 0x80) {
    ++i;
    return lead;
  }
  size_t len = 0;
  char32_t cp = 0, least = 0;
  if ((lead & 0xE0) == 0xC0) len = 2, cp = lead & 0x1F, least = 0x80;
  else if ((lead & 0xF0) == 0xE0) len = 3, cp = lead & 0x0F, least = 0x800;
  else if ((lead & 0xF8) == 0xF0) len = 4, cp = lead & 0x07, least = 0x10000;
  // len is still 0 for a stray continuation byte (0x80 to 0xBF) or a lead of 0xF8 and up.
  if (len == 0 || i + len > s.size()) {
    ++i;
    return kReplacement;
  }
  for (size_t k = 1; k < len; ++k) {
    if ((b(i + k) & 0xC0) != 0x80) {
      // Stepping one byte keeps what follows: E2 41 gives U+FFFD, then "A".
      ++i;
      return kReplacement;
    }
    cp = (cp << 6) | (b(i + k) & 0x3F);
  }
  // The bytes C0 AF decode to 0x2F, below least (0x80), so this overlong "/" is refused.
  if (cp < least || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) {
    ++i;
    return kReplacement;
  }
  i += len;
  return cp;
}

void appendUtf8(std::string& out, char32_t c) {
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

namespace {

bool dropped(char32_t c) {
  return c < 0x20 || (c >= 0x7F && c <= 0x9F) ||  // controls
         c == 0x061C || c == 0x200E || c == 0x200F ||  // bidirectional marks
         (c >= 0x2028 && c <= 0x202E) ||            // line and paragraph separators, embeddings, overrides
         (c >= 0x2066 && c <= 0x2069);              // isolates
}

}  // namespace

std::string cleanText(std::string_view utf8, size_t maxBytes) {
  std::string out;
  std::string one;
  for (size_t i = 0; i < utf8.size();) {
    const char32_t c = nextCodePoint(utf8, i);
    if (dropped(c)) continue;
    one.clear();
    appendUtf8(one, c);
    // Stopping, not skipping, keeps the result a prefix: no shorter later character slips in after
    // a gap.
    if (out.size() + one.size() > maxBytes) break;
    out += one;
  }
  return out;
}

std::string cleanWireText(std::string_view bytes, size_t maxChars) {
  std::string asText;
  // Without the cast, a signed char such as 0xE9 would sign-extend to a huge code point.
  for (char b : bytes) appendUtf8(asText, uint8_t(b));
  const std::string clean = cleanText(asText);
  // back to one byte a character: every character left is one of the codes 0 to 255
  std::string out;
  for (size_t i = 0; i < clean.size() && out.size() < maxChars;) out += char(nextCodePoint(clean, i));
  return out;
}

}  // namespace proto

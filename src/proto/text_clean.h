#pragma once
// Names and messages that came from a peer, made safe to show and to pass on: whatever the bytes,
// the result is valid UTF-8 with no control characters and no bidirectional controls (which would
// reorder the text drawn after them), cut at a character boundary.
#include <cstddef>
#include <string>
#include <string_view>

namespace proto {

// UTF-8 in and out. A malformed sequence (stray byte, overlong form, surrogate, beyond U+10FFFF,
// cut short) becomes U+FFFD; C0 and C1 controls, DEL, line and paragraph separators and the
// bidirectional marks, embeddings, overrides and isolates are dropped; the result holds at most
// maxBytes bytes and never ends inside a character.
std::string cleanText(std::string_view utf8, size_t maxBytes = std::string_view::npos);

// A text as the game connection carries it, one byte a character (codes 0 to 255): the same rule,
// and at most maxChars characters.
std::string cleanWireText(std::string_view bytes, size_t maxChars);

// The code point of UTF-8 text at s[i], advancing i past it; U+FFFD for a malformed sequence,
// which then covers its first byte only (i < s.size()).
char32_t nextCodePoint(std::string_view s, size_t& i);
// c (at most U+10FFFF) as UTF-8, appended to out.
void appendUtf8(std::string& out, char32_t c);

}  // namespace proto

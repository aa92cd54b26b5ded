#pragma once
// Case folding for the filters. Names arrive as UTF-8 from players, so both work on raw bytes and
// never assume the text is valid.
#include <string>
#include <string_view>

namespace wrendal {

inline char asciiLower(char c) { return (c >= 'A' && c <= 'Z') ? char(c + 32) : c; }

// Lower case of UTF-8 text: ASCII, Latin-1, Latin Extended-A, Greek and Cyrillic capitals become
// their small letters (same byte length); every other byte, valid or not, is copied.
std::string lowerText(std::string_view text);

}  // namespace wrendal

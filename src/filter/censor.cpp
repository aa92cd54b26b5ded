// Censor: the rewrite rules and the bad-word test over the built-in lists.
//
//   1. list parsing and loading
//   2. censor: rule matching (separators, look-alikes, case marks) and the rewrite
//   3. ultraSafeHasBadWord: does censor change the text?
//   4. hasBadWord: whole-word and partial lists over a normalised copy
#include "filter/censor.h"

#include <cstddef>
#include <exception>
#include <fstream>
#include <sstream>

#include "base/assets.h"
#include "base/log.h"
#include "filter/text_case.h"

namespace wrendal {

bool Censor::initialized = false;

// ===== 1. list parsing and loading

namespace {

bool isBlank(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; }

std::string_view trim(std::string_view s) {
  while (!s.empty() && isBlank(s.front())) s.remove_prefix(1);
  while (!s.empty() && isBlank(s.back())) s.remove_suffix(1);
  return s;
}

// The entries of a list text: separated by commas or line ends, blanks around them (and so the
// blank of ", ") not part of them, comment lines dropped.
std::vector<std::string> splitEntries(std::string_view text) {
  std::vector<std::string> out;
  size_t start = 0;
  while (start < text.size()) {
    size_t end = text.find('\n', start);
    if (end == std::string_view::npos) end = text.size();
    std::string_view line = text.substr(start, end - start);
    start = end + 1;
    if (trim(line).substr(0, 1) == "#") continue;
    while (true) {
      size_t comma = line.find(',');
      std::string_view entry = trim(line.substr(0, comma));
      if (!entry.empty()) out.emplace_back(entry);
      if (comma == std::string_view::npos) break;
      line.remove_prefix(comma + 1);
    }
  }
  return out;
}

CensorWord makeWord(std::string word) {
  CensorWord w;
  // appended rather than added: GCC 12 misreads " " + std::string as an unbounded copy
  w.padded_word.append(" ").append(word).append(" ");
  w.padded_replacement.append(" ").append(word.size(), '8').append(" ");
  w.word = std::move(word);
  return w;
}

std::vector<CensorWord> parseWords(std::string_view text) {
  std::vector<CensorWord> out;
  for (std::string& e : splitEntries(text)) out.push_back(makeWord(std::move(e)));
  return out;
}

bool readFile(const std::string& path, std::string& out) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return false;
  std::ostringstream ss;
  ss << in.rdbuf();
  out = ss.str();
  return true;
}

bool isSeparator(char c) {
  switch (c) {
    case '\n': case ' ': case '.': case '-': case ',': case '[': case ']': case '^':
    case '\'': case '/': case '_': case '(': case ')': case '*': case ':':
      return true;
    default:
      return false;
  }
}

// Does a (lower-cased) input byte spell this letter of a word? Look-alikes count.
bool spells(char letter, char c) {
  if (c == letter) return true;
  switch (letter) {
    case 'l': return c == '|' || c == '\\' || c == '!' || c == 'i';
    case 'i': return c == '|' || c == '\\' || c == '!' || c == '1' || c == 'l';
    case 'o': return c == '0' || c == '@' || c == 'q';
    case 'a': return c == '4' || c == '@';
    case 'g': return c == '6' || c == '9';
    case 'e': return c == '3';
    case 's': return c == '5';
    default: return false;
  }
}

// Capitals, and the digits that look like capitals, make the replacement's letter a capital.
bool upperMark(char c) {
  return (c >= 'A' && c <= 'Z') || c == '0' || c == '5' || c == '6' || c == '9';
}

}  // namespace

CensorLists CensorLists::parse(std::string_view censor_pairs, std::string_view bad_words_partial,
                               std::string_view good_words_unbroken,
                               std::string_view bad_words_unbroken) {
  CensorLists l;
  int ignored = 0;
  for (const std::string& e : splitEntries(censor_pairs)) {
    size_t colon = e.find(':');
    if (colon == std::string::npos) {
      ++ignored;
      continue;
    }
    CensorPair p;
    p.old_bytes = e.substr(0, colon);
    p.new_bytes = e.substr(colon + 1);
    if (!p.old_bytes.empty() && p.old_bytes.back() == '#') {
      p.old_bytes.pop_back();
      p.word_only = true;
    }
    if (p.old_bytes.empty() || l.cps.size() >= 0xFFFF) {
      ++ignored;
      continue;
    }
    l.cps.push_back(std::move(p));
  }
  if (ignored > 0) base::logf("censor: %d rewrite pairs without a word or ':' ignored", ignored);
  l.bwp = parseWords(bad_words_partial);
  l.gwu = parseWords(good_words_unbroken);
  l.bwu = parseWords(bad_words_unbroken);

  for (int b = 0; b < 256; ++b) {
    char c = static_cast<char>(b);
    if (isSeparator(c)) continue;  // no match starts on a separator
    for (size_t k = l.cps.size(); k-- > 0;) {
      if (spells(l.cps[k].old_bytes[0], asciiLower(c))) l.first[b].push_back(static_cast<std::uint16_t>(k));
    }
  }
  return l;
}

CensorLists CensorLists::load(const std::string& dir) {
  static const char* const names[4] = {"censor_pairs.txt", "bad_words_partial.txt",
                                       "good_words_unbroken.txt", "bad_words_unbroken.txt"};
  std::string texts[4];
  for (int k = 0; k < 4; ++k) {
    std::string path = dir + "/" + names[k];
    if (!readFile(path, texts[k])) base::logf("censor: cannot read %s; that list stays empty", path.c_str());
  }
  return parse(texts[0], texts[1], texts[2], texts[3]);
}

const CensorLists& Censor::init() {
  static const CensorLists lists = CensorLists::load(base::assetDir() + "/lists");
  initialized = true;
  return lists;
}

// ===== 2. censor

namespace {

// Reads a pair's word from the input at i. On success `end` is just past its last letter and
// `marks` holds one case mark per letter; every byte in between is a letter or a separator.
bool matchAt(const CensorPair& p, std::string_view in, size_t i, std::vector<bool>& marks, size_t& end) {
  const std::string& w = p.old_bytes;
  marks.clear();
  size_t pos = i;
  for (size_t j = 0; j < w.size();) {
    if (pos >= in.size()) return false;
    char c = in[pos];
    if (isSeparator(c)) {
      if (p.word_only || j == 0) return false;
      ++pos;
      continue;
    }
    if (!spells(w[j], asciiLower(c))) return false;
    marks.push_back(upperMark(c));
    ++j;
    ++pos;
  }
  end = pos;
  return true;
}

// Writes the matched stretch in[i, end) again with the replacement spread over its letters:
// letter j gets replacement bytes [n*j/m, n*(j+1)/m), separators stay where they were.
void emitReplacement(const CensorPair& p, std::string_view in, size_t i, size_t end,
                     const std::vector<bool>& marks, std::string& out) {
  const size_t m = marks.size(), n = p.new_bytes.size();
  std::string repl = p.new_bytes;
  for (size_t r = 0; r < n; ++r) {
    size_t from;
    if (r == 0) {
      from = 0;
    } else if (r == n - 1) {
      from = m - 1;
    } else {
      from = 1 + (m - 1) * (r - 1) / (n - 1);
      if (from > m - 1) from = m - 1;  // a one-letter word has no middle letters to borrow from
    }
    if (marks[from] && repl[r] >= 'a' && repl[r] <= 'z') repl[r] = static_cast<char>(repl[r] - 32);
  }
  size_t letter = 0;
  for (size_t q = i; q < end; ++q) {
    if (isSeparator(in[q])) {
      out += in[q];
    } else {
      size_t a = n * letter / m, b = n * (letter + 1) / m;
      out.append(repl, a, b - a);
      ++letter;
    }
  }
}

}  // namespace

std::string Censor::censor(std::string_view bytes) { return censor(bytes, init()); }

std::string Censor::censor(std::string_view in, const CensorLists& lists) {
  std::string out;
  out.reserve(in.size());
  std::vector<bool> marks;
  size_t i = 0;
  while (i < in.size()) {
    const auto& tries = lists.first[static_cast<unsigned char>(asciiLower(in[i]))];
    bool matched = false;
    for (std::uint16_t k : tries) {
      size_t end;
      if (matchAt(lists.cps[k], in, i, marks, end)) {
        emitReplacement(lists.cps[k], in, i, end, marks, out);
        i = end;
        matched = true;
        break;
      }
    }
    if (!matched) out += in[i++];
  }
  return out;
}

// ===== 3. ultraSafeHasBadWord

namespace {

// UTF-8 to code points; each broken sequence (its longest valid-looking start) reads as U+FFFD.
std::u32string decodeUtf8(std::string_view s) {
  std::u32string out;
  out.reserve(s.size());
  size_t i = 0;
  while (i < s.size()) {
    unsigned char b = static_cast<unsigned char>(s[i]);
    if (b < 0x80) {
      out += char32_t(b);
      ++i;
      continue;
    }
    size_t len;
    char32_t cp;
    unsigned char lo = 0x80, hi = 0xBF;
    if (b >= 0xC2 && b <= 0xDF) {
      len = 2, cp = b & 0x1F;
    } else if (b >= 0xE0 && b <= 0xEF) {
      len = 3, cp = b & 0x0F;
      if (b == 0xE0) lo = 0xA0;
      if (b == 0xED) hi = 0x9F;
    } else if (b >= 0xF0 && b <= 0xF4) {
      len = 4, cp = b & 0x07;
      if (b == 0xF0) lo = 0x90;
      if (b == 0xF4) hi = 0x8F;
    } else {
      out += char32_t(0xFFFD);
      ++i;
      continue;
    }
    size_t k = 1;
    for (; k < len; ++k) {
      if (i + k >= s.size()) break;
      unsigned char c = static_cast<unsigned char>(s[i + k]);
      if (c < lo || c > hi) break;
      cp = (cp << 6) | (c & 0x3F);
      lo = 0x80, hi = 0xBF;
    }
    out += k == len ? cp : char32_t(0xFFFD);
    i += k;
  }
  return out;
}

}  // namespace

bool Censor::ultraSafeHasBadWord(std::string_view bytes) {
  try {
    return ultraSafeHasBadWord(bytes, init());
  } catch (const std::exception&) {
    return false;
  }
}

bool Censor::ultraSafeHasBadWord(std::string_view bytes, const CensorLists& lists) {
  try {
    return decodeUtf8(censor(bytes, lists)) != decodeUtf8(bytes);
  } catch (const std::exception&) {
    return false;
  }
}

// ===== 4. hasBadWord

bool Censor::hasBadWord(std::string_view bytes) { return hasBadWord(bytes, init()); }

bool Censor::hasBadWord(std::string_view bytes, const CensorLists& lists) {
  // " word word " with every run of anything but a-z and 0-9 read as one blank.
  std::string norm = " ";
  norm.reserve(bytes.size() + 2);
  bool gap = false;
  for (char c : bytes) {
    c = asciiLower(c);
    if ((c >= 'a' && c <= 'z') || (c >= '0' && c <= '9')) {
      norm += c;
      gap = false;
    } else if (!gap) {
      norm += ' ';
      gap = true;
    }
  }
  norm += ' ';

  for (const CensorWord& w : lists.bwu) {
    if (norm.find(w.padded_word) != std::string::npos) return true;
  }
  // Mask good words so the partial texts inside them do not count. The mask keeps the blanks,
  // so a good word right after a masked one (sharing its blank) is found and masked too.
  for (const CensorWord& w : lists.gwu) {
    size_t at = norm.find(w.padded_word);
    while (at != std::string::npos) {
      norm.replace(at, w.padded_word.size(), w.padded_replacement);
      at = norm.find(w.padded_word, at + w.padded_word.size() - 1);
    }
  }
  for (const CensorWord& w : lists.bwp) {
    if (norm.find(w.word) != std::string::npos) return true;
  }
  return false;
}

}  // namespace wrendal

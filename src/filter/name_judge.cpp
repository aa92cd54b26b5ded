// gdnm: may a nickname or message be shown? Three forms of the text are matched against the
// downloaded lists, and long digit runs (phone numbers) are refused outright.
#include <cstddef>

#include "filter/censor.h"
#include "filter/filter_state.h"
#include "filter/text_case.h"

namespace wrendal {
namespace {

bool isAsciiLetter(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }
bool isDigit(char c) { return c >= '0' && c <= '9'; }

// An empty entry would occur in every text and refuse every name; it is never a real entry.
bool anyOccurs(const WordList& list, const std::string& text) {
  for (size_t k = list.size(); k-- > 0;) {
    if (!list[k].empty() && text.find(list[k]) != std::string::npos) return true;
  }
  return false;
}

bool anyEquals(const WordList& list, std::string_view piece) {
  if (piece.empty()) return false;
  for (size_t k = list.size(); k-- > 0;) {
    if (list[k] == piece) return true;
  }
  return false;
}

}  // namespace

bool FilterState::gdnm(std::string_view text) const {
  // Form A: blank runs squeezed, so "bad    word" reads as "bad word".
  std::string form_a;
  form_a.reserve(text.size());
  for (size_t i = 0; i < text.size(); ++i) {
    if (text[i] == ' ' && i > 0 && text[i - 1] == ' ') continue;
    form_a += text[i];
  }

  // Forms G (letters and digits only) and W (words of letters and digits), and the digit count:
  // seven digits with no letter between them look like a phone number.
  std::string form_g, form_w;
  form_g.reserve(text.size());
  form_w.reserve(text.size());
  int digits = 0;
  bool in_gap = false;
  for (char c : text) {
    bool letter = isAsciiLetter(c), digit = isDigit(c);
    if (letter || digit) {
      form_g += c;
      form_w += c;
      in_gap = false;
      if (letter) {
        digits = 0;
      } else if (++digits >= 7) {
        return false;
      }
    } else if (!in_gap) {
      form_w += ' ';
      in_gap = true;
    }
  }

  if (anyOccurs(flt_a, lowerText(form_a))) return false;
  for (char& c : form_g) c = asciiLower(c);
  if (anyOccurs(flt_g, form_g)) return false;
  if (!flt_w.empty()) {
    for (char& c : form_w) c = asciiLower(c);
    std::string_view w = form_w;
    size_t start = 0;
    while (start <= w.size()) {
      size_t end = w.find(' ', start);
      if (end == std::string_view::npos) end = w.size();
      if (anyEquals(flt_w, w.substr(start, end - start))) return false;
      start = end + 1;
    }
  }
  return true;
}

void replaceWordList(WordList& list, const std::vector<std::string>& lines) {
  list.clear();
  appendWordList(list, lines);
}

void appendWordList(WordList& list, const std::vector<std::string>& lines) {
  for (const std::string& line : lines) {
    if (!line.empty()) list.push_back(line);
  }
}

bool FilterState::nicknameRejected(std::string_view nick) const {
  return !gdnm(nick) || Censor::ultraSafeHasBadWord(nick);
}

}  // namespace wrendal

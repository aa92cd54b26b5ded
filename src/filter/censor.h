#pragma once
// Censor: rewrites offensive words into harmless ones while keeping the text's shape (case,
// separators, length spread over the letters), and answers whether a text holds a bad word.
// Its four lists are built in (assets/lists/) and parsed once, on the first call.
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace wrendal {

// One rewrite rule of censor_pairs: "word:replacement", or "word#:replacement" for word_only.
struct CensorPair {
  std::string old_bytes;   // the word, without its "#"
  std::string new_bytes;   // what the word becomes
  bool word_only = false;  // matches only the unbroken spelling, no separators inside
};

// A word of the hasBadWord lists, with its blank-padded forms.
struct CensorWord {
  std::string word;
  std::string padded_word;         // " word "
  std::string padded_replacement;  // " 8888 ": the word masked, same length
};

struct CensorLists {
  std::vector<CensorPair> cps;  // censor_pairs
  std::vector<CensorWord> bwp;  // bad_words_partial
  std::vector<CensorWord> gwu;  // good_words_unbroken
  std::vector<CensorWord> bwu;  // bad_words_unbroken

  // Pairs that can start at a byte, by the byte's lower case, in the order they are tried (the
  // last pair first): saves trying every rule at every position.
  std::vector<std::uint16_t> first[256];

  // Lists in their built-in text forms. A line end also ends an entry, blanks around entries are
  // ignored and lines starting with "#" are comments, so the files can be wrapped and annotated.
  static CensorLists parse(std::string_view censor_pairs, std::string_view bad_words_partial,
                           std::string_view good_words_unbroken, std::string_view bad_words_unbroken);
  // Reads censor_pairs.txt, bad_words_partial.txt, good_words_unbroken.txt and
  // bad_words_unbroken.txt from a folder; a missing file leaves its list empty (and is logged).
  static CensorLists load(const std::string& dir);
};

class Censor {
 public:
  // The text with every rule match rewritten.
  static std::string censor(std::string_view bytes);
  // True if censor would change the text, compared as UTF-8 text; false if censor fails.
  static bool ultraSafeHasBadWord(std::string_view bytes);
  // The list-based yes/no test.
  static bool hasBadWord(std::string_view bytes);

  // The same, over lists of the caller's.
  static std::string censor(std::string_view bytes, const CensorLists& lists);
  static bool ultraSafeHasBadWord(std::string_view bytes, const CensorLists& lists);
  static bool hasBadWord(std::string_view bytes, const CensorLists& lists);

  // The built-in lists, parsed from the asset folder on the first call.
  static const CensorLists& init();
  static bool initialized;
};

}  // namespace wrendal

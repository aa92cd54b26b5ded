#pragma once
// The two small files the web host configures the client with: the name filter's word lists and
// the extra buttons' picture-and-link pairs.
#include <string>
#include <utility>
#include <vector>

namespace wrendal {

struct WordLists {
  std::vector<std::string> flt_a, flt_g, flt_w;
};

// One entry a line; "flt_a:", "flt_g:" or "flt_w:" anywhere on a line switches the list.
WordLists splitWordLists(const std::string& text);
// "image$link$image$link...": the pairs, in order; an unpaired last field is dropped.
std::vector<std::pair<std::string, std::string>> extraButtonPairs(const std::string& text);

}  // namespace wrendal

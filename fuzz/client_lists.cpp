// The two small files the web host configures the client with, as the client splits them: the
// name filter's word lists and the extra buttons' picture-and-link pairs. Input: the file's text;
// its first byte picks which of the two it is read as.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "net/remote_lists.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 1) return 0;
  std::string text(reinterpret_cast<const char*>(data) + 1, size - 1);
  if (data[0] & 1) {
    wrendal::WordLists lists = wrendal::splitWordLists(text);
    size_t bytes = 0;
    for (const auto* list : {&lists.flt_a, &lists.flt_g, &lists.flt_w})
      for (const std::string& e : *list) {
        // entries are whole non-empty lines, never a list header
        if (e.empty() || e.find_first_of("\r\n") != std::string::npos) std::abort();
        if (e.find("flt_a:") != std::string::npos || e.find("flt_g:") != std::string::npos ||
            e.find("flt_w:") != std::string::npos)
          std::abort();
        bytes += e.size();
      }
    if (bytes > text.size()) std::abort();
  } else {
    size_t dollars = 0;
    for (char c : text) dollars += c == '$';
    auto pairs = wrendal::extraButtonPairs(text);
    if (pairs.size() != (dollars + 1) / 2) std::abort();
    for (const auto& [image, link] : pairs)
      if (image.find('$') != std::string::npos || link.find('$') != std::string::npos) std::abort();
  }
  return 0;
}

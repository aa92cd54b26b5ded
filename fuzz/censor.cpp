// Player names and messages are arbitrary bytes: the censor, the bad-word tests and gdnm must take
// anything without reading out of bounds or hanging. The first input line is also used as a rule
// list, so odd rule shapes (one-letter words, empty replacements, separators in words) get run too.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "filter/censor.h"
#include "filter/filter_state.h"
#include "filter/text_case.h"
#include "base/log.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  // Rule lines without ':' are logged; at fuzzing speed that is all the fuzzer would do.
  static const bool quiet = (base::setLogOff(), true);
  (void)quiet;
  std::string_view in(reinterpret_cast<const char*>(data), size);

  std::string out = wrendal::Censor::censor(in);
  bool changed = wrendal::Censor::ultraSafeHasBadWord(in);
  if (out == in && changed) std::abort();  // an unchanged text has no bad word
  wrendal::Censor::hasBadWord(in);

  static const wrendal::FilterState lists = [] {
    wrendal::FilterState f;
    f.flt_a = {"bad word", "\xc3\xa9vil"};
    f.flt_g = {"badword"};
    f.flt_w = {"ass", "nasty"};
    return f;
  }();
  lists.gdnm(in);
  if (wrendal::lowerText(in).size() != in.size()) std::abort();

  size_t nl = in.find('\n');
  if (nl != std::string_view::npos) {
    std::string_view rules = in.substr(0, nl), text = in.substr(nl + 1);
    wrendal::CensorLists own = wrendal::CensorLists::parse(rules, rules, rules, rules);
    // ultraSafeHasBadWord runs censor over these lists itself
    wrendal::Censor::ultraSafeHasBadWord(text, own);
    wrendal::Censor::hasBadWord(text, own);
  }
  return 0;
}

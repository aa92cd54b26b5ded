#pragma once
// State of the name filter: the three word lists the web host sends at start-up, and gdnm, the
// yes/no judge every nickname and message passes before it is shown or sent.
#include <string>
#include <string_view>
#include <vector>

namespace wrendal {

using WordList = std::vector<std::string>;

struct FilterState {
  WordList flt_a;  // refused anywhere in the name, blank runs squeezed to one
  WordList flt_g;  // refused anywhere in the name's letters and digits run together
  WordList flt_w;  // refused as whole words

  // True if the text may be shown or sent. Until the lists arrive only the digit rule refuses.
  bool gdnm(std::string_view text) const;
  // The stricter rule for a nickname kept on the device: the judge or the strict word check
  // refuses it.
  bool nicknameRejected(std::string_view nick) const;
};

// Replaces a list's entries by the non-empty lines, kept as they are (blanks and case too).
void replaceWordList(WordList& list, const std::vector<std::string>& lines);
// Adds the non-empty lines to the end of a list.
void appendWordList(WordList& list, const std::vector<std::string>& lines);

}  // namespace wrendal

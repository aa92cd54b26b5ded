#pragma once
// The game's texts that change with the language, one row per language the game speaks. The HUD
// and the offline game's result lines read them from here, so a language is added in one place.
#include <string>

namespace wrendal {

struct LanguageTexts {
  const char* lang;  // two-letter code, as lang holds it
  // the HUD's own length and rank: "<length>: 12", "<rank>: 3 <of> 40"
  const char* length;
  const char* of;
  const char* rank;
  // the offline game's result lines
  const char* final_was;    // "<final_was> 12!"
  const char* best_so_far;  // this game set the best score
  const char* best_ever;    // "<best_ever>  40"
};

// The row of `lang`; English for a language the game does not speak.
const LanguageTexts& languageTexts(const std::string& lang);

}  // namespace wrendal

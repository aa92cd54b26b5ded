/*
 * Finds a row of display texts in a fixed table by its language code, and answers with the first
 * row when no code matches.
 */
#include "world/language_texts.h"

#include <array>

namespace wrendal {

namespace {

// English first: it is the fallback.
constexpr std::array<LanguageTexts, 5> texts{{
    {"en", "Your length", "of", "Your rank",
     "Your final length was", "That is your best score so far!", "Your best length ever was"},
    {"de", "Deine Lange", "von", "Dein rang",
     "Ihr Endergebnis war", "Das ist Ihre beste Ergebnis!", "Ihr bestes Ergebnis war"},
    {"es", "Tu longitud", "de", "Tu rango",
     "Su longitud final era", "Esa es su mejor resultado!", "Tu mejor resultado fue"},
    {"fr", "Votre longueur", "de", "Ton rang",
     "Votre longueur finale etait", "C'est votre meilleur score!", "Votre meilleure longueur etait"},
    {"pt", "Seu comprimento", "do", "Seu classificacao",
     "O seu comprimento final foi", "Esta e a sua melhor pontuacao!", "Sua melhor comprimento era de"},
}};

}  // namespace

// The rows are compile-time constants, so the returned reference stays valid for the whole run.
const LanguageTexts& languageTexts(const std::string& lang) {
  // The comparison is exact: "de" finds the second row, while "DE" or "de-AT" falls through to
  // English.
  for (const LanguageTexts& t : texts)
    if (lang == t.lang) return t;
  return texts[0];
}

}  // namespace wrendal

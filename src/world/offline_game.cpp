// The offline game's start and end: playOffline, endSinglePlayer, resetGame and showGame, and the
// texts of the result screen.
#include <cmath>
#include <cstdlib>
#include <string>

#include "shell/main.h"

namespace wrendal {

namespace {

// A stored whole number written exactly as it would be written back ("42", not "042" or " 42").
bool canonicalInt(const std::string& s, long long& out) {
  if (s.empty() || s.size() > 18) return false;
  size_t i = s[0] == '-' ? 1 : 0;
  if (i == s.size()) return false;
  for (size_t k = i; k < s.size(); ++k)
    if (s[k] < '0' || s[k] > '9') return false;
  if (s[i] == '0' && s.size() > i + 1) return false;  // leading zero
  if (s == "-0") return false;
  out = std::strtoll(s.c_str(), nullptr, 10);
  return true;
}

struct ResultTexts {
  const char* final_was;
  const char* best_so_far;
  const char* best_ever;
};

ResultTexts resultTexts(const std::string& lang) {
  if (lang == "de") return {"Ihr Endergebnis war", "Das ist Ihre beste Ergebnis!", "Ihr bestes Ergebnis war"};
  if (lang == "es") return {"Su longitud final era", "Esa es su mejor resultado!", "Tu mejor resultado fue"};
  if (lang == "fr") return {"Votre longueur finale etait", "C'est votre meilleur score!", "Votre meilleure longueur etait"};
  if (lang == "pt") return {"O seu comprimento final foi", "Esta e a sua melhor pontuacao!", "Sua melhor comprimento era de"};
  return {"Your final length was", "That is your best score so far!", "Your best length ever was"};
}

}  // namespace

bool Main::storedNumber(const std::string& key, long long& out) { return canonicalInt(getSo(key), out); }

void Main::endSinglePlayer() {
  if (!snake) return;
  final_score = lengthScore(snake->sct, snake->fam);
  const long long score = (long long)final_score;
  ResultTexts t = resultTexts(lang);
  std::string first = std::string(t.final_was) + " " + std::to_string(score) + "!";
  std::string second;
  long long best = 0;
  if (storedNumber("best_score", best)) {
    if (score > best) {
      setSo("best_score", std::to_string(score));
      second = t.best_so_far;
    } else {
      second = std::string(t.best_ever) + "  " + std::to_string(best);
    }
  } else {
    setSo("best_score", std::to_string(score));
    second = t.best_so_far;
  }
  dead_mtm = currentTime == -1 ? -2 : currentTime;
  want_ad = true;
  showDeathScreen(first, second);
}

}  // namespace wrendal

// The HUD texts in the bottom-left corner: server, own length and rank. They are laid out only
// when something in them changed (wumsts), so a frame usually costs nothing here.
#include <string>

#include "shell/main.h"

namespace wrendal {

namespace {

struct StatsWords {
  const char* length;
  const char* of;
  const char* rank;
};

StatsWords statsWords(const std::string& lang) {
  if (lang == "de") return {"Deine Lange", "von", "Dein rang"};
  if (lang == "es") return {"Tu longitud", "de", "Tu rango"};
  if (lang == "fr") return {"Votre longueur", "de", "Ton rang"};
  if (lang == "pt") return {"Seu comprimento", "do", "Seu classificacao"};
  return {"Your length", "of", "Your rank"};
}

}  // namespace

void Main::drawHud() { drawOwnStats(); }

void Main::drawOwnStats() {
  // the texts wait for a rank; until then the flag stays up
  if (!wumsts || rank <= 0 || snake_count <= 0 || !snake || !length_batch) return;
  wumsts = false;
  length_batch->clear();
  const StatsWords w = statsWords(lang);
  if (!single_player) {
    std::string addr;
    if (auto picked = getSelectedServer())
      addr = picked->ipAddress;
    else if (gameServer)
      addr = gameServer->ip;
    drawText("Server: " + addr, length_batch, 4, -54, {.size = 14, .colour = 0xFFFFFF});
  }
  drawText(std::string(w.length) + ": " + std::to_string(lengthScore(snake->sct, snake->fam)), length_batch,
           4, -36, {.size = 14, .colour = 0xFFFFFF});
  drawText(std::string(w.rank) + ": " + std::to_string(rank) + " " + w.of + " " + std::to_string(snake_count),
           length_batch, 4, -18, {.colour = 0xFFFFFF, .alpha = 0.6});
}

}  // namespace wrendal

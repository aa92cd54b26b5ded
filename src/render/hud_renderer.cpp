// The HUD: the leaderboard in the top right corner, online and offline alike, and the texts in the
// bottom-left corner (server, own length and rank). Each is laid out only when something in it
// changed (leaderboard_changed, wumsts), so a frame usually costs nothing here.
#include <algorithm>
#include <string>

#include "shell/main.h"
#include "world/language_texts.h"

namespace wrendal {

void Main::drawHud() {
  drawLeaderboard();
  drawOwnStats();
}

void Main::drawLeaderboard() {
  if (!leaderboard_changed || !highscore_batch) return;
  leaderboard_changed = false;
  highscore_batch->clear();
  for (const LeaderboardRow& r : leaderboard_rows) {
    const double y = 5 + 14 * (r.place - 1);
    const uint32_t colour = uint32_t(r.colour);
    drawText("#" + std::to_string(r.place), highscore_batch, -28, y,
             {.size = 11, .colour = colour, .alpha = r.alpha});
    drawText(r.name, highscore_batch, 0, y,
             {.size = 11, .colour = colour, .alpha = r.alpha, .maxWidth = 125});
    drawText(std::to_string(r.score), highscore_batch, 173, y,
             {.size = 11, .colour = colour, .alpha = r.alpha, .align = TextAlign::right});
  }
}

void Main::drawOwnStats() {
  // the texts wait for a rank; until then the flag stays up
  if (!wumsts || rank <= 0 || snake_count <= 0 || !snake || !length_batch) return;
  wumsts = false;
  length_batch->clear();
  const LanguageTexts& w = languageTexts(lang);
  if (!single_player) {
    drawText("Server: " + shownServerAddress(), length_batch, 4, -54, {.size = 14, .colour = 0xFFFFFF});
  }
  drawText(std::string(w.length) + ": " + std::to_string(lengthScore(snake->sct, snake->fam)), length_batch,
           4, -36, {.size = 14, .colour = 0xFFFFFF});
  drawText(std::string(w.rank) + ": " + std::to_string(rank) + " " + w.of + " " + std::to_string(snake_count),
           length_batch, 4, -18, {.colour = 0xFFFFFF, .alpha = 0.6});
}

}  // namespace wrendal

// The HUD's texts: the leaderboard rows as the world holds them, and the own stats lines.
#include "render/hud_renderer.h"

#include <string>

#include "world/language_texts.h"
#include "world/world.h"

namespace wrendal {

// The copied HudLayers still refers to the owner's pointer slots, so a batch built later is seen
// by the next draw. The world, the font and those slots must outlive this object.
HudRenderer::HudRenderer(const World& world, BitmapFont& font, const HudLayers& layers)
    : world_(world), font_(font), layers_(layers) {}

HudDrawn HudRenderer::draw(const HudFacts& facts) {
  HudDrawn drawn;
  // With no batch yet, drawn.leaderboard stays false, so the caller keeps the flag up and the rows
  // are laid out on a later draw.
  if (world_.leaderboard_changed && layers_.leaderboard) {
    drawLeaderboard(*layers_.leaderboard);
    drawn.leaderboard = true;
  }
  if (ownStatsDue()) {
    drawOwnStats(*layers_.own_stats, facts);
    drawn.own_stats = true;
  }
  return drawn;
}

// This check also guards drawOwnStats, which dereferences world_.snake and the own_stats slot
// without testing them.
bool HudRenderer::ownStatsDue() const {
  // the texts wait for a rank; until then the flag stays up
  return world_.wumsts && world_.rank > 0 && world_.snake_count > 0 && world_.snake && layers_.own_stats;
}

void HudRenderer::drawLeaderboard(gpu::QuadBatch& batch) {
  batch.clear();
  for (const LeaderboardRow& r : world_.leaderboard_rows) {
    // Places count from 1 and rows are 14 apart: place 1 sits at y = 5, place 10 at 5 + 14 * 9 =
    // 131.
    const double y = 5 + 14 * (r.place - 1);
    const uint32_t colour = uint32_t(r.colour);
    font_.drawText("#" + std::to_string(r.place), &batch, -28, y, {.size = 11, .colour = colour, .alpha = r.alpha});
    font_.drawText(r.name, &batch, 0, y, {.size = 11, .colour = colour, .alpha = r.alpha, .maxWidth = 125});
    font_.drawText(std::to_string(r.score), &batch, 173, y,
                   {.size = 11, .colour = colour, .alpha = r.alpha, .align = TextAlign::right});
  }
}

void HudRenderer::drawOwnStats(gpu::QuadBatch& batch, const HudFacts& facts) {
  batch.clear();
  const LanguageTexts& w = languageTexts(facts.lang);
  // Offline the top line is left out and the two below keep their fixed places.
  if (!facts.offline)
    font_.drawText("Server: " + facts.server, &batch, 4, -54, {.size = 14, .colour = 0xFFFFFF});
  const Snake& own = *world_.snake;
  font_.drawText(std::string(w.length) + ": " + std::to_string(world_.lengthScore(own.sct, own.fam)), &batch, 4, -36,
                 {.size = 14, .colour = 0xFFFFFF});
  font_.drawText(std::string(w.rank) + ": " + std::to_string(world_.rank) + " " + w.of + " " +
                     std::to_string(world_.snake_count),
                 &batch, 4, -18, {.colour = 0xFFFFFF, .alpha = 0.6});
}

}  // namespace wrendal

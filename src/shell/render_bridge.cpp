// The game's side of the renderers: what the frame loop does around them, and what the HUD shows
// of the connection and the menus.
#include "net/net_client.h"
#include "shell/main.h"

namespace wrendal {

void Main::drawWorld() {
  // steering arrows
  drawFingers();
  // the antennas swing before the bodies are drawn (in the skin chooser, in its wind); prey in
  // the food box go into the moving batch, which the next food pass then clears
  world_.moveAntennas(fr, choosing_skin);
  world_.notePreyInFoodBox();
  world_renderer.draw();
}

void Main::drawHud() {
  HudFacts facts{.lang = lang, .offline = single_player};
  if (!single_player && hud_renderer.ownStatsDue()) facts.server = net.shownServerAddress();
  const HudDrawn drawn = hud_renderer.draw(facts);
  if (drawn.leaderboard) world_.leaderboard_changed = false;
  if (drawn.own_stats) world_.wumsts = false;
}

}  // namespace wrendal

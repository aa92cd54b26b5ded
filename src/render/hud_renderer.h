#pragma once
// HudRenderer: the texts over the game, online and offline alike. The leaderboard in the top
// right corner and, in the bottom-left corner, the server, the own length and the rank. Each is
// laid out again only when the world says it changed (leaderboard_changed, wumsts), so a frame
// usually costs nothing here.
//
// Reads: the World (the leaderboard rows, rank and player count, the own snake's length) and what
// the HUD shows of the connection and the menus (HudFacts, passed to each draw).
// Changes: only its two batches. It writes nothing back to the world: draw() says which texts it
// laid out, and the caller lowers the world's flags for those.
#include <string>

#include "render/bitmap_font.h"

namespace wrendal {

class World;

// The batches the HUD draws into. They belong to the layer tree, which is built after the game
// is: the HUD holds the slots and reads them at each draw (a slot still null draws nothing).
struct HudLayers {
  gpu::QuadBatch* const& leaderboard;  // highscore_batch
  gpu::QuadBatch* const& own_stats;    // length_batch
};

// What the HUD shows besides the world.
struct HudFacts {
  const std::string& lang;  // the texts' language
  bool offline = false;     // single_player: no server line
  std::string server;       // the game server's address, for the server line
};

// Which texts a draw laid out anew.
struct HudDrawn {
  bool leaderboard = false;  // leaderboard_changed may go down
  bool own_stats = false;    // wumsts may go down
};

class HudRenderer {
 public:
  HudRenderer(const World& world, BitmapFont& font, const HudLayers& layers);
  HudRenderer(const HudRenderer&) = delete;
  HudRenderer& operator=(const HudRenderer&) = delete;

  // The leaderboard when it changed; the own texts when they changed and a rank is known (until
  // then they wait, and own_stats stays false).
  HudDrawn draw(const HudFacts& facts);

  // Whether draw() has own texts to lay out: the server line's address is worked out only then.
  bool ownStatsDue() const;

 private:
  void drawLeaderboard(gpu::QuadBatch& batch);
  void drawOwnStats(gpu::QuadBatch& batch, const HudFacts& facts);

  const World& world_;
  BitmapFont& font_;
  HudLayers layers_;
};

}  // namespace wrendal

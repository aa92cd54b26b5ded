#pragma once
// WorldRenderer: the world as the player sees it, rebuilt every frame from the world model. Prey,
// the name labels, the snakes as chains of shaded discs with shadows and glows, their head
// decorations, and the arena border. The food's cell batches keep their own static quads.
//
// Reads: the World (after the frame's world steps, the camera's boxes and the antennas' motion
// among them), the pictures the texture pass made (WorldArt) and the bitmap font.
// Changes: only the batches of WorldLayers and its own drawing state (the segment pool and the
// scratch of the body curve). Stamping moves the shared pictures to each place they are drawn at;
// nothing else of the art changes.
#include <vector>

#include "gpu/display.h"
#include "render/bitmap_font.h"
#include "render/world_art.h"
#include "render/world_render_state.h"
#include "world/entities.h"

namespace wrendal {

class World;

// The batches the world is drawn into, in drawing order. The layer tree owns them and is built
// after the game is: the renderer holds the slots and reads them at each draw (a slot still null
// draws nothing).
struct WorldLayers {
  gpu::QuadBatch* const& moving_food;  // moving_food_batch: prey, over the pellets the world put there
  gpu::QuadBatch* const& bodies;       // snake_batch: name labels, shadows, discs, links, eyes, border
  gpu::QuadBatch* const& skins_1;      // snake_skin_batch_1: antenna pictures of skins 0-15
  gpu::QuadBatch* const& skins_2;      // snake_skin_batch_2: skins 16-31
  gpu::QuadBatch* const& skins_3;      // snake_skin_batch_3: skins 32-43
  gpu::QuadBatch* const& glow;         // snake_add_batch: boost bands and the death flicker
};

class WorldRenderer : private WorldRenderState {
 public:
  WorldRenderer(const World& world, WorldArt& art, BitmapFont& font, const WorldLayers& layers);
  WorldRenderer(const WorldRenderer&) = delete;
  WorldRenderer& operator=(const WorldRenderer&) = delete;

  // The frame's world after the camera, visibility and antenna steps: prey, name labels (all
  // under all bodies), the bodies (newest on top), the border.
  void draw();

  // The steps of draw(), each on its own.
  void drawPreys();
  // The body curve: fills the pool's first segmentsDrawn() records; discs on chords off the view
  // are only counted (iiv false, no place or turn).
  void buildSegments(const Snake& o);
  void drawSnake(const Snake& o);  // body, decorations and glows of one visible snake
  void drawAntenna(const Snake& o, double aa);  // links and the picture at the tip, when shown
  void drawAntennaLinks(const Snake& o, double alpha);
  void drawAntennaPicture(const Snake& o, double alpha);
  void drawEyes(const Snake& o, double aa);
  void drawBorder();

  // The segment pool: the last body curve is its first segmentsDrawn() records (sgp); the pool
  // has grown to segmentPoolSize() records (sgc) and never shrinks.
  const std::vector<Segment>& segmentPool() const { return segments; }
  int segmentsDrawn() const { return sgp; }
  int segmentPoolSize() const { return sgc; }
  // each segment's turn as its quads take it (seg_cos, seg_sin)
  const std::vector<float>& segmentCosines() const { return seg_cos; }
  const std::vector<float>& segmentSines() const { return seg_sin; }

 private:
  Segment& nextSegment();          // the pool's next record (made when the pool is used up)
  void reserveSegments(size_t n);  // the pool holds at least n records
  bool turnTable();                // at2turn, built from the world's at2lt once it exists

  const World& world_;
  WorldArt& art_;
  BitmapFont& font_;
  WorldLayers layers_;
};

}  // namespace wrendal

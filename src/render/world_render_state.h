#pragma once
// The world renderer's own drawing state: the segment pool and the scratch of the body curve and
// of the discs, reused snake after snake so that a frame allocates nothing once the biggest snake
// has been drawn.
#include <cstdint>
#include <utility>
#include <vector>

#include "render/body_kernels.h"
#include "render/stamp.h"
#include "world/entities.h"

namespace wrendal {

struct WorldRenderState {
  std::vector<Segment> segments;  // the pool of drawn segments
  int sgc = 0;                    // how many of them exist
  // Segment pool fill index; restarts at 0 for every snake drawn.
  int sgp = 0;
  // Per segment of the pool: the cosine and sine of its turn (filled with the segment).
  std::vector<float> seg_cos, seg_sin;
  // Every at2lt entry with cosf and sinf of it side by side: one cache line per disc turn instead
  // of three. Built from the world's table the first time a body is drawn with it.
  struct Turn {
    double ang;
    float cs, sn;
  };
  std::vector<Turn> at2turn;
  // The frame's sprites of the shadow ring and of the body discs (colour × kShades).
  Sprite shadow_sprite;
  std::vector<Sprite> disc_sprites;
  std::vector<Sprite> glow_sprites;  // the boost glow's, per colour
  // Scratch of the body curve, reused snake after snake: the head and the body points newest
  // first, their midpoints, the curve samples and the lengths of the chords between them.
  std::vector<double> body_x, body_y, mid_x, mid_y, samp_x, samp_y, chord_len;
  // and per chord the curve length from the head to its start; which sides of the view each
  // sample lies beyond
  std::vector<double> chord_at;
  std::vector<int32_t> samp_sides;
  // runs [first, second) of the segment pool that lie off the view, ascending
  std::vector<std::pair<int, int>> off_spans;
  // The body drawn after the one being worked out, or null: its points are fetched from memory
  // while this one's curve is sampled, so they are near when its turn comes.
  const Snake* body_ahead = nullptr;
  // and how many of its newest points were fetched so (its walk asks only for the rest)
  const Snake* fetched_body = nullptr;
  size_t fetched_points = 0;
  // The body kernels' scratch for discs put eight at a time.
  DiscScratch disc_scratch;
};

}  // namespace wrendal

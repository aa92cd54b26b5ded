#pragma once
// State of the world and HUD renderers and of the snake head decorations: the skin pictures, the
// eye disc and antenna link, and the fill index of the segment pool.
#include <array>
#include <utility>
#include <vector>

#include "gpu/display.h"
#include "render/body_kernels.h"
#include "render/stamp.h"

namespace wrendal {

struct TextureRecord;

struct WorldRenderState {
  static constexpr int skin_count = 44;

  // Antenna-end pictures: texture_skin[s + 1] and image_skin[s + 1] belong to skin s (index 0 is
  // unused). Pictures 1-16 sit on sheet 2, 17-32 on sheet 3, 33-44 on sheet 4.
  std::array<TextureRecord*, skin_count + 1> texture_skin{};
  std::array<gpu::Image, skin_count + 1> image_skin{};

  TextureRecord* eye_t = nullptr;  // white disc, tinted per use
  gpu::Image eye_ii;                           // pivot at the centre; sized per use
  TextureRecord* antenna_segment_t = nullptr;  // one antenna link
  gpu::Image antenna_segment_ii;               // pivot (10.5, 9)
  double antenna_width = 31;  // the link's straight middle: region width - 21

  // Segment pool fill index; restarts at 0 for every snake drawn.
  int sgp = 0;
  // Per segment of the pool: the cosine and sine of its turn (filled with the segment).
  std::vector<float> seg_cos, seg_sin;
  // Every at2lt entry with cosf and sinf of it side by side (world/tables.cpp): one cache line
  // per disc turn instead of three.
  struct Turn {
    double ang;
    float cs, sn;
  };
  std::vector<Turn> at2turn;
  // Per at2lt entry, the angle tables' cosine and sine at its heading (angx and angy at its
  // angleIndex): an antenna link's direction in one read instead of two that wait on each other.
  struct Heading {
    double x, y;
  };
  std::vector<Heading> at2dir;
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
  const struct Snake* body_ahead = nullptr;
  // and how many of its newest points were fetched so (its walk asks only for the rest)
  const struct Snake* fetched_body = nullptr;
  size_t fetched_points = 0;
  // The antennas moved this frame before the bodies, in drawing order, with whether each is
  // drawn; drawAntenna takes them one by one from antenna_next.
  std::vector<std::pair<const struct Snake*, bool>> antenna_moves;
  size_t antenna_next = 0;
  // The body kernels' scratch for discs put eight at a time.
  DiscScratch disc_scratch;
};

}  // namespace wrendal

#pragma once
// The pictures the world renderer draws with. The texture pass makes them (render/palette.cpp,
// render/skins.cpp); until it has, every one of them draws nothing.
#include <array>
#include <vector>

#include "gpu/display.h"

namespace wrendal {

struct WorldArt {
  static constexpr int skin_count = 44;
  // body discs: kmc_iis[colour][shade], shades 0..6, pivot (32, 32); the boost glow per colour,
  // pivot at the centre, additive
  std::vector<std::vector<gpu::Image>> kmc_iis;
  std::vector<gpu::Image> kmc_add_iis;
  gpu::Image ksmc_ii;    // shadow ring, pivot at the centre (55, 55)
  gpu::Image border_ii;  // the arena border strip, pivot (0, 6)
  // Antenna-end pictures: image_skin[s + 1] belongs to skin s (index 0 is unused). Pictures 1-16
  // sit on sheet 2, 17-32 on sheet 3, 33-44 on sheet 4.
  std::array<gpu::Image, skin_count + 1> image_skin{};
  gpu::Image eye_ii;              // white disc, tinted per use; pivot at the centre, sized per use
  gpu::Image antenna_segment_ii;  // one antenna link, pivot (10.5, 9)
  double antenna_width = 31;      // the link's straight middle: region width - 21
};

}  // namespace wrendal

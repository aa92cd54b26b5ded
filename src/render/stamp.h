#pragma once
// Stamping a shared image into a batch: the image is placed, turned, scaled, tinted and faded,
// and the batch copies its quad.
#include <cstdint>

#include "gpu/display.h"

namespace wrendal {

inline void stamp(gpu::QuadBatch& b, gpu::Image& img, double x, double y, double rotation, double scaleX,
                  double scaleY, uint32_t tint, double alpha) {
  img.x = float(x);
  img.y = float(y);
  img.rotation = float(rotation);
  img.scaleX = float(scaleX);
  img.scaleY = float(scaleY);
  img.color = tint & 0xFFFFFF;
  img.alpha = float(alpha);
  b.addImage(img);
}

}  // namespace wrendal

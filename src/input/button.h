#pragma once
// The button record as the touch handling sees it: a picture whose bounds (grown by touch_padding)
// are the hit area, an enabled flag, and the three touch operations the menu code fills in when it
// turns the record into a button. A plain record; the menu code adds its own fields here.
#include <functional>

#include "gpu/display.h"

namespace wrendal {

struct TouchRegion;

struct Button {
  gpu::DisplayObject* ii = nullptr;  // the picture; its bounds are the touch area
  double touch_padding = 0;          // units added on every side for hit testing
  bool disabled = false;             // a disabled button takes no touches

  // Touch operations; an empty one does nothing.
  std::function<void()> touchDown;
  std::function<void(TouchRegion&)> touchMove;
  std::function<void(TouchRegion&)> touchUp;
};

}  // namespace wrendal

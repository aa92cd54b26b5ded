#pragma once
// The button record as the touch handling sees it: a picture whose bounds (grown by touch_padding)
// are the hit area, an enabled flag, and the three touch operations the menu code fills in when it
// turns the record into a button. A plain record; the menu code adds its own fields here.
#include <functional>
#include <memory>
#include <string>
#include <vector>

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

  // --- the menu code's part (ui/buttons.cpp)
  std::string name;                     // the game's name for it ("playbtn"); state dumps use it
  gpu::Container* layer = nullptr;      // the container it lives in
  gpu::Container* holder = nullptr;     // text buttons: holds ii and the caption; moved and shown as one
  std::vector<gpu::Image*> colorable;   // what the press tint applies to (text buttons: the bar only)
  std::function<void()> clicked;        // a completed click
  std::function<void()> killed;         // clean-up when the button is killed
  bool down = false;                    // a touch went down on it and has not ended
  double uv = 1, wuv = 1;               // brightness and where it is heading: 0.4 pressed, 1 up
  gpu::QuadBatch* text_qb = nullptr;    // text buttons: the caption
  gpu::Image* up1 = nullptr;            // text buttons: the bar
  std::shared_ptr<gpu::Texture> txr;    // text buttons: the bar's own texture
};

}  // namespace wrendal

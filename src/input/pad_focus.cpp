// Menus on a game pad: the d-pad moves a highlight from button to button, A presses the one lit.
// Only enabled buttons that are drawn can be reached; the highlight is a thin frame drawn above
// the dialogs.
#include <algorithm>
#include <cmath>
#include <limits>

#include "input/input.h"

namespace wrendal {

namespace {

bool drawn(const gpu::DisplayObject* o) {
  for (; o; o = o->parent)
    if (!o->visible || o->alpha <= 0.01f) return false;
  return true;
}

// What the menus move and show: a text button's holder, or the picture.
const gpu::DisplayObject* shownPart(const Button& b) {
  return b.holder ? static_cast<const gpu::DisplayObject*>(b.holder) : b.ii;
}

}  // namespace

std::vector<Button*> Input::padReachable() const {
  std::vector<Button*> out;
  for (Button* b : buttons)
    if (b && !b->disabled && b->ii && drawn(shownPart(*b))) out.push_back(b);
  return out;
}

void Input::movePadFocus(int dx, int dy, const InputContext& c) {
  std::vector<Button*> can = padReachable();
  if (can.empty()) {
    pad_focus = nullptr;
    return;
  }
  if (!pad_focus || std::find(can.begin(), can.end(), pad_focus) == can.end()) {
    // the first press lights the obvious choice
    Button* first = c.first_pad_choice;
    pad_focus = first && std::find(can.begin(), can.end(), first) != can.end() ? first : can.front();
    return;
  }
  TouchRect from = touchAreaOf(*pad_focus);
  double fx = from.x + from.w / 2, fy = from.y + from.h / 2;
  Button* best = nullptr;
  double bestScore = std::numeric_limits<double>::infinity();
  for (Button* b : can) {
    if (b == pad_focus) continue;
    TouchRect r = touchAreaOf(*b);
    double ox = r.x + r.w / 2 - fx, oy = r.y + r.h / 2 - fy;
    double along = ox * dx + oy * dy, across = std::abs(ox * dy - oy * dx);
    if (along <= 0) continue;
    // straight ahead wins over a nearer button off to the side
    double score = along + 2 * across;
    if (score < bestScore) {
      bestScore = score;
      best = b;
    }
  }
  if (best) pad_focus = best;
}

void Input::padPress(const InputContext& c) {
  std::vector<Button*> can = padReachable();
  if (!pad_focus || std::find(can.begin(), can.end(), pad_focus) == can.end()) {
    movePadFocus(0, 0, c);
    return;
  }
  // a tap in the middle of the button: it flashes and clicks as under a finger
  Button& b = *pad_focus;
  TouchRegion reg;
  reg.tgo = &b;
  reg.r = touchAreaOf(b);
  reg.xx = reg.lx = reg.r.x + reg.r.w / 2;
  reg.yy = reg.ly = reg.r.y + reg.r.h / 2;
  reg.inside = true;
  if (b.touchDown) b.touchDown();
  if (b.touchUp) b.touchUp(reg);
}

void Input::drawPadFocus(const Stage& s) {
  std::vector<Button*> can;
  if (pad_focus) can = padReachable();
  bool show = pad_focus && std::find(can.begin(), can.end(), pad_focus) != can.end();
  if (!show) {
    if (pad_focus_layer) pad_focus_layer->visible = false;
    return;
  }
  if (!pad_focus_layer) {
    if (!pictures.focus_parent) return;
    auto layer = std::make_unique<gpu::Container>();
    layer->touchable = false;
    layer->name = "pad_focus_layer";
    pad_focus_layer = pictures.focus_parent->addChild(std::move(layer));
    auto white = std::make_shared<gpu::Texture>(1, 1, std::vector<uint32_t>{0xFFFFFFFFu}, false);
    for (int i = 0; i < 4; ++i) {
      auto bar = std::make_unique<gpu::Image>(gpu::SubTexture(white));
      bar->name = "pad_focus_bar";
      bar->color = 0xFFE066;
      pad_focus_layer->addChild(std::move(bar));
    }
  }
  pad_focus_layer->visible = true;
  // a frame just outside the button's touch area, in all_layer's space (origin at the centre)
  TouchRect r = touchAreaOf(*pad_focus);
  const double t = 3, x = r.x - s.mww2 - t, y = r.y - s.mhh2 - t, w = r.w + 2 * t, h = r.h + 2 * t;
  const double bars[4][4] = {{x, y, w, t}, {x, y + h - t, w, t}, {x, y, t, h}, {x + w - t, y, t, h}};
  for (int i = 0; i < 4; ++i) {
    auto* bar = static_cast<gpu::Image*>(pad_focus_layer->childAt(size_t(i)));
    bar->setPosition(float(bars[i][0]), float(bars[i][1]));
    bar->scaleX = float(bars[i][2]);
    bar->scaleY = float(bars[i][3]);
    bar->alpha = 0.9f;
  }
}

}  // namespace wrendal

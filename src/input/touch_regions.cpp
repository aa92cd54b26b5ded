// Touch regions: the hit areas of the enabled buttons, in layout units. The display framework does
// no hit testing; a button's area is the bounds of its picture as placed in the scene.
#include <algorithm>
#include <limits>

#include "input/input.h"

namespace wrendal {

namespace {

struct Box {
  double x0 = std::numeric_limits<double>::infinity(), y0 = x0;
  double x1 = -std::numeric_limits<double>::infinity(), y1 = x1;
  bool empty() const { return x0 > x1; }
  void add(const gpu::Matrix& m, float x, float y) {
    float ox, oy;
    m.apply(x, y, ox, oy);
    x0 = std::min(x0, double(ox));
    y0 = std::min(y0, double(oy));
    x1 = std::max(x1, double(ox));
    y1 = std::max(y1, double(oy));
  }
};

// Adds the bounds of `o` to `box`; `outer` maps o's parent space into the space of the box.
// Hidden children count: a button takes touches even while its picture is hidden.
void addBounds(const gpu::DisplayObject& o, const gpu::Matrix& outer, Box& box) {
  gpu::Matrix m = gpu::Matrix::multiply(outer, o.localMatrix());
  switch (o.kind) {
    case gpu::DisplayObject::Kind::Image: {
      const auto& img = static_cast<const gpu::Image&>(o);
      float w = img.texture.w, h = img.texture.h;
      box.add(m, 0, 0);
      box.add(m, w, 0);
      box.add(m, 0, h);
      box.add(m, w, h);
      break;
    }
    case gpu::DisplayObject::Kind::QuadBatch: {
      const auto& qb = static_cast<const gpu::QuadBatch&>(o);
      for (const gpu::Vertex& v : qb.vertices()) box.add(m, v.x, v.y);
      break;
    }
    case gpu::DisplayObject::Kind::Container: {
      const auto& c = static_cast<const gpu::Container&>(o);
      for (size_t i = 0; i < c.numChildren(); ++i) addBounds(*c.childAt(i), m, box);
      break;
    }
  }
}

// Bounds of `o` in the space of the tree's root, i.e. in layout units. An object with nothing in it
// is a point at its position.
TouchRect layoutBounds(const gpu::DisplayObject& o) {
  gpu::Matrix up;  // o's parent space -> root space (the root's own scale is the layout scale)
  for (const gpu::DisplayObject* p = o.parent; p && p->parent; p = p->parent)
    up = gpu::Matrix::multiply(p->localMatrix(), up);
  Box box;
  addBounds(o, up, box);
  if (box.empty()) {
    gpu::Matrix m = gpu::Matrix::multiply(up, o.localMatrix());
    box.add(m, 0, 0);
  }
  return TouchRect{box.x0, box.y0, box.x1 - box.x0, box.y1 - box.y0};
}

}  // namespace

bool Input::setTouchRegion(Button* tgo, const TouchRect& r) {
  for (auto& reg : touch_regions) {
    if (reg->tgo == tgo) {
      reg->r = r;
      return true;
    }
  }
  auto reg = std::make_shared<TouchRegion>();
  reg->tgo = tgo;
  reg->r = r;
  touch_regions.push_back(std::move(reg));
  return true;
}

void Input::clearTouchRegion(Button* tgo) {
  std::erase_if(touch_regions, [tgo](const std::shared_ptr<TouchRegion>& reg) { return reg->tgo == tgo; });
}

TouchRect Input::boundsInLayout(const gpu::DisplayObject& o) { return layoutBounds(o); }

TouchRect Input::touchAreaOf(const Button& b) {
  if (!b.ii) return {};
  TouchRect r = layoutBounds(*b.ii);
  double p = b.touch_padding;
  return TouchRect{r.x - p, r.y - p, r.w + 2 * p, r.h + 2 * p};
}

void Input::refreshTouchRegions() {
  for (Button* b : buttons) {
    if (!b || b->disabled || !b->ii) continue;
    setTouchRegion(b, touchAreaOf(*b));
  }
}

}  // namespace wrendal

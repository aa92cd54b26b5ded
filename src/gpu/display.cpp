#include "gpu/display.h"

#include <algorithm>
#include <cmath>

#include "host/log.h"

namespace gpu {

Matrix Matrix::multiply(const Matrix& o, const Matrix& i) {
  Matrix r;
  r.a = o.a * i.a + o.c * i.b;
  r.b = o.b * i.a + o.d * i.b;
  r.c = o.a * i.c + o.c * i.d;
  r.d = o.b * i.c + o.d * i.d;
  r.tx = o.a * i.tx + o.c * i.ty + o.tx;
  r.ty = o.b * i.tx + o.d * i.ty + o.ty;
  return r;
}

Texture::Texture(int width, int height, std::vector<uint32_t> px, bool mipmaps)
    : width_(width), height_(height), mipmaps_(mipmaps), pixels_(std::move(px)) {
  pixels_.resize(size_t(std::max(0, width_)) * size_t(std::max(0, height_)), 0);
}

void Texture::setPixels(std::vector<uint32_t> px) {
  pixels_ = std::move(px);
  pixels_.resize(size_t(width_) * size_t(height_), 0);
  ++version_;
}

SubTexture::SubTexture(std::shared_ptr<Texture> t) : texture(std::move(t)) {
  if (texture) {
    w = float(texture->width());
    h = float(texture->height());
  }
}

SubTexture::SubTexture(std::shared_ptr<Texture> t, float x_, float y_, float w_, float h_)
    : texture(std::move(t)), x(x_), y(y_), w(w_), h(h_) {}

Matrix DisplayObject::localMatrix() const {
  // pivot, then scale, then rotation, then position
  float cs = 1, sn = 0;
  if (rotation != 0) {
    cs = std::cos(rotation);
    sn = std::sin(rotation);
  }
  Matrix m;
  m.a = cs * scaleX;
  m.b = sn * scaleX;
  m.c = -sn * scaleY;
  m.d = cs * scaleY;
  m.tx = x - (m.a * pivotX + m.c * pivotY);
  m.ty = y - (m.b * pivotX + m.d * pivotY);
  return m;
}

void Container::adopt(std::unique_ptr<DisplayObject> child, size_t index) {
  if (!child) return;
  if (child->parent) {
    // Moving a child that already has a parent: take it out of the old one first.
    auto self = child->parent->removeChild(child.get());
    (void)self.release();  // the unique_ptr we were given already owns it
  }
  child->parent = this;
  index = std::min(index, children_.size());
  children_.insert(children_.begin() + long(index), std::move(child));
}

std::unique_ptr<DisplayObject> Container::removeChild(DisplayObject* child) {
  for (auto it = children_.begin(); it != children_.end(); ++it) {
    if (it->get() == child) {
      std::unique_ptr<DisplayObject> out = std::move(*it);
      children_.erase(it);
      out->parent = nullptr;
      return out;
    }
  }
  return nullptr;
}

int Container::indexOf(const DisplayObject* child) const {
  for (size_t i = 0; i < children_.size(); ++i)
    if (children_[i].get() == child) return int(i);
  return -1;
}

uint32_t packColor(uint32_t tint, float alpha) {
  alpha = std::clamp(alpha, 0.0f, 1.0f);
  uint32_t a = uint32_t(alpha * 255.0f + 0.5f);
  uint32_t r = ((tint >> 16) & 0xFF) * a / 255;
  uint32_t g = ((tint >> 8) & 0xFF) * a / 255;
  uint32_t b = (tint & 0xFF) * a / 255;
  // bytes r, g, b, a in memory on a little-endian machine
  return r | (g << 8) | (b << 16) | (a << 24);
}

void QuadBatch::addImage(const Image& img, float alphaMul) { addImage(img, alphaMul, Matrix{}); }

void QuadBatch::addImage(const Image& img, float alphaMul, const Matrix& outer) {
  if (!img.texture.valid()) return;
  if (!texture_) {
    texture_ = img.texture.texture;
  } else if (texture_ != img.texture.texture) {
    static bool warned = false;
    if (!warned) {
      warned = true;
      host::logf("QuadBatch '%s': image of another texture skipped", name.c_str());
    }
    return;
  }
  Matrix m = Matrix::multiply(outer, img.localMatrix());
  const float w = img.texture.w, h = img.texture.h;
  const float u0 = img.texture.u0(), v0 = img.texture.v0(), u1 = img.texture.u1(), v1 = img.texture.v1();
  const uint32_t col = packColor(img.color, img.alpha * alphaMul);
  Vertex q[4];
  m.apply(0, 0, q[0].x, q[0].y);
  m.apply(w, 0, q[1].x, q[1].y);
  m.apply(0, h, q[2].x, q[2].y);
  m.apply(w, h, q[3].x, q[3].y);
  q[0].u = u0; q[0].v = v0;
  q[1].u = u1; q[1].v = v0;
  q[2].u = u0; q[2].v = v1;
  q[3].u = u1; q[3].v = v1;
  for (auto& v : q) v.rgba = col;
  vertices_.insert(vertices_.end(), q, q + 4);
  dirty_ = true;
}

void QuadBatch::clear() {
  if (!vertices_.empty()) dirty_ = true;
  vertices_.clear();
  texture_.reset();
}

namespace {
void countDraws(DisplayObject& o, int& n) {
  if (!o.visible || o.alpha <= 0) return;
  switch (o.kind) {
    case DisplayObject::Kind::Container: {
      auto& c = static_cast<Container&>(o);
      for (size_t i = 0; i < c.numChildren(); ++i) countDraws(*c.childAt(i), n);
      break;
    }
    case DisplayObject::Kind::Image:
      ++n;
      break;
    case DisplayObject::Kind::QuadBatch: {
      auto& qb = static_cast<QuadBatch&>(o);
      if (qb.numQuads() > 0) {
        ++n;
        if (qb.dirty()) qb.markUploaded();
      }
      break;
    }
  }
}
}  // namespace

void NullRenderer::render(DisplayObject& root, int, int) {
  drawCalls_ = 0;
  countDraws(root, drawCalls_);
}

}  // namespace gpu

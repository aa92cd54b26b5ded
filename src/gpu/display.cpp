/*
 * Keeps the CPU side of a display tree: transforms, parent links, texture pixels and batched
 * quads. Containers own their children, while images and batches share textures. Changes to pixels
 * and quads are recorded beside the data, so that a renderer can tell what to upload again. No GL
 * call is made here: dying textures and batches put their GL names in a queue that takeGlReleases
 * empties.
 */
#include "gpu/display.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "base/log.h"

namespace gpu {

// The result applies i first and o second. With o scaling by 2 and i shifting x by 5, tx is 2 * 5
// + 0 = 10.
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

namespace {
// Never destroyed: textures and batches may die during static destruction.
std::vector<std::pair<GlKind, GlName>>& glReleases() {
  static auto* q = new std::vector<std::pair<GlKind, GlName>>();
  return *q;
}
}  // namespace

void releaseGlName(GlKind kind, GlName n) {
  if (n.name != 0 && n.context != 0) glReleases().emplace_back(kind, n);
}

// Appends to what out already holds and empties the queue, so each name is handed over once.
void takeGlReleases(std::vector<std::pair<GlKind, GlName>>& out) {
  auto& q = glReleases();
  out.insert(out.end(), q.begin(), q.end());
  q.clear();
}

Texture::~Texture() { releaseGlName(GlKind::Texture, gl); }

// The GL name is not copied: with two owners it would be released twice.
Texture::Texture(const Texture& o)
    : width_(o.width_),
      height_(o.height_),
      mipmaps_(o.mipmaps_),
      repeat_(o.repeat_),
      pixels_(o.pixels_),
      source_(o.source_) {}

Texture& Texture::operator=(const Texture& o) {
  if (this == &o) return *this;
  width_ = o.width_;
  height_ = o.height_;
  mipmaps_ = o.mipmaps_;
  repeat_ = o.repeat_;
  pixels_ = o.pixels_;
  source_ = o.source_;
  ++version_;  // keeps our GL texture, with the new pixels
  return *this;
}

Texture::Texture(int width, int height, std::vector<uint32_t> px, bool mipmaps, bool zeroFill)
    : width_(width), height_(height), mipmaps_(mipmaps), pixels_(std::move(px)) {
  // Pixels stay empty only if none were given and zeroFill is off. Otherwise they are cut or
  // padded to width * height, a negative side counting as 0.
  if (zeroFill || !pixels_.empty()) pixels_.resize(size_t(std::max(0, width_)) * size_t(std::max(0, height_)), 0);
}

void Texture::setPixels(std::vector<uint32_t> px) {
  pixels_ = std::move(px);
  pixels_.resize(size_t(width_) * size_t(height_), 0);
  ++version_;
}

bool Texture::ensurePixels() {
  if (pixelsResident()) return true;
  if (!source_) return false;
  std::vector<uint32_t> px;
  if (!copyPixels(px)) {
    base::logf("Texture %dx%d: its pixels could not be read back", width_, height_);
    return false;
  }
  pixels_ = std::move(px);
  return true;
}

bool Texture::copyPixels(std::vector<uint32_t>& out) const {
  if (pixelsResident()) {
    out = pixels_;
    return true;
  }
  // Bands are gathered in a local vector, so out keeps its old contents if the source fails half
  // way.
  const size_t w = size_t(width_);
  std::vector<uint32_t> px(w * size_t(height_));
  if (!streamPixels([&](int y0, int rows, const uint32_t* band) {
        std::copy_n(band, size_t(rows) * w, &px[size_t(y0) * w]);
        return true;
      }))
    return false;
  out = std::move(px);
  return true;
}

// Resident pixels reach the sink as a single band; dropped ones come from source_ in bands of its
// choosing. A picture without area succeeds without calling the sink.
bool Texture::streamPixels(const RowSink& sink) const {
  if (width_ <= 0 || height_ <= 0) return true;
  if (!pixels_.empty()) return sink(0, height_, pixels_.data());
  if (!source_) return false;
  int next = 0;
  const bool ok = source_([&](int y0, int rows, const uint32_t* px) {
    // Bands must follow one another without gap or overlap. At height 10, after rows 0 to 3, only
    // y0 = 4 with 1 to 6 rows passes.
    if (y0 != next || rows < 1 || rows > height_ - y0 || !px) return false;
    next += rows;
    return sink(y0, rows, px);
  });
  // A source that reports success but stops short of the last row still counts as failed.
  return ok && next == height_;
}

void Texture::dropPixels() {
  // Without a source the pixels could not be produced again, so they are kept.
  if (!source_) return;
  // The swap gives the memory back; clear() would keep the capacity.
  std::vector<uint32_t>().swap(pixels_);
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
  // Places the pivot at (x, y): with scale 2, no rotation, pivotX 10 and x 100, tx is 80, and 80 +
  // 2 * 10 = 100.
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
  // Clamped only after the removal above, which shortens children_ when the child was already in
  // this container; index then counts places without it.
  index = std::min(index, children_.size());
  children_.insert(children_.begin() + long(index), std::move(child));
}

// Hands ownership to the caller, so ignoring the result destroys the child. Only direct children
// are searched; for others the result is null.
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


QuadBatch::~QuadBatch() { releaseGlName(GlKind::Buffer, gl); }

QuadBatch::QuadBatch(const QuadBatch& o)
    : DisplayObject(o),
      additive(o.additive),
      store_(o.store_.begin(), o.store_.begin() + long(o.count_)),
      changed_(o.count_ / 4 / 64 + 1, 0),
      count_(o.count_),
      texture_(o.texture_) {
  parent = nullptr;
}

QuadBatch& QuadBatch::operator=(const QuadBatch& o) {
  if (this == &o) return *this;
  Container* keepParent = parent;
  DisplayObject::operator=(o);
  // The base assignment takes over the other object's fields, but this batch must still point to
  // the container that owns it.
  parent = keepParent;
  additive = o.additive;
  texture_ = o.texture_;
  count_ = 0;
  changedThisBuild_ = 0;
  for (size_t i = 0; i + 4 <= o.count_; i += 4) put(&o.store_[i]);
  return *this;
}

void QuadBatch::reserve(size_t quads) {
  if (store_.size() < quads * 4) grow(quads * 4);
}

void QuadBatch::grow(size_t vertices) {
  // Resizing keeps the vertices already written. One changed_ entry covers 64 quads, so 130 quads
  // need 130 / 64 + 1 = 3 entries.
  store_.resize(vertices);
  changed_.resize(vertices / 4 / 64 + 1, 0);
}

void QuadBatch::clearChanged() {
  // The range counts quads, and its end is rounded up to a whole entry: 60 to 130 clears entries
  // 0, 1 and 2, as 193 / 64 = 3.
  if (changedEnd_ > changedBegin_)
    std::fill(changed_.begin() + long(changedBegin_ / 64), changed_.begin() + long((changedEnd_ + 63) / 64), 0);
  changedBegin_ = changedEnd_ = 0;
}

void QuadBatch::markUploaded() {
  gpuCount_ = count_;
  clearChanged();
  ++uploads_;
}

void QuadBatch::addImage(const Image& img, float alphaMul) { addImage(img, alphaMul, nullptr); }

void QuadBatch::addImage(const Image& img, float alphaMul, const Matrix& outer) { addImage(img, alphaMul, &outer); }

void QuadBatch::addImage(const Image& img, float alphaMul, const Matrix* outer) {
  const Texture* t = img.texture.texture.get();
  if (!t || t->width() <= 0 || t->height() <= 0) return;
  // The first image added decides the batch's texture, which holds until clear().
  if (!texture_) {
    texture_ = img.texture.texture;
  } else if (texture_.get() != t) {
    // Shared by all batches, so this is logged once per run, not once per frame.
    static bool warned = false;
    if (!warned) {
      warned = true;
      base::logf("QuadBatch '%s': image of another texture skipped", name.c_str());
    }
    return;
  }
  Vertex q[4];
  const Matrix local = img.localMatrix();
  writeQuad(img.texture, outer ? Matrix::multiply(*outer, local) : local, packColor(img.color, img.alpha * alphaMul), q);
  put(q);
}

namespace {
// Same rounding as packColor, so a faded batch matches images faded directly.
inline uint32_t scaleRgba(uint32_t c, uint32_t a255) {
  // Channels are scaled separately and rounded down: 200 with a255 = 128 gives 25600 / 255 = 100.
  uint32_t r = (c & 0xFF) * a255 / 255, g = ((c >> 8) & 0xFF) * a255 / 255;
  uint32_t b = ((c >> 16) & 0xFF) * a255 / 255, a = (c >> 24) * a255 / 255;
  return r | (g << 8) | (b << 16) | (a << 24);
}
}  // namespace

void QuadBatch::addBatch(const QuadBatch& other, float alphaMul, const Matrix& m) {
  if (other.count_ == 0 || !other.texture_) return;
  if (!texture_) {
    texture_ = other.texture_;
  } else if (texture_ != other.texture_) {
    base::logf("QuadBatch '%s': batch of another texture skipped", name.c_str());
    return;
  }
  const bool fade = alphaMul < 1.0f;
  // Only the alpha byte of the packed colour is used, so the factor is converted just as an
  // image's alpha is.
  const uint32_t a255 = packColor(0, alphaMul) >> 24;
  for (size_t i = 0; i + 4 <= other.count_; i += 4) {
    Vertex q[4];
    for (int k = 0; k < 4; ++k) {
      const Vertex& s = other.store_[i + size_t(k)];
      q[k] = {m.a * s.x + m.c * s.y + m.tx, m.b * s.x + m.d * s.y + m.ty, s.u, s.v,
              fade ? scaleRgba(s.rgba, a255) : s.rgba};
    }
    put(q);
  }
}

void QuadBatch::clear() {
  // The vertices stay in store_ and its size is kept, so the next build can reuse the memory.
  // Dropping the texture lets that build start with another one.
  count_ = 0;
  changedThisBuild_ = 0;
  texture_.reset();
}

namespace {
void countDraws(DisplayObject& o, int& n) {
  // A hidden or fully transparent container takes its whole subtree out of the count.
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
        // Nothing is really uploaded, but the batch's change marks are cleared as if it had been.
        // Empty batches are left as they are.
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

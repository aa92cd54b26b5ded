#pragma once
// The GPU 2D display framework: a tree of containers, images and quad batches drawn by a Renderer.
// Everything here is plain CPU-side data; only the renderer talks to GL.
//
// Pixels are 32-bit premultiplied ARGB words (0xAARRGGBB), the layout of cairo's ARGB32 surfaces.
#include <algorithm>
#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <functional>
#include <memory>
#include <span>
#include <string>
#include <vector>

namespace gpu {

// 2D affine transform: x' = a*x + c*y + tx, y' = b*x + d*y + ty.
struct Matrix {
  float a = 1, b = 0, c = 0, d = 1, tx = 0, ty = 0;
  static Matrix multiply(const Matrix& outer, const Matrix& inner);  // outer * inner
  void apply(float x, float y, float& ox, float& oy) const {
    ox = a * x + c * y + tx;
    oy = b * x + d * y + ty;
  }
};

// GL objects belong to one context. Each renderer context gets its own number, so a name made by an
// old (lost) context is recognised as stale and the object is uploaded again. Names of objects that
// die are queued here and deleted by the renderer of their context at its next frame.
struct GlName {
  unsigned name = 0;
  uint32_t context = 0;  // 0: never made
};
enum class GlKind : uint8_t { Texture, Buffer };
void releaseGlName(GlKind kind, GlName n);
// Hands the queued names to the renderer and empties the queue.
void takeGlReleases(std::vector<std::pair<GlKind, GlName>>& out);

// A texture made from a 32-bit bitmap. The renderer uploads it on first use (and again after a lost
// context); the pixels are kept so that can happen at any time.
class Texture {
 public:
  // Pixels shorter than width × height are padded with transparent black, unless zeroFill is false:
  // then an empty list stays empty until a pixel source fills it (see setPixelSource).
  Texture(int width, int height, std::vector<uint32_t> premultipliedArgb, bool mipmaps, bool zeroFill = true);
  ~Texture();
  // A copy has the same pixels but no GL texture of its own yet.
  Texture(const Texture& o);
  Texture& operator=(const Texture& o);
  int width() const { return width_; }
  int height() const { return height_; }
  bool mipmaps() const { return mipmaps_; }
  // Empty while they are let go (see setPixelSource); ensurePixels() brings them back.
  const std::vector<uint32_t>& pixels() const { return pixels_; }
  // Replaces the pixels (same size); the renderer uploads them again.
  void setPixels(std::vector<uint32_t> premultipliedArgb);

  // Where the pixels can be read again (the texture cache on disk). With a source, the renderer
  // lets the CPU copy go once the GPU holds it, and asks the source again after a lost context.
  // A source hands the pixels on a band of rows at a time, top to bottom (rows × width words at
  // px), so that nobody needs a whole copy in memory; it stops with false when the sink says so.
  using RowSink = std::function<bool(int y0, int rows, const uint32_t* px)>;
  using PixelSource = std::function<bool(const RowSink& sink)>;
  void setPixelSource(PixelSource source) { source_ = std::move(source); }
  bool hasPixelSource() const { return bool(source_); }
  bool pixelsResident() const { return !pixels_.empty() || width_ <= 0 || height_ <= 0; }
  // Reads the pixels back from the source if they were let go. False when they cannot be had.
  bool ensurePixels();
  // Lets the pixels go; only when a source can bring them back.
  void dropPixels();
  // The pixels as they are now or as the source gives them back, without keeping a read-back copy.
  bool copyPixels(std::vector<uint32_t>& out) const;
  // The pixels top to bottom in bands, from memory (one band) or from the source, without keeping
  // them. True only when every row came, once and in order, and the sink took them all.
  bool streamPixels(const RowSink& sink) const;
  const PixelSource& pixelSource() const { return source_; }

  // Texture coordinates outside 0..1 wrap round, so one quad can tile the picture. Only
  // power-of-two sizes may repeat on GLES 2; others are clamped like every other texture.
  void setRepeat(bool on) { repeat_ = on; }
  bool repeat() const { return repeat_; }

  // Renderer bookkeeping.
  GlName gl;
  uint64_t uploadedVersion = 0;
  bool glMinLinear = false;  // the mipmapped texture's minifying filter is plain linear just now
  uint64_t version() const { return version_; }

 private:
  int width_, height_;
  bool mipmaps_;
  bool repeat_ = false;
  std::vector<uint32_t> pixels_;
  PixelSource source_;
  uint64_t version_ = 1;
};

// A rectangle of a texture, in the texture's pixels.
struct SubTexture {
  std::shared_ptr<Texture> texture;
  float x = 0, y = 0, w = 0, h = 0;
  SubTexture() = default;
  SubTexture(std::shared_ptr<Texture> t);  // the whole texture
  SubTexture(std::shared_ptr<Texture> t, float x, float y, float w, float h);
  bool valid() const { return texture != nullptr; }
  float u0() const { return texture ? x / texture->width() : 0; }
  float v0() const { return texture ? y / texture->height() : 0; }
  float u1() const { return texture ? (x + w) / texture->width() : 0; }
  float v1() const { return texture ? (y + h) / texture->height() : 0; }
};

class Container;

// Whatever a renderer keeps on a display object between frames.
struct RenderCache {
  virtual ~RenderCache() = default;
};

class DisplayObject {
 public:
  enum class Kind { Container, Image, QuadBatch };
  explicit DisplayObject(Kind k) : kind(k) {}
  virtual ~DisplayObject() = default;
  DisplayObject(const DisplayObject&) = default;
  DisplayObject& operator=(const DisplayObject&) = default;

  Kind kind;
  std::string name;
  float x = 0, y = 0;
  float pivotX = 0, pivotY = 0;
  float scaleX = 1, scaleY = 1;
  float rotation = 0;  // radians, clockwise on screen
  float alpha = 1;
  bool visible = true;
  bool touchable = false;  // the game hit-tests by itself; kept for completeness
  Container* parent = nullptr;

  void setScale(float s) { scaleX = scaleY = s; }
  void setPosition(float px, float py) { x = px; y = py; }
  // Transform from this object's space into its parent's.
  Matrix localMatrix() const;
};

class Container : public DisplayObject {
 public:
  Container() : DisplayObject(Kind::Container) {}

  template <class T>
  T* addChild(std::unique_ptr<T> child) {
    T* raw = child.get();
    adopt(std::move(child), children_.size());
    return raw;
  }
  template <class T>
  T* addChildAt(std::unique_ptr<T> child, size_t index) {
    T* raw = child.get();
    adopt(std::move(child), index);
    return raw;
  }
  // Takes a child out of the tree and hands it back (null when it is not a child).
  std::unique_ptr<DisplayObject> removeChild(DisplayObject* child);
  // Removes and disposes a child.
  void disposeChild(DisplayObject* child) { removeChild(child); }
  size_t numChildren() const { return children_.size(); }
  DisplayObject* childAt(size_t i) const { return children_[i].get(); }
  int indexOf(const DisplayObject* child) const;

  // A flattened container is drawn from a cached batch of its images, rebuilt after unflatten()/flatten().
  void flatten() { flattened = true; ++flattenVersion; }
  void unflatten() { flattened = false; }
  bool flattened = false;
  uint64_t flattenVersion = 0;
  std::shared_ptr<RenderCache> renderCache;  // renderer-owned

 private:
  void adopt(std::unique_ptr<DisplayObject> child, size_t index);
  std::vector<std::unique_ptr<DisplayObject>> children_;
};

class Image : public DisplayObject {
 public:
  Image() : DisplayObject(Kind::Image) {}
  explicit Image(SubTexture t) : DisplayObject(Kind::Image), texture(std::move(t)) {}
  SubTexture texture;
  uint32_t color = 0xFFFFFF;  // tint, 0xRRGGBB, multiplied into the texture
  bool additive = false;
  // Every texel of the region is fully opaque. Drawn at full alpha it needs no blending, and when
  // it covers the whole view the renderer skips everything drawn before it: nothing of that shows.
  bool opaque = false;

  float width() const { return texture.w * scaleX; }
  float height() const { return texture.h * scaleY; }
  void setTexture(SubTexture t) { texture = std::move(t); }
  void alignPivotCenter() { pivotX = texture.w / 2; pivotY = texture.h / 2; }
};

// One vertex of a batch: position in batch space, texture coordinates, premultiplied RGBA colour
// (tint × alpha) as bytes r, g, b, a in memory.
struct Vertex {
  float x, y, u, v;
  uint32_t rgba;
};
static_assert(sizeof(Vertex) == 20 && offsetof(Vertex, rgba) == 16, "x, y, u, v packed, then the colour");

// A flat list of textured quads drawn with one draw call. Adding an image copies its quad; the
// vertices go to the GPU only when the batch changed since the last upload. A batch that is cleared
// and rebuilt every frame costs only what really changed: each quad is compared with what the GPU
// already holds, and only the changed quads (and any new ones at the end) are sent again, until so
// many have changed that the rest is sent without comparing.
class QuadBatch : public DisplayObject {
 public:
  QuadBatch() : DisplayObject(Kind::QuadBatch) {}
  ~QuadBatch() override;
  // A copy has the same quads but no GL buffer of its own yet.
  QuadBatch(const QuadBatch& o);
  QuadBatch& operator=(const QuadBatch& o);

  // Copies img's quad (its transform relative to this batch, tint and alpha × alphaMul). All quads
  // must share one texture: the first image decides; an image of another texture is skipped.
  void addImage(const Image& img, float alphaMul = 1.0f);
  // Same, with img's transform composed after `outer` (batch space = outer * img local).
  void addImage(const Image& img, float alphaMul, const Matrix& outer);
  // Appends every quad of another batch (same texture rule), transformed by `outer`, alpha × alphaMul.
  void addBatch(const QuadBatch& other, float alphaMul, const Matrix& outer);
  // Fast path for code that writes its quads itself (see writeQuad): the batch takes t as its
  // texture if it has none; false, and nothing may be added, when it already has another.
  bool useTexture(const std::shared_ptr<Texture>& t) {
    if (!t) return false;
    if (!texture_) texture_ = t;
    return texture_ == t;
  }
  // Appends one quad of 4 vertices of this batch's texture.
  void addQuad(const Vertex* q) { put(q); }
  // Same, with fill(Vertex* q) writing the 4 vertices: straight into the list once it holds
  // more than the GPU has, so the quad is not built aside and copied.
  template <class Fill>
  void emplaceQuad(Fill&& fill) {
    if (count_ < gpuCount_ || store_.size() < count_ + 4) {
      Vertex q[4];
      fill(q);
      put(q);
      return;
    }
    fill(store_.data() + count_);
    count_ += 4;
  }
  // For writers of many quads at once (the body's discs): what put() keeps, taken into a local
  // object that the writer's own stores cannot alias. Per quad: at() is its place; when compare()
  // and the 80 bytes there are already the new quad's, keep(); else makeRoom(), write them at
  // at() and take(). done() hands the state back; nothing else may add to the batch meanwhile.
  class Run {
   public:
    explicit Run(QuadBatch& b)
        : b_(b),
          at_(b.store_.data() + b.count_),
          end_(b.store_.data() + b.store_.size()),
          count_(b.count_),
          gpuCount_(b.gpuCount_),
          changed_(b.changedThisBuild_) {}
    Vertex* at() const { return at_; }
    bool compare() const { return count_ < gpuCount_; }  // (then at() lies within the store)
    void keep() {
      at_ += 4;
      count_ += 4;
    }
    void makeRoom() {
      if (end_ - at_ >= 4) return;
      b_.grow(count_ + 4 + count_ / 2);
      at_ = b_.store_.data() + count_;
      end_ = b_.store_.data() + b_.store_.size();
    }
    void take() {
      if (count_ < gpuCount_) {
        b_.markChanged(count_ / 4);
        if (++changed_ > kFewChanged + count_ / 4 / 8) gpuCount_ = count_ + 4;
      }
      at_ += 4;
      count_ += 4;
    }
    void done() {
      b_.count_ = count_;
      b_.gpuCount_ = gpuCount_;
      b_.changedThisBuild_ = changed_;
    }

   private:
    QuadBatch& b_;
    Vertex *at_, *end_;
    size_t count_, gpuCount_, changed_;
  };
  void clear();  // remove every quad (keeps capacity)
  void reserve(size_t quads);
  size_t numQuads() const { return count_ / 4; }
  std::span<const Vertex> vertices() const { return {store_.data(), count_}; }
  const std::shared_ptr<Texture>& texture() const { return texture_; }
  bool additive = false;

  // Renderer bookkeeping. The GPU buffer holds the first gpuCount() vertices as the store has them,
  // but for the quads changed since the last upload; the batch is dirty when some quad changed or
  // it has more vertices than that.
  bool dirty() const { return count_ > gpuCount_ || changedEnd_ > changedBegin_; }
  size_t gpuCount() const { return gpuCount_; }
  // Calls send(firstVertex, vertices) for each stretch of the batch the GPU lacks, in order: the
  // changed quads and the new ones at the end, with stretches at most joinGap unchanged quads
  // apart sent as one (a few unchanged quads cost less than another call).
  template <class F>
  void forEachChange(size_t joinGap, F&& send) const;
  void markUploaded();
  // The GPU buffer is gone or was made anew: nothing of it is valid.
  void forgetUpload() {
    gpuCount_ = 0;
    clearChanged();
  }
  uint64_t uploads() const { return uploads_; }
  GlName gl;
  size_t glCapacity = 0;  // vertices the GL buffer can hold

 private:
  void addImage(const Image& img, float alphaMul, const Matrix* outer);
  void grow(size_t vertices);
  void clearChanged();
  void put(const Vertex* q) {  // appends one quad (4 vertices)
    if (store_.size() < count_ + 4) grow(count_ + 4 + count_ / 2);
    Vertex* dst = store_.data() + count_;
    if (count_ < gpuCount_) {
      if (sameQuad(dst, q)) {
        // already there: the line stays clean, so it costs nothing to write back
        count_ += 4;
        return;
      }
      markChanged(count_ / 4);
      // Once more than one quad in eight (past the first few) has changed, the rest of the batch
      // counts as changed without comparing: a batch that moves as a whole pays for its upload,
      // not for a comparison of every quad as well.
      if (++changedThisBuild_ > kFewChanged + count_ / 4 / 8) gpuCount_ = count_ + 4;
    }
    for (int i = 0; i < 4; ++i) dst[i] = q[i];
    count_ += 4;
  }
  static constexpr size_t kFewChanged = 16;
  // Bit equality of a stored quad and a new one, inline and field by field: the new quad's fields
  // are still in registers, and reading them back as words across the vertices' 20-byte strides
  // would wait on the stores that just wrote them.
  static bool sameQuad(const Vertex* stored, const Vertex* q) {
    typedef uint32_t Words __attribute__((vector_size(16)));
    typedef uint64_t Halves __attribute__((vector_size(16)));
    Words diff = {0, 0, 0, 0};
    uint32_t colours = 0;
    for (int i = 0; i < 4; ++i) {
      Words old;
      std::memcpy(&old, reinterpret_cast<const unsigned char*>(stored + i), sizeof old);  // x, y, u, v
      const Words now = {std::bit_cast<uint32_t>(q[i].x), std::bit_cast<uint32_t>(q[i].y),
                         std::bit_cast<uint32_t>(q[i].u), std::bit_cast<uint32_t>(q[i].v)};
      diff |= old ^ now;
      colours |= stored[i].rgba ^ q[i].rgba;
    }
    const Halves d = reinterpret_cast<Halves>(diff);
    return ((d[0] | d[1]) | colours) == 0;
  }
  void markChanged(size_t quad) {
    changed_[quad / 64] |= uint64_t(1) << (quad % 64);
    if (changedEnd_ == changedBegin_) changedBegin_ = quad;
    changedBegin_ = std::min(changedBegin_, quad);
    changedEnd_ = std::max(changedEnd_, quad + 1);
  }

  // Grows only; entries past count_ still mirror the GPU up to gpuCount_. A quad that differs
  // from the GPU's copy stays marked in changed_ (one bit per quad) until the next upload, also
  // across clear(): the store already holds the new quad, so a rebuild equal to it would not
  // notice the GPU's copy is old.
  std::vector<Vertex> store_;
  std::vector<uint64_t> changed_;
  size_t changedBegin_ = 0, changedEnd_ = 0;  // quads; none marked outside these
  size_t changedThisBuild_ = 0;               // quads found changed since clear()
  size_t count_ = 0;
  size_t gpuCount_ = 0;
  std::shared_ptr<Texture> texture_;
  uint64_t uploads_ = 0;
};

template <class F>
void QuadBatch::forEachChange(size_t joinGap, F&& send) const {
  const size_t quads = count_ / 4, valid = std::min(gpuCount_, count_) / 4;
  size_t from = 0, to = 0;  // the stretch being gathered, in quads; empty while to == from
  auto take = [&](size_t q0, size_t q1) {
    if (to > from && q0 <= to + joinGap) {
      to = std::max(to, q1);
      return;
    }
    if (to > from) send(from * 4, (to - from) * 4);
    from = q0;
    to = q1;
  };
  const size_t end = std::min(changedEnd_, valid);
  for (size_t w = changedBegin_ / 64; w * 64 < end; ++w) {
    uint64_t bits = changed_[w];
    while (bits) {
      const size_t q = w * 64 + size_t(std::countr_zero(bits));
      if (q >= end) break;
      // the run of set bits from q
      const uint64_t rest = ~(bits >> (q % 64));
      const size_t run = rest ? size_t(std::countr_zero(rest)) : 64 - q % 64;
      take(q, std::min(q + run, end));
      bits &= run + q % 64 >= 64 ? 0 : ~uint64_t(0) << (q % 64 + run);
    }
  }
  if (quads > valid) take(valid, quads);
  if (to > from) send(from * 4, (to - from) * 4);
}

// Packs tint and alpha into a Vertex colour (premultiplied): bytes r, g, b, a in memory.
inline uint32_t packColor(uint32_t tint, float alpha) {
  alpha = alpha < 0.0f ? 0.0f : (alpha > 1.0f ? 1.0f : alpha);  // NaN ends up 0 below
  const uint32_t a = alpha >= 0.0f ? uint32_t(alpha * 255.0f + 0.5f) : 0u;
  const uint32_t r = ((tint >> 16) & 0xFF) * a / 255;
  const uint32_t g = ((tint >> 8) & 0xFF) * a / 255;
  const uint32_t b = (tint & 0xFF) * a / 255;
  return r | (g << 8) | (b << 16) | (a << 24);
}

// The four corners of `tex` placed by m, in the order (0,0) (w,0) (0,h) (w,h); all of colour `rgba`.
// Shared by batches and the renderer's loose images so both place a picture alike.
inline void writeQuad(const SubTexture& tex, const Matrix& m, uint32_t rgba, Vertex* q) {
  const Texture& t = *tex.texture;
  const float w = tex.w, h = tex.h;
  const float iw = 1.0f / float(t.width()), ih = 1.0f / float(t.height());
  const float u0 = tex.x * iw, v0 = tex.y * ih, u1 = (tex.x + w) * iw, v1 = (tex.y + h) * ih;
  q[0] = {m.tx, m.ty, u0, v0, rgba};
  q[1] = {m.a * w + m.tx, m.b * w + m.ty, u1, v0, rgba};
  q[2] = {m.c * h + m.tx, m.d * h + m.ty, u0, v1, rgba};
  q[3] = {m.a * w + m.c * h + m.tx, m.b * w + m.d * h + m.ty, u1, v1, rgba};
}

// Draws a display tree. GlRenderer is the real one; NullRenderer draws nothing (tests).
class Renderer {
 public:
  virtual ~Renderer() = default;
  // Draws root into a viewport of w × h device pixels, cleared to black first.
  virtual void render(DisplayObject& root, int w, int h) = 0;
  // Reads the last rendered frame: w*h*4 bytes, RGBA, top row first. False if there is none.
  virtual bool readPixels(std::vector<uint8_t>& rgba, int& w, int& h) = 0;
  virtual int drawCallsLastFrame() const = 0;
};

class NullRenderer : public Renderer {
 public:
  void render(DisplayObject& root, int w, int h) override;
  bool readPixels(std::vector<uint8_t>&, int&, int&) override { return false; }
  int drawCallsLastFrame() const override { return drawCalls_; }

 private:
  int drawCalls_ = 0;
};

}  // namespace gpu

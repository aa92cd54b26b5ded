#pragma once
// The GPU 2D display framework: a tree of containers, images and quad batches drawn by a Renderer.
// Everything here is plain CPU-side data; only the renderer talks to GL.
//
// Pixels are 32-bit premultiplied ARGB words (0xAARRGGBB), the layout of cairo's ARGB32 surfaces.
#include <cstdint>
#include <memory>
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

// A texture made from a 32-bit bitmap. The renderer uploads it on first use (and again after a lost
// context); the pixels are kept so that can happen at any time.
class Texture {
 public:
  Texture(int width, int height, std::vector<uint32_t> premultipliedArgb, bool mipmaps);
  int width() const { return width_; }
  int height() const { return height_; }
  bool mipmaps() const { return mipmaps_; }
  const std::vector<uint32_t>& pixels() const { return pixels_; }
  // Replaces the pixels (same size); the renderer uploads them again.
  void setPixels(std::vector<uint32_t> premultipliedArgb);

  // Renderer bookkeeping.
  unsigned glName = 0;
  uint64_t uploadedVersion = 0;
  uint64_t version() const { return version_; }

 private:
  int width_, height_;
  bool mipmaps_;
  std::vector<uint32_t> pixels_;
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
  std::shared_ptr<void> renderCache;  // renderer-owned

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

// A flat list of textured quads drawn with one draw call. Adding an image copies its quad; the
// vertices go to the GPU only when the batch changed since the last upload.
class QuadBatch : public DisplayObject {
 public:
  QuadBatch() : DisplayObject(Kind::QuadBatch) {}
  // Copies img's quad (its transform relative to this batch, tint and alpha × alphaMul). All quads
  // must share one texture: the first image decides; an image of another texture is skipped.
  void addImage(const Image& img, float alphaMul = 1.0f);
  // Same, with img's transform composed after `outer` (batch space = outer * img local).
  void addImage(const Image& img, float alphaMul, const Matrix& outer);
  void clear();  // remove every quad (keeps capacity)
  size_t numQuads() const { return vertices_.size() / 4; }
  const std::vector<Vertex>& vertices() const { return vertices_; }
  const std::shared_ptr<Texture>& texture() const { return texture_; }
  bool additive = false;

  // Renderer bookkeeping: vertices changed since the last upload.
  bool dirty() const { return dirty_; }
  void markUploaded() { dirty_ = false; ++uploads_; }
  uint64_t uploads() const { return uploads_; }
  unsigned glBuffer = 0;
  size_t glCapacity = 0;

 private:
  std::vector<Vertex> vertices_;
  std::shared_ptr<Texture> texture_;
  bool dirty_ = false;
  uint64_t uploads_ = 0;
};

// Packs tint and alpha into a Vertex colour (premultiplied).
uint32_t packColor(uint32_t tintRgb, float alpha);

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

// GlRenderer — sections:
//   1. shaders and set-up
//   2. the tree walk (loose images, batches, flattened containers)
//   3. textures
//   4. vertex and index buffers
//   5. the frame: executing the draws, read-back, lost context
#include "gpu/gl_renderer.h"

#include <epoxy/gl.h>

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstring>
#include <type_traits>

#include "base/log.h"
#include "gpu/mip_rows.h"

namespace gpu {

namespace {

// What quads (corners through m) cover of a vw x vh view, in views: each quad's area, cut by the
// share of its bounding box inside the view.
double viewsCovered(const Vertex* v, size_t quads, const Matrix& m, int vw, int vh) {
  double sum = 0;
  for (size_t q = 0; q < quads; ++q, v += 4) {
    float x[4], y[4];
    for (int k = 0; k < 4; ++k) m.apply(v[k].x, v[k].y, x[k], y[k]);
    const double x0 = std::min({x[0], x[1], x[2], x[3]}), x1 = std::max({x[0], x[1], x[2], x[3]});
    const double y0 = std::min({y[0], y[1], y[2], y[3]}), y1 = std::max({y[0], y[1], y[2], y[3]});
    const double box = (x1 - x0) * (y1 - y0);
    if (!(box > 0)) continue;
    const double inX = std::max(0.0, std::min(x1, double(vw)) - std::max(x0, 0.0));
    const double inY = std::max(0.0, std::min(y1, double(vh)) - std::max(y0, 0.0));
    // corners 0 1 3 2 go round the quad
    const double area = 0.5 * std::fabs((x[0] * y[1] - x[1] * y[0]) + (x[1] * y[3] - x[3] * y[1]) +
                                        (x[3] * y[2] - x[2] * y[3]) + (x[2] * y[0] - x[0] * y[2]));
    sum += area * (inX * inY / box);
  }
  return sum / (double(vw) * double(vh));
}

// Every renderer context gets a fresh number, never reused, so stale GL names are recognised.
uint32_t nextContextNumber() {
  static uint32_t n = 0;
  return ++n;
}

// Changed quads of a batch fewer than this many unchanged quads apart go to the GPU in one call.
constexpr size_t kJoinGapQuads = 16;

// With 16-bit indices one draw reaches at most this many quads (65532 vertices).
constexpr size_t kMaxShortQuads = 16383;

constexpr GLuint kPos = 0, kUv = 1, kColor = 2;

const char* kVertexShader = R"(
attribute vec2 aPos;
attribute vec2 aUv;
attribute vec4 aColor;
uniform vec3 uRow0;
uniform vec3 uRow1;
uniform float uAlpha;
varying vec2 vUv;
varying vec4 vColor;
void main() {
  vec3 p = vec3(aPos, 1.0);
  gl_Position = vec4(dot(uRow0, p), dot(uRow1, p), 0.0, 1.0);
  vUv = aUv;
  vColor = aColor * uAlpha;
}
)";

// Texture and colour are both premultiplied, so their product is too.
const char* kFragmentShader = R"(
#ifdef GL_ES
#ifdef GL_FRAGMENT_PRECISION_HIGH
precision highp float;
#else
precision mediump float;
#endif
#endif
uniform sampler2D uTex;
varying vec2 vUv;
varying vec4 vColor;
void main() {
  gl_FragColor = texture2D(uTex, vUv) * vColor;
}
)";

bool isPow2(int v) { return v > 0 && (v & (v - 1)) == 0; }

GLuint compile(GLenum type, const char* body, const char* header, std::string& err) {
  GLuint s = glCreateShader(type);
  const char* src[2] = {header, body};
  glShaderSource(s, 2, src, nullptr);
  glCompileShader(s);
  GLint ok = 0;
  glGetShaderiv(s, GL_COMPILE_STATUS, &ok);
  if (!ok) {
    char log[1024] = {0};
    glGetShaderInfoLog(s, sizeof log - 1, nullptr, log);
    err = std::string("shader: ") + log;
    glDeleteShader(s);
    return 0;
  }
  return s;
}

}  // namespace

struct GlRenderer::FlatCache : RenderCache {
  uint64_t version = ~uint64_t(0);
  std::vector<std::unique_ptr<QuadBatch>> parts;
  size_t used = 0;
};

GlRenderer::GlRenderer() : context_(nextContextNumber()) {}

GlRenderer::~GlRenderer() = default;

// ---------------------------------------------------------------------------------------------
// 1. shaders and set-up

bool GlRenderer::setup() {
  if (program_) return true;
  if (setupFailed_) return false;
  const bool desktop = epoxy_is_desktop_gl();
  const char* header = desktop ? "#version 120\n" : "#version 100\n";
  GLuint vs = compile(GL_VERTEX_SHADER, kVertexShader, header, error_);
  GLuint fs = vs ? compile(GL_FRAGMENT_SHADER, kFragmentShader, header, error_) : 0;
  if (!vs || !fs) {
    if (vs) glDeleteShader(vs);
    setupFailed_ = true;
    base::logf("GlRenderer: %s", error_.c_str());
    return false;
  }
  GLuint p = glCreateProgram();
  glAttachShader(p, vs);
  glAttachShader(p, fs);
  glBindAttribLocation(p, kPos, "aPos");
  glBindAttribLocation(p, kUv, "aUv");
  glBindAttribLocation(p, kColor, "aColor");
  glLinkProgram(p);
  glDeleteShader(vs);
  glDeleteShader(fs);
  GLint ok = 0;
  glGetProgramiv(p, GL_LINK_STATUS, &ok);
  if (!ok) {
    char log[1024] = {0};
    glGetProgramInfoLog(p, sizeof log - 1, nullptr, log);
    error_ = std::string("link: ") + log;
    glDeleteProgram(p);
    setupFailed_ = true;
    base::logf("GlRenderer: %s", error_.c_str());
    return false;
  }
  program_ = p;
  locRow0_ = glGetUniformLocation(p, "uRow0");
  locRow1_ = glGetUniformLocation(p, "uRow1");
  locAlpha_ = glGetUniformLocation(p, "uAlpha");
  locTex_ = glGetUniformLocation(p, "uTex");
  glGenBuffers(1, &vbo_);
  glGenBuffers(1, &ibo_);
  vboQuads_ = iboQuads_ = 0;
  uintCapable_ = desktop || epoxy_gl_version() >= 30 || epoxy_has_gl_extension("GL_OES_element_index_uint");
  uintIndices_ = uintCapable_ && !shortIndicesOnly_;
  glGetIntegerv(GL_MAX_TEXTURE_SIZE, &maxTextureSize_);
  syncCapable_ = desktop ? (epoxy_gl_version() >= 32 || epoxy_has_gl_extension("GL_ARB_sync")) : epoxy_gl_version() >= 30;
  texStorage_ = desktop ? (epoxy_gl_version() >= 42 || epoxy_has_gl_extension("GL_ARB_texture_storage"))
                        : epoxy_gl_version() >= 30;
  fences_.clear();
  base::logf("GlRenderer: %s / %s, max texture %d, %s indices", (const char*)glGetString(GL_VERSION),
             (const char*)glGetString(GL_RENDERER), maxTextureSize_, uintIndices_ ? "32-bit" : "16-bit");
  return true;
}

// ---------------------------------------------------------------------------------------------
// 2. the tree walk

void GlRenderer::walk(DisplayObject& o, const Matrix& parent, float parentAlpha) {
  if (!o.visible) return;
  const float alpha = parentAlpha * o.alpha;
  if (!(alpha > 0.0f)) return;
  const Matrix m = Matrix::multiply(parent, o.localMatrix());
  switch (o.kind) {
    case DisplayObject::Kind::Container: {
      auto& c = static_cast<Container&>(o);
      if (c.flattened) {
        FlatCache& fc = flatCache(c);
        for (size_t i = 0; i < fc.used; ++i) addBatchDraw(*fc.parts[i], m, alpha);
      } else {
        if (c.renderCache) c.renderCache.reset();
        for (size_t i = 0; i < c.numChildren(); ++i) walk(*c.childAt(i), m, alpha);
      }
      break;
    }
    case DisplayObject::Kind::Image:
      streamImage(static_cast<const Image&>(o), m, alpha);
      break;
    case DisplayObject::Kind::QuadBatch:
      addBatchDraw(static_cast<QuadBatch&>(o), m, alpha);
      break;
  }
}

void GlRenderer::addBatchDraw(QuadBatch& b, const Matrix& m, float alpha) {
  if (b.numQuads() == 0 || !b.texture()) return;
  draws_.push_back(Draw{b.texture().get(), b.additive, &b, 0, uint32_t(b.numQuads()), m, alpha});
}

// Whether the image's quad, placed by m, contains the whole viewport.
bool GlRenderer::coversView(const Image& img, const Matrix& m) const {
  const float w = img.texture.w, h = img.texture.h;
  // the quad is the parallelogram m(0,0) + s * (a, b) * w + t * (c, d) * h, s and t in 0..1
  const float ux = m.a * w, uy = m.b * w, vx = m.c * h, vy = m.d * h;
  const float det = ux * vy - uy * vx;
  if (!(std::fabs(det) > 0.0f)) return false;
  const float corners[4][2] = {{0, 0}, {float(vw_), 0}, {0, float(vh_)}, {float(vw_), float(vh_)}};
  for (const auto& p : corners) {
    const float px = p[0] - m.tx, py = p[1] - m.ty;
    const float s = (px * vy - py * vx) / det, t = (ux * py - uy * px) / det;
    if (!(s >= 0.0f && s <= 1.0f && t >= 0.0f && t <= 1.0f)) return false;
  }
  return true;
}

void GlRenderer::streamImage(const Image& img, const Matrix& m, float alpha) {
  Texture* t = img.texture.texture.get();
  if (!t || t->width() <= 0 || t->height() <= 0) return;
  const uint32_t rgba = packColor(img.color, alpha);
  const bool opaque = img.opaque && !img.additive && (rgba >> 24) == 0xFF;
  // Nothing drawn so far shows through an opaque picture over the whole view.
  if (opaque && coversView(img, m)) {
    draws_.clear();
    stream_.clear();
  }
  // A texel spans a pixel or more: the magnifying filter alone decides, no mipmap level is read.
  const bool magnified = std::hypot(m.a, m.b) >= 1.0f && std::hypot(m.c, m.d) >= 1.0f;
  const size_t at = stream_.size();
  stream_.resize(at + 4);
  writeQuad(img.texture, m, rgba, &stream_[at]);
  const uint32_t quad = uint32_t(at / 4);
  if (!draws_.empty()) {
    Draw& last = draws_.back();
    if (!last.batch && last.texture == t && last.additive == img.additive && last.opaque == opaque &&
        last.magnified == magnified && last.first + last.quads == quad) {
      ++last.quads;
      return;
    }
  }
  draws_.push_back(Draw{t, img.additive, nullptr, quad, 1, Matrix{}, 1.0f, opaque, magnified});
}

namespace {
// Gathers a flattened subtree into parts, one per run of the same texture and blend mode,
// in container space.
struct FlatBuilder {
  std::vector<std::unique_ptr<QuadBatch>>& parts;
  size_t& used;

  QuadBatch& partFor(const std::shared_ptr<Texture>& t, bool additive) {
    if (used > 0) {
      QuadBatch& last = *parts[used - 1];
      if (last.texture() == t && last.additive == additive) return last;
    }
    if (used == parts.size()) parts.push_back(std::make_unique<QuadBatch>());
    QuadBatch& p = *parts[used++];
    p.clear();
    p.additive = additive;
    return p;
  }

  void add(const DisplayObject& o, const Matrix& parent, float parentAlpha) {
    if (!o.visible) return;
    const float alpha = parentAlpha * o.alpha;
    if (!(alpha > 0.0f)) return;
    switch (o.kind) {
      case DisplayObject::Kind::Container: {
        const auto& c = static_cast<const Container&>(o);
        const Matrix m = Matrix::multiply(parent, o.localMatrix());
        for (size_t i = 0; i < c.numChildren(); ++i) add(*c.childAt(i), m, alpha);
        break;
      }
      case DisplayObject::Kind::Image: {
        const auto& img = static_cast<const Image&>(o);
        const Texture* t = img.texture.texture.get();
        if (!t || t->width() <= 0 || t->height() <= 0) return;
        partFor(img.texture.texture, img.additive).addImage(img, parentAlpha, parent);
        break;
      }
      case DisplayObject::Kind::QuadBatch: {
        const auto& b = static_cast<const QuadBatch&>(o);
        if (b.numQuads() == 0 || !b.texture()) return;
        partFor(b.texture(), b.additive).addBatch(b, alpha, Matrix::multiply(parent, o.localMatrix()));
        break;
      }
    }
  }
};
}  // namespace

GlRenderer::FlatCache& GlRenderer::flatCache(Container& c) {
  auto* fc = dynamic_cast<FlatCache*>(c.renderCache.get());
  if (!fc) {
    auto made = std::make_shared<FlatCache>();
    fc = made.get();
    c.renderCache = std::move(made);
  }
  if (fc->version != c.flattenVersion) {
    // Parts are reused in order, so a rebuild with unchanged content uploads nothing.
    size_t oldUsed = fc->used;
    fc->used = 0;
    FlatBuilder b{fc->parts, fc->used};
    for (size_t i = 0; i < c.numChildren(); ++i) b.add(*c.childAt(i), Matrix{}, 1.0f);
    for (size_t i = fc->used; i < oldUsed; ++i) fc->parts[i]->clear();
    fc->version = c.flattenVersion;
  }
  return *fc;
}

// ---------------------------------------------------------------------------------------------
// 3. textures

bool GlRenderer::bindTexture(Texture& t) {
  if (t.width() <= 0 || t.height() <= 0) return false;
  if (t.width() > maxTextureSize_ || t.height() > maxTextureSize_) {
    if (t.gl.context != context_) {
      base::logf("GlRenderer: texture %dx%d exceeds the limit %d; not drawn", t.width(), t.height(),
                 maxTextureSize_);
      t.gl = GlName{0, context_};  // logged once per context
    }
    return false;
  }
  if (t.gl.context != context_ || t.gl.name == 0) {
    GLuint name = 0;
    glGenTextures(1, &name);
    t.gl = GlName{name, context_};
    glBindTexture(GL_TEXTURE_2D, name);
    uploadTexture(t);
  } else {
    glBindTexture(GL_TEXTURE_2D, t.gl.name);
    if (t.uploadedVersion != t.version()) {
      if (texStorage_) {
        // storage made once cannot be made again (the size may have changed): a new name
        GLuint name = 0;
        glDeleteTextures(1, &t.gl.name);
        glGenTextures(1, &name);
        t.gl = GlName{name, context_};
        glBindTexture(GL_TEXTURE_2D, name);
      }
      uploadTexture(t);
    }
  }
  return true;
}

// Rows of a texture go to the driver in bands of this many rows (of level 0; smaller levels
// in bands as high), converted on the way: an upload never holds a second whole copy of a picture,
// nor a whole mipmap level.
constexpr int kUploadBandRows = 64;

// The software driver builds mipmaps slowly (a tenth of a second per sheet); a box filter here
// costs a few milliseconds, and a GPU driver takes the levels as they come. The levels are made
// from level 0's rows as they pass (MipRows), never from a copy of the whole level.
void GlRenderer::uploadTexture(Texture& t) {
  const int w = t.width(), h = t.height();
  // GLES 2 allows mipmaps and repeating only on power-of-two sizes.
  const bool pow2 = isPow2(w) && isPow2(h);
  const bool mips = t.mipmaps() && pow2;
  if (t.mipmaps() && !mips && t.uploadedVersion == 0)
    base::logf("GlRenderer: %dx%d texture is not a power of two; drawn without mipmaps", w, h);
  if (t.repeat() && !pow2 && t.uploadedVersion == 0)
    base::logf("GlRenderer: %dx%d texture is not a power of two; clamped, not repeated", w, h);

  // Storage is made when the first rows come, so a picture that cannot be read stays unmade (and
  // samples as black) instead of holding undefined texels. All levels are made at once where the
  // driver can: made one at a time, a driver may make level 0 alone first and then copy it into
  // a whole chain when level 1 comes, holding both for a while.
  int levels = 1;
  if (mips)
    for (int m = std::max(w, h); m > 1; m /= 2) ++levels;
  bool made = false;
  auto make = [&] {
    made = true;
    glPixelStorei(GL_UNPACK_ALIGNMENT, 4);
    if (texStorage_) {
      glTexStorage2D(GL_TEXTURE_2D, levels, GL_RGBA8, w, h);
      return;
    }
    for (int level = 0, lw = w, lh = h; level < levels; ++level, lw = std::max(1, lw / 2), lh = std::max(1, lh / 2))
      glTexImage2D(GL_TEXTURE_2D, level, GL_RGBA, lw, lh, 0, GL_RGBA, GL_UNSIGNED_BYTE, nullptr);
  };
  MipRows chain(w, h, [this](int level, int y0, int rows, int width, const uint32_t* px) {
    glTexSubImage2D(GL_TEXTURE_2D, level, 0, y0, width, rows, GL_RGBA, GL_UNSIGNED_BYTE, px);
    stats_.bytesUploaded += size_t(rows) * size_t(width) * 4;
  }, kUploadBandRows);
  std::vector<uint32_t> band(size_t(std::min(h, kUploadBandRows)) * size_t(w));
  const bool ok = t.streamPixels([&](int y0, int rows, const uint32_t* px) {
    if (!made) make();
    for (int done = 0; done < rows;) {
      const int n = std::min(rows - done, kUploadBandRows);
      // 0xAARRGGBB words to bytes r, g, b, a (little-endian words: swap the red and blue bytes)
      const uint32_t* src = px + size_t(done) * size_t(w);
      for (size_t i = 0, e = size_t(n) * size_t(w); i < e; ++i) {
        const uint32_t c = src[i];
        band[i] = (c & 0xFF00FF00u) | ((c >> 16) & 0xFFu) | ((c & 0xFFu) << 16);
      }
      glTexSubImage2D(GL_TEXTURE_2D, 0, 0, y0 + done, w, n, GL_RGBA, GL_UNSIGNED_BYTE, band.data());
      stats_.bytesUploaded += size_t(n) * size_t(w) * 4;
      if (mips) chain.push(band.data(), n);
      done += n;
    }
    return true;
  });
  if (!ok) {
    base::logf("GlRenderer: %dx%d texture: its pixels could not be had%s", w, h,
               made ? "; it is left part drawn" : "; it stays blank");
    t.uploadedVersion = t.version();  // asked once; it stays so rather than failing every frame
    return;
  }
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, mips ? GL_LINEAR_MIPMAP_LINEAR : GL_LINEAR);
  t.glMinLinear = !mips;
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
  const GLint wrap = t.repeat() && pow2 ? GL_REPEAT : GL_CLAMP_TO_EDGE;
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, wrap);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, wrap);
  t.uploadedVersion = t.version();
  if (t.hasPixelSource()) t.dropPixels();
  ++stats_.textureUploads;
  ++totalTextureUploads_;
}

// ---------------------------------------------------------------------------------------------
// 4. vertex and index buffers

void GlRenderer::ensureIndices(size_t quads) {
  if (!uintIndices_) quads = std::min(quads, kMaxShortQuads);
  if (quads <= iboQuads_) return;
  size_t n = 1024;
  while (n < quads) n *= 2;
  if (!uintIndices_) n = std::min(n, kMaxShortQuads);
  glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, ibo_);
  auto fill = [n](auto* idx) {
    for (size_t q = 0; q < n; ++q) {
      using T = std::remove_pointer_t<decltype(idx)>;
      const T v = T(q * 4);
      // quad corners (0,0) (w,0) (0,h) (w,h): triangles 0-1-2 and 1-3-2
      T* i = idx + q * 6;
      i[0] = v; i[1] = T(v + 1); i[2] = T(v + 2);
      i[3] = T(v + 1); i[4] = T(v + 3); i[5] = T(v + 2);
    }
  };
  if (uintIndices_) {
    std::vector<uint32_t> idx(n * 6);
    fill(idx.data());
    glBufferData(GL_ELEMENT_ARRAY_BUFFER, GLsizeiptr(idx.size() * sizeof(uint32_t)), idx.data(), GL_STATIC_DRAW);
  } else {
    std::vector<uint16_t> idx(n * 6);
    fill(idx.data());
    glBufferData(GL_ELEMENT_ARRAY_BUFFER, GLsizeiptr(idx.size() * sizeof(uint16_t)), idx.data(), GL_STATIC_DRAW);
  }
  iboQuads_ = n;
}

void GlRenderer::uploadBatch(QuadBatch& b) {
  if (b.gl.context != context_ || b.gl.name == 0) {
    GLuint name = 0;
    glGenBuffers(1, &name);
    b.gl = GlName{name, context_};
    b.glCapacity = 0;
    b.forgetUpload();
  }
  if (!b.dirty()) return;
  const auto v = b.vertices();
  glBindBuffer(GL_ARRAY_BUFFER, b.gl.name);
  auto whole = [&] {
    // A whole new upload goes into fresh storage (the old one may still be drawing on the GPU);
    // room for some growth, so a batch that grows a little each frame is not reallocated each frame.
    if (v.size() > b.glCapacity) b.glCapacity = std::max(v.size() + v.size() / 4, size_t(64));
    glBufferData(GL_ARRAY_BUFFER, GLsizeiptr(b.glCapacity * sizeof(Vertex)), nullptr, GL_DYNAMIC_DRAW);
    glBufferSubData(GL_ARRAY_BUFFER, 0, GLsizeiptr(v.size() * sizeof(Vertex)), v.data());
    stats_.bytesUploaded += v.size() * sizeof(Vertex);
    ++stats_.uploadRanges;
  };
  if (v.size() > b.glCapacity || b.gpuCount() == 0) {
    whole();
  } else {
    b.forEachChange(kJoinGapQuads, [&](size_t first, size_t n) {
      if (first == 0 && n == v.size()) return whole();
      glBufferSubData(GL_ARRAY_BUFFER, GLintptr(first * sizeof(Vertex)), GLsizeiptr(n * sizeof(Vertex)),
                      v.data() + first);
      stats_.bytesUploaded += n * sizeof(Vertex);
      ++stats_.uploadRanges;
    });
  }
  b.markUploaded();
  ++stats_.batchUploads;
}

void GlRenderer::drawRange(unsigned buffer, size_t firstQuad, size_t quads) {
  glBindBuffer(GL_ARRAY_BUFFER, buffer);
  const size_t chunk = uintIndices_ ? quads : kMaxShortQuads;
  for (size_t done = 0; done < quads; done += chunk) {
    const size_t n = std::min(chunk, quads - done);
    const uintptr_t base = (firstQuad + done) * 4 * sizeof(Vertex);
    glVertexAttribPointer(kPos, 2, GL_FLOAT, GL_FALSE, sizeof(Vertex), reinterpret_cast<const void*>(base));
    glVertexAttribPointer(kUv, 2, GL_FLOAT, GL_FALSE, sizeof(Vertex),
                          reinterpret_cast<const void*>(base + offsetof(Vertex, u)));
    glVertexAttribPointer(kColor, 4, GL_UNSIGNED_BYTE, GL_TRUE, sizeof(Vertex),
                          reinterpret_cast<const void*>(base + offsetof(Vertex, rgba)));
    glDrawElements(GL_TRIANGLES, GLsizei(n * 6), uintIndices_ ? GL_UNSIGNED_INT : GL_UNSIGNED_SHORT, nullptr);
    ++stats_.drawCalls;
    stats_.quads += n;
  }
}

void GlRenderer::deleteReleased() {
  releases_.clear();
  takeGlReleases(releases_);
  for (auto& [kind, n] : releases_) {
    if (n.context != context_ || n.name == 0) continue;  // made by a context that is gone
    GLuint name = n.name;
    if (kind == GlKind::Texture)
      glDeleteTextures(1, &name);
    else
      glDeleteBuffers(1, &name);
    ++stats_.namesDeleted;
  }
  releases_.clear();
}

// ---------------------------------------------------------------------------------------------
// 5. the frame

void GlRenderer::render(DisplayObject& root, int w, int h) {
  stats_ = Stats{};
  vw_ = std::max(w, 0);
  vh_ = std::max(h, 0);
  rendered_ = true;
  glViewport(0, 0, vw_, vh_);
  glDisable(GL_SCISSOR_TEST);
  glClearColor(0, 0, 0, 1);
  glClear(GL_COLOR_BUFFER_BIT);
  if (vw_ == 0 || vh_ == 0 || !setup()) return;
  deleteReleased();

  draws_.clear();
  stream_.clear();
  walk(root, Matrix{}, 1.0f);
  if (draws_.empty()) return;

  size_t maxQuads = 0;
  for (const Draw& d : draws_) maxQuads = std::max(maxQuads, size_t(d.quads));
  ensureIndices(maxQuads);
  glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, ibo_);

  if (!stream_.empty()) {
    const size_t quads = stream_.size() / 4;
    glBindBuffer(GL_ARRAY_BUFFER, vbo_);
    if (quads > vboQuads_) vboQuads_ = std::max(quads + quads / 2, size_t(256));
    // fresh storage each frame, so the last frame's draws need not finish first
    glBufferData(GL_ARRAY_BUFFER, GLsizeiptr(vboQuads_ * 4 * sizeof(Vertex)), nullptr, GL_STREAM_DRAW);
    glBufferSubData(GL_ARRAY_BUFFER, 0, GLsizeiptr(stream_.size() * sizeof(Vertex)), stream_.data());
    stats_.bytesUploaded += stream_.size() * sizeof(Vertex);
    stats_.streamedQuads = quads;
  }

  glUseProgram(program_);
  glUniform1i(locTex_, 0);
  glActiveTexture(GL_TEXTURE0);
  glEnableVertexAttribArray(kPos);
  glEnableVertexAttribArray(kUv);
  glEnableVertexAttribArray(kColor);
  glDisable(GL_DEPTH_TEST);
  glDisable(GL_CULL_FACE);
  int blend = -1;
  // Stage pixels (y down) to clip space (y up).
  const Matrix proj{2.0f / float(vw_), 0, 0, -2.0f / float(vh_), -1.0f, 1.0f};
  for (Draw& d : draws_) {
    if (!bindTexture(*d.texture)) continue;
    // Magnified, the mipmapped filter reads level 0 only, exactly as plain linear filtering does;
    // telling the driver so spares the software one its per-pixel level arithmetic.
    Texture& t = *d.texture;
    if (t.mipmaps() && isPow2(t.width()) && isPow2(t.height()) && t.glMinLinear != d.magnified) {
      glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, d.magnified ? GL_LINEAR : GL_LINEAR_MIPMAP_LINEAR);
      t.glMinLinear = d.magnified;
    }
    // 0 normal, 1 additive, 2 opaque: what is drawn replaces what was there, so blending is skipped
    const int want = d.opaque ? 2 : d.additive ? 1 : 0;
    if (want != blend) {
      if (want == 2) {
        glDisable(GL_BLEND);
      } else {
        if (blend == 2 || blend < 0) glEnable(GL_BLEND);
        glBlendFunc(GL_ONE, d.additive ? GL_ONE : GL_ONE_MINUS_SRC_ALPHA);
      }
      blend = want;
    }
    if (countCoverage_) {
      const Vertex* v = d.batch ? d.batch->vertices().data() : stream_.data() + size_t(d.first) * 4;
      (want == 2 ? stats_.opaqueScreens : want == 1 ? stats_.additiveScreens : stats_.blendedScreens) +=
          viewsCovered(v, d.quads, d.m, vw_, vh_);
    }
    const Matrix c = Matrix::multiply(proj, d.m);
    glUniform3f(locRow0_, c.a, c.c, c.tx);
    glUniform3f(locRow1_, c.b, c.d, c.ty);
    glUniform1f(locAlpha_, std::min(d.alpha, 1.0f));
    if (d.batch) {
      uploadBatch(*d.batch);
      drawRange(d.batch->gl.name, 0, d.quads);
    } else {
      drawRange(vbo_, d.first, d.quads);
    }
  }
  // Tree objects may die before the next frame; nothing here may point at them.
  draws_.clear();
  GLenum err = glGetError();
  stats_.glError = err;
  if (err != GL_NO_ERROR) {
    static int logged = 0;
    if (logged++ < 10) base::logf("GlRenderer: GL error 0x%x during the frame", unsigned(err));
    while (glGetError() != GL_NO_ERROR) {
    }
  }
}

bool GlRenderer::readPixels(std::vector<uint8_t>& rgba, int& w, int& h) {
  if (!rendered_ || vw_ <= 0 || vh_ <= 0) return false;
  w = vw_;
  h = vh_;
  const size_t row = size_t(w) * 4;
  rgba.resize(row * size_t(h));
  glPixelStorei(GL_PACK_ALIGNMENT, 4);
  glReadPixels(0, 0, w, h, GL_RGBA, GL_UNSIGNED_BYTE, rgba.data());
  // GL's first row is the bottom one.
  std::vector<uint8_t> tmp(row);
  for (int y = 0; y < h / 2; ++y) {
    uint8_t* a = rgba.data() + size_t(y) * row;
    uint8_t* b = rgba.data() + size_t(h - 1 - y) * row;
    std::memcpy(tmp.data(), a, row);
    std::memcpy(a, b, row);
    std::memcpy(b, tmp.data(), row);
  }
  return glGetError() == GL_NO_ERROR;
}

void GlRenderer::frameSubmitted() {
  if (!program_) return;
  if (!syncCapable_) {
    glFinish();  // no fences: one frame in flight, the safe bound
    return;
  }
  GLsync f = glFenceSync(GL_SYNC_GPU_COMMANDS_COMPLETE, 0);
  if (!f) {
    glFinish();
    return;
  }
  fences_.push_back(f);
  while (fences_.size() > kMaxFramesInFlight) {
    GLsync oldest = static_cast<GLsync>(fences_.front());
    // a second at most: a wedged driver must not hang the game for good
    glClientWaitSync(oldest, GL_SYNC_FLUSH_COMMANDS_BIT, GLuint64(1000000000));
    glDeleteSync(oldest);
    fences_.erase(fences_.begin());
  }
}

void GlRenderer::useShortIndicesOnly(bool on) {
  shortIndicesOnly_ = on;
  uintIndices_ = uintCapable_ && !on;
  iboQuads_ = 0;  // the index buffer is rebuilt in the other width
}

void GlRenderer::contextLost() {
  context_ = nextContextNumber();
  program_ = vbo_ = ibo_ = 0;
  vboQuads_ = iboQuads_ = 0;
  setupFailed_ = false;
  rendered_ = false;
  draws_.clear();
  fences_.clear();  // they died with the context
  // Queued names belong to the old context; deleteReleased will skip them.
}

void GlRenderer::destroyGl() {
  deleteReleased();
  for (void* f : fences_) glDeleteSync(static_cast<GLsync>(f));
  fences_.clear();
  if (program_) glDeleteProgram(program_);
  if (vbo_) glDeleteBuffers(1, &vbo_);
  if (ibo_) glDeleteBuffers(1, &ibo_);
  contextLost();
}

}  // namespace gpu

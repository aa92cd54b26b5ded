#pragma once
// The real renderer: draws a display tree with GLES 2.0-level calls (one shader, vertex buffers,
// premultiplied textures). Needs a current GL context for every call but the constructor.
//
// Per frame the tree is walked once into a list of draws; loose images are streamed into one
// vertex buffer (consecutive images of one texture and blend mode share a draw), every QuadBatch is
// one draw from its own buffer, of which only the changed quads are uploaded, and a flattened
// container is drawn from cached batches rebuilt only when its flattenVersion moves.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "gpu/display.h"

namespace gpu {

class GlRenderer : public Renderer {
 public:
  GlRenderer();
  ~GlRenderer() override;
  GlRenderer(const GlRenderer&) = delete;
  GlRenderer& operator=(const GlRenderer&) = delete;

  void render(DisplayObject& root, int w, int h) override;
  bool readPixels(std::vector<uint8_t>& rgba, int& w, int& h) override;
  int drawCallsLastFrame() const override { return stats_.drawCalls; }

  // The context is gone (or was replaced): forget every GL name without deleting it. Textures and
  // batches notice that their names are stale and upload again when next drawn.
  void contextLost();
  // Deletes this renderer's own GL objects while its context is still current (before the host
  // destroys the context); the renderer can be used again afterwards, as after contextLost().
  void destroyGl();

  // Call right after the swap. The software driver happily queues frame after frame, each holding
  // its vertex storage, so this waits until at most kMaxFramesInFlight frames are unfinished.
  void frameSubmitted();
  static constexpr size_t kMaxFramesInFlight = 2;
  // Frames queued and not known to be finished (for the performance overlay).
  size_t framesInFlight() const { return fences_.size(); }

  // Draws with 16-bit indices only, as GLES 2 without OES_element_index_uint must (a batch of more
  // than 16383 quads then takes several draws). Tests use it to cover that path.
  void useShortIndicesOnly(bool on);

  // False when the shaders could not be built; then render() only clears.
  bool ready() const { return program_ != 0; }
  const std::string& error() const { return error_; }

  struct Stats {
    int drawCalls = 0;
    int textureUploads = 0;  // textures sent to the GPU this frame
    int batchUploads = 0;    // quad batches whose vertices were sent this frame
    int uploadRanges = 0;    // stretches of their vertices sent, one call each
    size_t streamedQuads = 0;  // loose images drawn through the stream buffer
    int namesDeleted = 0;    // GL names of dead textures and batches deleted this frame
    size_t quads = 0;        // quads drawn
    size_t bytesUploaded = 0;  // vertex and texture bytes sent
    unsigned glError = 0;    // first GL error of the frame, 0 if none
    // area drawn, in views, by how it is blended; counted only while countCoverage is on
    double opaqueScreens = 0, blendedScreens = 0, additiveScreens = 0;
  };
  // Measuring overdraw costs a pass over every quad drawn, so it is off unless a benchmark asks.
  void countCoverage(bool on) { countCoverage_ = on; }
  const Stats& lastFrame() const { return stats_; }
  uint64_t totalTextureUploads() const { return totalTextureUploads_; }

 private:
  struct Draw {
    Texture* texture;
    bool additive;
    QuadBatch* batch;  // null: a range of the stream buffer
    uint32_t first, quads;  // stream range in quads
    Matrix m;          // batch space to stage pixels (stream: identity)
    float alpha;
    bool opaque = false;     // stream images that cover what is under them: drawn without blending
    bool magnified = false;  // stream images drawn at a texel or more per pixel: no mipmap is read
  };
  struct FlatCache;

  bool setup();
  void walk(DisplayObject& o, const Matrix& parent, float parentAlpha);
  void addBatchDraw(QuadBatch& b, const Matrix& m, float alpha);
  void streamImage(const Image& img, const Matrix& m, float alpha);
  bool coversView(const Image& img, const Matrix& m) const;
  FlatCache& flatCache(Container& c);
  bool bindTexture(Texture& t);
  void uploadTexture(Texture& t);
  void ensureIndices(size_t quads);
  void uploadBatch(QuadBatch& b);
  void drawRange(unsigned buffer, size_t firstQuad, size_t quads);
  void deleteReleased();

  uint32_t context_ = 0;  // number of the current context (see GlName)
  unsigned program_ = 0, vbo_ = 0, ibo_ = 0;
  int locRow0_ = -1, locRow1_ = -1, locAlpha_ = -1, locTex_ = -1;
  size_t iboQuads_ = 0, vboQuads_ = 0;
  bool uintIndices_ = false;
  bool shortIndicesOnly_ = false;
  bool uintCapable_ = false;
  int maxTextureSize_ = 0;
  bool setupFailed_ = false;
  std::string error_;
  int vw_ = 0, vh_ = 0;
  bool rendered_ = false;
  bool countCoverage_ = false;

  std::vector<void*> fences_;  // GLsync of each unfinished frame, oldest first
  bool syncCapable_ = false;
  bool texStorage_ = false;  // glTexStorage2D: every level made at once
  std::vector<Draw> draws_;
  std::vector<Vertex> stream_;
  std::vector<std::pair<GlKind, GlName>> releases_;
  Stats stats_;
  uint64_t totalTextureUploads_ = 0;
};

}  // namespace gpu

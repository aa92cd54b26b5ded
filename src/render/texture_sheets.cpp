// Texture sheets: every picture is registered as a TextureRecord, then packed onto 2048 × 2048
// sheets, one GPU texture each, so that a batch draws everything of its sheet in one call.
#include <algorithm>
#include <atomic>
#include <chrono>
#include <future>
#include <cmath>
#include <cstring>
#include <thread>

#if defined(__linux__)
#include <sys/mman.h>
#include <unistd.h>
#endif

#define STB_RECT_PACK_IMPLEMENTATION
#include <stb/stb_rect_pack.h>

#include "base/log.h"
#include "render/texture_cache.h"
#include "shell/main.h"

namespace wrendal {

void Main::startTextures() { textures.clear(); }

void Main::checkSheetExistence(int n) {
  if (n > 9) {
    base::logf("uh oh. why is txs %d?", n);
    return;
  }
  while (int(texture_sheets.size()) < n + 1) texture_sheets.emplace_back(kSheetSize, kSheetSize);
}

TextureRecord* Main::prepareTexture(host::Bitmap bm, int sheet, const std::string& name) {
  auto rec = std::make_unique<TextureRecord>();
  rec->bm = std::move(bm);
  rec->sheet = sheet;
  rec->name = name;
  checkSheetExistence(sheet);
  TextureRecord* t = rec.get();
  texture_records.push_back(std::move(rec));
  textures.push_back(t);
  return t;
}

namespace {
host::Bitmap drawClip(const host::Picture& pic, double scale);
}  // namespace

TextureRecord* Main::prepareTextureFromClip(const host::Picture& pic, double scale, int sheet,
                                            const std::string& name) {
  TextureRecord* t = prepareTexture(drawClip(pic, scale), 0, name);
  t->sheet = sheet;
  checkSheetExistence(sheet);
  return t;
}

gpu::Image Main::imageOf(const TextureRecord* t) {
  gpu::Image img;
  if (t) img.setTexture(t->texture);
  return img;
}

namespace {

// The inspection aid's place for each sheet, in stage pixels.
void inspectorPosition(size_t s, float& x, float& y) {
  const float step = 2078.0f / 8;
  switch (s) {
    case 1: x = step, y = 0; break;
    case 2: x = 0, y = step; break;
    case 3: x = step, y = step; break;
    case 4: x = 2078.0f / 4, y = step; break;
    default: x = 0, y = 0; break;
  }
}

}  // namespace

namespace {

// Runs the pending recipes: the main thread takes those that need it (text: the font faces are
// not shared between threads), a few workers the rest. Only the start-up texture pass uses this;
// the game loop itself stays on one thread.
int paintPending(const std::vector<TextureRecord*>& records) {
  std::vector<TextureRecord*> pool, mainOnly;
  for (TextureRecord* t : records) {
    if (!t->paint || !t->bm.empty()) continue;
    (t->paintOnMainThread ? mainOnly : pool).push_back(t);
  }
  if (pool.empty() && mainOnly.empty()) return 0;
  std::atomic<size_t> next{0};
  auto work = [&] {
    for (size_t i; (i = next.fetch_add(1)) < pool.size();) pool[i]->bm = pool[i]->paint();
  };
  const unsigned hw = std::max(1u, std::thread::hardware_concurrency());
  const size_t workers = std::min<size_t>({pool.size(), size_t(hw > 1 ? hw - 1 : 0), 6});
  std::vector<std::thread> threads;
  threads.reserve(workers);
  for (size_t i = 0; i < workers; ++i) threads.emplace_back(work);
  for (TextureRecord* t : mainOnly) t->bm = t->paint();
  work();  // the main thread helps once its own share is done
  for (auto& th : threads) th.join();
  for (TextureRecord* t : records) t->paint = nullptr;
  return int(workers) + 1;
}

// A picture asset drawn as prepareTextureFromClip draws it.
host::Bitmap drawClip(const host::Picture& pic, double scale) {
  host::Rect b = pic.bounds();
  base::logf("prepareTextureFromClip: (x=%g, y=%g, w=%g, h=%g)", b.x, b.y, b.w, b.h);
  if (!(scale > 0) || !std::isfinite(scale)) scale = 1;
  int w = int(std::ceil(std::ceil(b.w + 2) * scale));
  int h = int(std::ceil(std::ceil(b.h + 2) * scale));
  host::Bitmap bm(w, h);
  // one picture pixel of margin at the top-left, then the scale
  host::Affine m = host::Affine::translation(1 - std::floor(b.x), 1 - std::floor(b.y));
  if (scale != 1) m = m.then(host::Affine::scaling(scale));
  pic.draw(bm, m);
  return bm;
}

// Hands the all-zero pages of a freshly filled buffer back to the system. A private page given
// back reads as zero again, so the contents stay as they were; a sheet is mostly empty space
// between and around its pictures, and this keeps that space from holding memory.
void releaseZeroPages(std::vector<uint32_t>& px) {
#if defined(__linux__)
  const long pageSize = sysconf(_SC_PAGESIZE);
  if (pageSize <= 0 || (pageSize & (pageSize - 1)) != 0 || px.empty()) return;
  const uintptr_t page = uintptr_t(pageSize), words = page / sizeof(uint32_t);
  const uintptr_t base = reinterpret_cast<uintptr_t>(px.data());
  const size_t first = size_t(((base + page - 1) & ~(page - 1)) - base) / sizeof(uint32_t);
  size_t run = SIZE_MAX;  // first word of the current run of zero pages
  auto flush = [&](size_t upTo) {
    if (run != SIZE_MAX && upTo > run) madvise(px.data() + run, (upTo - run) * sizeof(uint32_t), MADV_DONTNEED);
    run = SIZE_MAX;
  };
  size_t i = first;
  for (; i + words <= px.size(); i += words) {
    uint32_t any = 0;
    for (size_t k = i; k < i + words; ++k) any |= px[k];
    if (any != 0) flush(i);
    else if (run == SIZE_MAX) run = i;
  }
  flush(i);
#else
  (void)px;
#endif
}

// Reads sheet s back from the cache entry: after a lost context, or at its first upload. The
// rows go straight to the upload a band at a time: no copy of the sheet is ever whole in memory.
gpu::Texture::PixelSource sheetFromCache(const std::string& path, uint64_t key, size_t s) {
  return [path, key, s](const gpu::Texture::RowSink& sink) {
    std::string err;
    bool stopped = false;
    const bool ok = texcache::streamSheet(path, key, int(s), 64, [&](int y0, int rows, const uint32_t* px) {
      return !(stopped = !sink(y0, rows, px));
    }, err);
    if (!ok && !stopped)
      base::logf("texture cache: sheet %zu of %s cannot be read back: %s", s, path.c_str(), err.c_str());
    return ok;
  };
}

void applyRegion(TextureRecord& t, const std::shared_ptr<gpu::Texture>& tex) {
  int x = t.r.x, y = t.r.y, w = t.r.w, h = t.r.h;
  if (t.inset > 0) {
    x += t.inset;
    y += t.inset;
    w = std::max(0, w - 2 * t.inset);
    h = std::max(0, h - 2 * t.inset);
  }
  t.texture = gpu::SubTexture(tex, float(x), float(y), float(w), float(h));
}

}  // namespace

TextureRecord* Main::prepareTexturePainted(std::function<host::Bitmap()> paint, int sheet, const std::string& name,
                                           bool mainThread) {
  TextureRecord* t = prepareTexture(host::Bitmap(), sheet, name);
  t->paint = std::move(paint);
  t->paintOnMainThread = mainThread;
  return t;
}

TextureRecord* Main::prepareClipPainted(const std::string& asset, double scale, int sheet, const std::string& name) {
  // SVG text goes through the font machinery: main thread
  return prepareTexturePainted(
      [asset, scale] { return drawClip(host::Picture::load(asset, 200, 100), scale); }, sheet, name, true);
}

void Main::paintTextures() { texture_workers = std::max(texture_workers, paintPending(textures)); }

void Main::finishTextures() {
  // a rebuild starts from empty sheets
  if (had_textures_before) sprite_textures.clear();
  had_textures_before = true;
  paintTextures();

  const size_t side = size_t(kSheetSize);
  sprite_textures.resize(texture_sheets.size());
  std::vector<stbrp_node> nodes(kSheetSize + kSheetPadding);
  for (size_t s = 0; s < texture_sheets.size(); ++s) {
    // 2.1 this sheet's records, last registered first; a record's packing id is its place here
    std::vector<TextureRecord*> recs;
    for (size_t i = textures.size(); i-- > 0;)
      if (textures[i]->sheet == int(s)) recs.push_back(textures[i]);

    // 2.2 each rectangle carries its padding on the right and below; the area grows by the same
    // amount, so a picture may still touch the sheet's right or bottom edge
    std::vector<stbrp_rect> rects;
    rects.reserve(recs.size());
    for (size_t k = recs.size(); k-- > 0;) {  // registration order
      stbrp_rect r{};
      r.id = int(k);
      r.w = recs[k]->bm.width() + kSheetPadding;
      r.h = recs[k]->bm.height() + kSheetPadding;
      rects.push_back(r);
    }
    stbrp_context ctx;
    stbrp_init_target(&ctx, kSheetSize + kSheetPadding, kSheetSize + kSheetPadding, nodes.data(), int(nodes.size()));
    if (!rects.empty()) stbrp_pack_rects(&ctx, rects.data(), int(rects.size()));
    int placed = 0;
    for (const auto& r : rects) {
      TextureRecord* t = recs[size_t(r.id)];
      // an empty bitmap (refused size) has nothing to place
      if (r.was_packed && !t->bm.empty()) {
        ++placed;
        // the record learns where its bitmap went
        t->placed = true;
        t->r.x = r.x;
        t->r.y = r.y;
        t->r.w = t->bm.width();
        t->r.h = t->bm.height();
      } else {
        t->placed = false;
        base::logf("texture sheet %zu: '%s' (%d x %d) did not fit; it will not be drawn", s, t->name.c_str(),
                   t->bm.width(), t->bm.height());
      }
    }
    base::logf("packer.rectangleCount = %d", placed);

    // 2.4 copy into the sheet (a plain copy: the sheet is transparent and nothing overlaps), release
    // the sources. The sheet's only CPU copy is the texture's pixels.
    std::vector<uint32_t> px(side * side, 0);
    for (TextureRecord* t : recs) {
      if (t->placed) {
        const uint32_t* src = t->bm.words();
        for (int y = 0; y < t->r.h; ++y)
          std::memcpy(&px[(size_t(t->r.y) + size_t(y)) * side + size_t(t->r.x)],
                      src + size_t(y) * size_t(t->bm.strideWords()), size_t(t->r.w) * 4);
      }
      t->bm.dispose();
    }
    releaseZeroPages(px);
    // 2.5 one mipmapped GPU texture per sheet
    auto tex = std::make_shared<gpu::Texture>(kSheetSize, kSheetSize, std::move(px), true);
    sprite_textures[s] = tex;
    // 2.6 regions after the inset
    for (TextureRecord* t : recs)
      if (t->placed) applyRegion(*t, tex);
  }
  buildSheetInspector();
}

bool Main::finishTexturesFromCache() {
  textures_from_cache = false;
  if (texture_cache_dir.empty()) return false;
  const std::string path = texcache::entryPath(texture_cache_dir, texture_key);
  texcache::Index idx;
  std::string why;
  bool ok = texcache::readIndex(path, texture_key, idx, why);
  if (ok && (idx.sheetSize != kSheetSize || idx.sheetCount != int(texture_sheets.size()) ||
             idx.records.size() != textures.size())) {
    ok = false;
    why = "holds other pictures";
  }
  for (size_t i = 0; ok && i < textures.size(); ++i) {
    const TextureRecord& t = *textures[i];
    const texcache::Placement& p = idx.records[i];
    // a picture drawn at once must still have the size it was stored with
    if (p.name != t.name || p.sheet != t.sheet || (!t.bm.empty() && p.placed && (p.w != t.bm.width() || p.h != t.bm.height()))) {
      ok = false;
      why = "holds other pictures";
    }
  }
  if (!ok) {
    base::logf("texture cache: %s: %s; drawing the pictures", path.c_str(), why.c_str());
    return false;
  }

  if (had_textures_before) sprite_textures.clear();
  had_textures_before = true;
  sprite_textures.resize(texture_sheets.size());
  const uint64_t key = texture_key;
  for (size_t s = 0; s < texture_sheets.size(); ++s) {
    // the pixels are read when the sheet is first uploaded, and again after a lost context
    auto tex = std::make_shared<gpu::Texture>(kSheetSize, kSheetSize, std::vector<uint32_t>(), true, false);
    tex->setPixelSource(sheetFromCache(path, key, s));
    sprite_textures[s] = tex;
  }
  for (size_t i = 0; i < textures.size(); ++i) {
    TextureRecord& t = *textures[i];
    const texcache::Placement& p = idx.records[i];
    t.bm.dispose();
    t.paint = nullptr;
    t.placed = p.placed;
    t.r.x = p.x, t.r.y = p.y, t.r.w = p.w, t.r.h = p.h;
    if (t.placed) applyRegion(t, sprite_textures[size_t(t.sheet)]);
  }
  textures_from_cache = true;
  buildSheetInspector();
  return true;
}

void Main::writeTextureCache() {
  texture_cache_written = false;
  if (texture_cache_dir.empty()) return;
  texcache::Index idx;
  idx.key = texture_key;
  idx.sheetSize = kSheetSize;
  idx.sheetCount = int(sprite_textures.size());
  for (const TextureRecord* t : textures) {
    texcache::Placement p;
    p.name = t->name;
    p.sheet = t->sheet;
    p.placed = t->placed && t->sheet >= 0 && t->sheet < idx.sheetCount;
    p.x = t->r.x, p.y = t->r.y, p.w = t->r.w, p.h = t->r.h;
    idx.records.push_back(std::move(p));
  }
  const std::string dir = texture_cache_dir;
  auto write = [dir, idx, sheets = sprite_textures] {
    std::vector<const std::vector<uint32_t>*> px;
    for (const auto& tex : sheets) px.push_back(tex ? &tex->pixels() : nullptr);
    std::string why;
    if (texcache::write(dir, idx, px, why)) return std::string();
    return why.empty() ? std::string("not written") : why;
  };
  if (texture_cache_in_background) {
    texture_cache_pending = std::move(write);
    return;
  }
  std::string why = write();
  if (!why.empty()) {
    // the game runs on; the sheets simply stay in memory so a lost context can be recovered
    base::logf("texture cache: not written to %s: %s", texture_cache_dir.c_str(), why.c_str());
    return;
  }
  texture_cache_written = true;
  const std::string path = texcache::entryPath(texture_cache_dir, texture_key);
  const uint64_t key = texture_key;
  for (size_t s = 0; s < sprite_textures.size(); ++s) {
    sprite_textures[s]->setPixelSource(sheetFromCache(path, key, s));
  }
}

bool Main::pollTextureCacheWrite(bool wait) {
  if (texture_cache_pending) {
    auto write = std::move(texture_cache_pending);
    texture_cache_pending = nullptr;
    if (wait) {
      std::promise<std::string> done;
      done.set_value(write());
      texture_cache_writing = done.get_future();
    } else {
      // Nothing changes the sheets' pixels while this runs: they are only read, by the uploads too.
      texture_cache_writing = std::async(std::launch::async, std::move(write));
      return false;
    }
  }
  if (!texture_cache_writing.valid()) return false;
  if (!wait && texture_cache_writing.wait_for(std::chrono::seconds(0)) != std::future_status::ready) return false;
  const std::string why = texture_cache_writing.get();
  if (!why.empty()) {
    base::logf("texture cache: not written to %s: %s; the sheets stay in memory (not cached)",
               texture_cache_dir.c_str(), why.c_str());
    return false;
  }
  texture_cache_written = true;
  const std::string path = texcache::entryPath(texture_cache_dir, texture_key);
  for (size_t s = 0; s < sprite_textures.size(); ++s) {
    gpu::Texture& tex = *sprite_textures[s];
    tex.setPixelSource(sheetFromCache(path, texture_key, s));
    // a sheet the GPU holds already needs no copy here any more
    if (tex.uploadedVersion == tex.version()) tex.dropPixels();
  }
  base::logf("texture cache: sheets written to %s", path.c_str());
  return true;
}

void Main::buildSheetInspector() {
  // non-final builds: every sheet at 1/8 over a translucent red, so the packing can be judged
  if (final_build || !starfield) return;
  auto holder = std::make_unique<gpu::Container>();
  holder->name = "sheet_inspector";
  // the holder works in stage pixels whatever the root's scale
  holder->setScale(float(force_game_scale));
  const int small = kSheetSize / 8;
  for (size_t s = 0; s < sprite_textures.size(); ++s) {
    host::Bitmap view(small, small, 0x40FF0000);
    gpu::Texture& src = *sprite_textures[s];
    if (src.ensurePixels()) {
      host::Bitmap sheet = host::Bitmap::fromPremultiplied(kSheetSize, kSheetSize, src.pixels().data());
      view.draw(sheet, host::Affine::scaling(1.0 / 8), true);
    }
    auto tex = std::make_shared<gpu::Texture>(small, small, view.premultipliedPixels(), false);
    auto img = std::make_unique<gpu::Image>(gpu::SubTexture(tex));
    img->name = "sheet" + std::to_string(s);
    inspectorPosition(s, img->x, img->y);
    holder->addChild(std::move(img));
  }
  if (sheet_inspector && sheet_inspector->parent) sheet_inspector->parent->disposeChild(sheet_inspector);
  sheet_inspector = starfield->addChild(std::move(holder));
}

}  // namespace wrendal

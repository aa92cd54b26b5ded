#pragma once
// State of the render subsystem: the fields of Main that its Parts own.
//
// Sections: texture sheets · palette and per-colour pictures. The bitmap font is its base.
#include <array>
#include <cstdint>
#include <functional>
#include <future>
#include <memory>
#include <string>
#include <vector>

#include "gpu/display.h"
#include "host/bitmap.h"
#include "render/bitmap_font.h"
#include "render/world_art.h"

namespace wrendal {

// A bitmap registered for a texture sheet (Main::prepareTexture) and, once the sheets are packed
// (Main::finishTextures), its region of the sheet. Records live as long as Main; callers keep the
// pointer prepareTexture hands out.
struct TextureRecord {
  host::Bitmap bm;    // the source picture; disposed once copied into its sheet
  // A picture registered by its recipe instead (Main::prepareTexturePainted): drawn by finishTextures,
  // on the worker pool unless it needs the main thread (text), and not at all when the texture
  // cache already holds the sheets.
  std::function<host::Bitmap()> paint;
  bool paintOnMainThread = false;
  int sheet = 0;      // 0..9
  int inset = 0;      // pixels taken off each side of the region (0: none)
  std::string name;   // for --export-sheets and log lines ("kmc_3_0", "char_65", ...)
  bool placed = false;
  struct {
    int x = 0, y = 0, w = 0, h = 0;
  } r;                      // where the bitmap went on its sheet
  gpu::SubTexture texture;  // the region after the inset; what images are made from
};

// A record's picture, or, while the texture pass has none, a texture-less stand-in of the given
// size: a button made from it keeps its touch area and simply draws nothing.
inline gpu::SubTexture artOf(const TextureRecord* t, float w, float h) {
  if (t && t->texture.valid()) return t->texture;
  gpu::SubTexture s;
  s.w = w;
  s.h = h;
  return s;
}

// The food and prey pictures of one palette colour, by size class (one class each).
struct PerColor {
  uint32_t cs = 0;  // 0xRRGGBB
  std::vector<TextureRecord*> textures;
  std::vector<gpu::Image> imgs;
  std::vector<double> fws, fhs, fw2s, fh2s;
  std::vector<TextureRecord*> pr_textures;
  std::vector<gpu::Image> pr_imgs;
  std::vector<double> pr_fws, pr_fhs, pr_fw2s, pr_fh2s;
};

// The images the world renderer draws with are its WorldArt base, the font its BitmapFont.
struct RenderState : BitmapFont, WorldArt {
  // --- texture sheets
  static constexpr int kSheetSize = 2048;
  static constexpr int kSheetPadding = 8;
  std::vector<host::Bitmap> texture_sheets;                      // 2048 × 2048 each, at most 10
  std::vector<std::shared_ptr<gpu::Texture>> sprite_textures;    // index = sheet
  std::vector<TextureRecord*> textures;                          // pending records, registration order
  std::vector<std::unique_ptr<TextureRecord>> texture_records;   // every record ever made (owner)
  bool had_textures_before = false;  // finishTextures has run once
  gpu::Container* sheet_inspector = nullptr;  // non-final builds: the sheets at 1/8, over everything
  // The texture cache on disk (render/texture_cache.h): the folder (empty: no cache), the key of
  // this pass's inputs, and how the last pass went.
  std::string texture_cache_dir;
  uint64_t texture_key = 0;
  bool textures_from_cache = false;
  bool texture_cache_written = false;
  // The program writes a new entry on a thread of its own, so the first menu frame need not wait
  // for the disk; the sheets keep their pixels (read only) until it is done. Tests write at once.
  // The writing starts after the first frame is shown, so as not to slow its uploads down.
  bool texture_cache_in_background = false;
  std::function<std::string()> texture_cache_pending;  // the write, until it starts
  std::future<std::string> texture_cache_writing;      // what went wrong, or empty
  double texture_pass_ms = 0;
  int texture_workers = 0;  // threads that painted on the last miss

  // --- palette pictures (the palette itself, rrs/ggs/bbs, is WorldState's)
  // body discs: kmc_ts[colour][shade], shades 0..6; glow per colour (their images: kmc_iis, kmc_add_iis)
  std::vector<std::vector<TextureRecord*>> kmc_ts;  // shaded body discs, 64 × 64
  std::vector<TextureRecord*> kmc_add_ts;           // boost glow per colour, 96 × 96
  std::vector<PerColor> per_color_imgs;  // food and prey pictures per colour

  TextureRecord* ksmc_t = nullptr;  // shadow ring
  TextureRecord* bgp_t = nullptr;   // background tile; ShellState::bg_texture gets its region
  TextureRecord* border_t = nullptr;  // the arena border strip (border_ii)

  // --- the head decorations' pictures (their images are WorldArt's)
  // Antenna-end pictures: texture_skin[s + 1] belongs to skin s (index 0 is unused).
  std::array<TextureRecord*, skin_count + 1> texture_skin{};
  TextureRecord* eye_t = nullptr;              // white disc, tinted per use
  TextureRecord* antenna_segment_t = nullptr;  // one antenna link
};

}  // namespace wrendal

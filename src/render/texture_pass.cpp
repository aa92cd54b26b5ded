// The texture pass of rootCreated: every picture of the game is registered here, once, packed into
// the sheets, and then the shared images are made from the packed regions. A launch whose inputs
// match a stored entry of the texture cache takes the sheets from there and draws nothing.
#include <algorithm>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <iterator>

#include "base/log.h"
#include "host/filters.h"
#include "host/fonts.h"
#include "host/svg_asset.h"
#include "render/texture_cache.h"
#include "shell/main.h"

namespace wrendal {

namespace {

// Bump whenever a recipe changes what it draws without the program file changing with it.
constexpr uint64_t kTextureGeneratorVersion = 1;

}  // namespace

uint64_t Main::textureInputsKey() const {
  texcache::Hasher h;
  h.addU64(kTextureGeneratorVersion);
  h.addU64(uint64_t(kSheetSize));
  h.addU64(uint64_t(kSheetPadding));
  texcache::addProgramIdentity(h);
  // what the recipes read: captions are localised, squarer screens get smaller menu pictures
  h.add(lang);
  h.addU64(squarish_screen ? 1 : 0);
  h.addU64(uint64_t(chsz * 1000));
  // every art file, by name and content
  std::vector<std::string> art;
  std::error_code ec;
  for (const auto& e : std::filesystem::directory_iterator(host::assetPath("art"), ec))
    if (e.is_regular_file()) art.push_back(e.path().string());
  std::sort(art.begin(), art.end());
  h.addU64(art.size());
  for (const std::string& p : art) texcache::addFile(h, p);
  for (host::Font f : {host::Font::Arial, host::Font::Verdana, host::Font::Avenir})
    for (bool bold : {false, true}) texcache::addFile(h, host::fontPath(f, bold));
  return h.digest();
}

void Main::buildTextures() {
  const auto t0 = std::chrono::steady_clock::now();
  host::registerFonts();
  checkSheetExistence(0);  // sheet 0 exists before anything registers
  startTextures();

  // pictures, in the order they are registered
  makeBodyTextures();
  makePerColorTextures();
  makeWorldTextures();
  makeSkinTextures();
  makeFontGlyphs();
  makeInterfaceTextures();

  texture_cache_dir = stg.cacheDir();
  texture_key = texture_cache_dir.empty() ? 0 : textureInputsKey();
  if (!finishTexturesFromCache()) {
    finishTextures();
    writeTextureCache();
  }

  // images of the packed regions
  makeWorldImages();
  makeSkinImages();
  makeGlyphImages();
  makeInterfaceImages();
  host::releaseFilterScratch();
  texture_pass_ms = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count();
  base::logf("texture pass: %zu pictures on %zu sheets, %s, %.0f ms", textures.size(), texture_sheets.size(),
             textures_from_cache       ? "from the cache"
             : texture_cache_written   ? "drawn and cached"
             : texture_cache_pending ? "drawn, to be cached"
             : texture_cache_dir.empty() ? "drawn (no cache folder)"
                                         : "drawn (not cached)",
             texture_pass_ms);
}

}  // namespace wrendal

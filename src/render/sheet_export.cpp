// --export-sheets DIR: the packed sheets as PNG files and where every named picture lies on them,
// so the art can be checked outside the game.
#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>

#include "base/log.h"
#include "shell/main.h"

namespace wrendal {

bool Main::exportSheets(const std::string& dir) {
  std::error_code ec;
  std::filesystem::create_directories(dir, ec);
  if (ec) {
    base::logf("export-sheets: cannot create %s: %s", dir.c_str(), ec.message().c_str());
    return false;
  }
  bool ok = true;
  for (size_t s = 0; s < sprite_textures.size(); ++s) {
    std::string path = dir + "/sheet" + std::to_string(s) + ".png";
    // the sheet's pixels may live only on the GPU and in the texture cache by now
    gpu::Texture* tex = sprite_textures[s].get();
    if (!tex || !tex->ensurePixels()) {
      base::logf("export-sheets: sheet %zu has no pixels to write", s);
      ok = false;
      continue;
    }
    const host::Bitmap sheet = host::Bitmap::fromPremultiplied(tex->width(), tex->height(), tex->pixels().data());
    if (!sheet.savePng(path)) ok = false;
  }
  nlohmann::json records = nlohmann::json::object();
  for (const auto& rec : texture_records) {
    if (!rec->texture.valid() || rec->name.empty()) continue;
    records[rec->name] = {{"sheet", rec->sheet},
                          {"x", int(rec->texture.x)},
                          {"y", int(rec->texture.y)},
                          {"w", int(rec->texture.w)},
                          {"h", int(rec->texture.h)}};
  }
  nlohmann::json doc = {{"records", records}};
  std::string path = dir + "/sheets.json";
  std::ofstream out(path, std::ios::trunc);
  out << doc.dump(1) << "\n";
  out.close();
  if (!out) {
    base::logf("export-sheets: cannot write %s", path.c_str());
    ok = false;
  }
  base::logf("export-sheets: %zu sheets, %zu records to %s", sprite_textures.size(), records.size(), dir.c_str());
  return ok;
}

}  // namespace wrendal

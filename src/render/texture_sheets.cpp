// Texture sheets: every picture is registered as a TextureRecord, then packed onto 2048 × 2048
// sheets, one GPU texture each, so that a batch draws everything of its sheet in one call.
#include <algorithm>
#include <cmath>

#define STB_RECT_PACK_IMPLEMENTATION
#include <stb/stb_rect_pack.h>

#include "base/log.h"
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

TextureRecord* Main::prepareTextureFromClip(const host::Picture& pic, double scale, int sheet,
                                            const std::string& name) {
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
  TextureRecord* t = prepareTexture(std::move(bm), 0, name);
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

void Main::finishTextures() {
  // a rebuild starts from empty sheets
  if (had_textures_before) {
    sprite_textures.clear();
    for (auto& sh : texture_sheets) sh.fill(0);
  }
  had_textures_before = true;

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

    // 2.4 copy into the sheet, release the sources
    host::Bitmap& sheet = texture_sheets[s];
    for (TextureRecord* t : recs) {
      if (t->placed) sheet.copyPixels(t->bm, t->r.x, t->r.y);
      t->bm.dispose();
    }
    // 2.5 one mipmapped GPU texture per sheet
    auto tex = std::make_shared<gpu::Texture>(kSheetSize, kSheetSize, sheet.premultipliedPixels(), true);
    sprite_textures[s] = tex;
    // 2.6 regions after the inset
    for (TextureRecord* t : recs) {
      if (!t->placed) continue;
      int x = t->r.x, y = t->r.y, w = t->r.w, h = t->r.h;
      if (t->inset > 0) {
        x += t->inset;
        y += t->inset;
        w = std::max(0, w - 2 * t->inset);
        h = std::max(0, h - 2 * t->inset);
      }
      t->texture = gpu::SubTexture(tex, float(x), float(y), float(w), float(h));
    }
  }

  // non-final builds: every sheet at 1/8 over a translucent red, so the packing can be judged
  if (!final_build && starfield) {
    auto holder = std::make_unique<gpu::Container>();
    holder->name = "sheet_inspector";
    // the holder works in stage pixels whatever the root's scale
    holder->setScale(float(force_game_scale));
    const int small = kSheetSize / 8;
    for (size_t s = 0; s < texture_sheets.size(); ++s) {
      host::Bitmap view(small, small, 0x40FF0000);
      view.draw(texture_sheets[s], host::Affine::scaling(1.0 / 8), true);
      auto tex = std::make_shared<gpu::Texture>(small, small, view.premultipliedPixels(), false);
      auto img = std::make_unique<gpu::Image>(gpu::SubTexture(tex));
      img->name = "sheet" + std::to_string(s);
      inspectorPosition(s, img->x, img->y);
      holder->addChild(std::move(img));
    }
    if (sheet_inspector && sheet_inspector->parent) sheet_inspector->parent->disposeChild(sheet_inspector);
    sheet_inspector = starfield->addChild(std::move(holder));
  }
}

}  // namespace wrendal

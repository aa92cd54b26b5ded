// Food and prey pellets, one glowing disc per palette colour and kind. They are drawn additively,
// so overlapping pellets brighten each other.
#include <cmath>

#include "host/filters.h"
#include "shell/main.h"

namespace wrendal {
namespace {

// A disc of diameter d in its colour with a strong glow around it, on a side of 2d + 24.
int pelletSide(double d) { return int(std::ceil(2 * d + 24)); }

host::Bitmap pellet(double d, uint32_t rgb) {
  const int s = pelletSide(d);
  host::Bitmap bm(s, s);
  bm.fillCircle(s / 2.0, s / 2.0, d / 2, rgb, 1);
  host::applyShadow(bm, host::glowFilter(12, rgb, 1, 2));
  return bm;
}

}  // namespace

void Main::makePerColorTextures() {
  per_color_imgs.assign(rrs.size(), PerColor{});
  for (size_t i = 0; i < rrs.size(); ++i) {
    PerColor& pc = per_color_imgs[i];
    pc.cs = uint32_t(rrs[i] << 16 | ggs[i] << 8 | bbs[i]);
    const std::string n = std::to_string(i);

    const uint32_t cs = pc.cs;
    double s = pelletSide(23);
    pc.textures.push_back(prepareTexturePainted([cs] { return pellet(23, cs); }, 0, "food_" + n));
    pc.fws.push_back(s), pc.fhs.push_back(s);
    pc.fw2s.push_back(s / 2), pc.fh2s.push_back(s / 2);

    s = pelletSide(28);
    pc.pr_textures.push_back(prepareTexturePainted([cs] { return pellet(28, cs); }, 0, "prey_" + n));
    pc.pr_fws.push_back(s), pc.pr_fhs.push_back(s);
    pc.pr_fw2s.push_back(s / 2), pc.pr_fh2s.push_back(s / 2);
  }
}

}  // namespace wrendal

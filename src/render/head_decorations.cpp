// The head decorations of a drawn snake: the antenna's links and the picture at its tip, where the
// world's antenna motion left them, and the eyes.
//
//   drawAntenna         links, then the picture, when the chain is shown
//   drawAntennaLinks    from the tip toward the anchor
//   drawAntennaPicture  into the skin batch of the picture's sheet
//   drawEyes            whites, then pupils
#include <cmath>

#include "render/lookups.h"
#include "render/stamp.h"
#include "render/world_renderer.h"
#include "rules/angles.h"
#include "world/world.h"

namespace wrendal {

void WorldRenderer::drawAntenna(const Snake& o, double aa) {
  // the world moved the chain before the bodies; one whose anchor is off the decoration box
  // stayed where it was and is not drawn
  if (!o.antenna || !world_.antennaShown(o)) return;
  drawAntennaLinks(o, aa * o.blba);
  drawAntennaPicture(o, aa * o.blba);
}

void WorldRenderer::drawAntennaLinks(const Snake& o, double alpha) {
  const gpu::Image& segment = art_.antenna_segment_ii;
  if (!layers_.bodies || !segment.texture.valid() || !(art_.antenna_width > 0)) return;
  const auto& x = o.atx;
  const auto& y = o.aty;
  const Sprite link = spriteOf(segment);
  // 5. from the tip toward the anchor; a gap under one unit joins the next link
  double tx = x[8], ty = y[8];
  for (int i = 7; i >= 0; --i) {
    const double dx = tx - x[size_t(i)], dy = ty - y[size_t(i)];
    if (!(std::fabs(dx) + std::fabs(dy) >= 1)) continue;
    stampSprite(*layers_.bodies, link, x[size_t(i)], y[size_t(i)], antennaAngle(world_.at2lt, dx, dy),
                shortLength(dx, dy) / art_.antenna_width, 0.3 * o.sc, uint32_t(o.atc2), alpha);
    tx = x[size_t(i)];
    ty = y[size_t(i)];
  }
}

void WorldRenderer::drawAntennaPicture(const Snake& o, double alpha) {
  // 6. the picture, turned as the world's antenna motion turned it (atba)
  if (o.bulb < 1 || o.bulb > WorldArt::skin_count) return;
  gpu::Image& pic = art_.image_skin[size_t(o.bulb)];
  gpu::QuadBatch* batch = o.bulb <= 16 ? layers_.skins_1 : o.bulb <= 32 ? layers_.skins_2 : layers_.skins_3;
  if (!batch || !pic.texture.valid()) return;
  stamp(*batch, pic, o.atx[8], o.aty[8], o.atba, o.bsc * o.sc, o.bsc * o.sc, 0xFFFFFF, alpha);
}

void WorldRenderer::drawEyes(const Snake& o, double aa) {
  const gpu::Image& eye_ii = art_.eye_ii;
  if (!layers_.bodies || !eye_ii.texture.valid() || !(eye_ii.texture.w > 0)) return;
  gpu::QuadBatch& b = *layers_.bodies;
  const size_t i = size_t(rules::angleIndex(o.ehang));
  const double s = o.sc;
  // ahead, and the two sides a quarter turn either way
  const double fx = world_.angx[i], fy = world_.angy[i];
  const double lx = fy, ly = -fx, rx = -fy, ry = fx;
  const double d = o.ed * s, e = o.esp * s;
  const double hx = o.xx + o.fx, hy = o.yy + o.fy;
  const double disc = eye_ii.texture.w;
  const Sprite eye = spriteOf(eye_ii);
  // 1. whites
  const double ws = 2 * o.er * s / disc;
  const double wa = o.eca * aa;
  stampSprite(b, eye, hx + fx * d + lx * (e + 0.5), hy + fy * d + ly * (e + 0.5), 0, ws, ws, uint32_t(o.ec), wa);
  stampSprite(b, eye, hx + fx * d + rx * (e + 0.5), hy + fy * d + ry * (e + 0.5), 0, ws, ws, uint32_t(o.ec), wa);
  // 2. pupils, shifted toward where the snake looks
  const double ps = 2 * o.pr * s / disc;
  const double pa = o.ppa * aa;
  const double cx = hx + fx * (d + 0.5) + o.rex * s, cy = hy + fy * (d + 0.5) + o.rey * s;
  stampSprite(b, eye, cx + lx * e, cy + ly * e, 0, ps, ps, uint32_t(o.ppc), pa);
  stampSprite(b, eye, cx + rx * e, cy + ry * e, 0, ps, ps, uint32_t(o.ppc), pa);
}

}  // namespace wrendal

// Snake head decorations: the 44 skin pictures that hang on the antenna, the eye disc and the
// antenna link, and, per frame, the antenna's swinging chain and the eyes.
//
//   makeSkinTextures   texture pass: pictures with their dark halo, eye disc, antenna link
//   makeSkinImages     their shared images once the sheets are packed
//   drawAntenna        chain physics, links and the picture at the tip
//   drawEyes           whites, then pupils
#include <cmath>
#include <cstdio>

#include "host/filters.h"
#include "host/svg_asset.h"
#include "render/lookups.h"
#include "render/stamp.h"
#include "rules/angles.h"
#include "shell/main.h"

namespace wrendal {

namespace {

constexpr int kSkinArt = 400;   // the art's side
constexpr int kSkinPad = 21;    // room for the halo on every side
constexpr int kAntennaNodes = 9;

// The sheet a skin picture lives on; each sheet has its own skin batch.
int skinSheet(int picture) { return picture <= 16 ? 2 : picture <= 32 ? 3 : 4; }

host::Bitmap skinPicture(int picture) {
  char name[24];
  std::snprintf(name, sizeof name, "skin_%02d", picture);
  host::Picture pic = host::Picture::load(name, kSkinArt, kSkinArt);
  host::Bitmap bm(kSkinArt + 2 * kSkinPad, kSkinArt + 2 * kSkinPad);
  // a picture of another size is fitted to the 400 × 400 square the game lays it out for
  const double sx = pic.width() > 0 ? kSkinArt / pic.width() : 1, sy = pic.height() > 0 ? kSkinArt / pic.height() : 1;
  pic.draw(bm, host::Affine::scaling(sx, sy).then(host::Affine::translation(kSkinPad, kSkinPad)));
  // the dark halo keeps a bright picture readable over bright food
  host::applyShadow(bm, host::glowFilter(16));
  return bm;
}

}  // namespace

void Main::makeSkinTextures() {
  // eye disc: a white disc, tinted per use
  host::Bitmap eye(32, 32);
  eye.fillCircle(16, 16, 16, 0xFFFFFF, 1);
  eye_t = prepareTexture(std::move(eye), 0, "eye");

  // antenna link: a capsule with a bright stripe along its middle
  host::Bitmap link(54, 20);
  host::Path capsule;
  capsule.moveTo(10, 0).lineTo(44, 0).curveTo(54, 10, 44, 20).lineTo(10, 20).curveTo(0, 10, 10, 0).close();
  link.fillPath(capsule, host::Fill::vertical(0, 20, {{0, 0x404040, 1}, {107, 0xFFFFFF, 1}, {148, 0xFFFFFF, 1},
                                                      {255, 0x404040, 1}}));
  antenna_segment_t = prepareTexture(std::move(link), 0, "antenna_segment");
  antenna_segment_t->inset = 1;

  for (int s = 1; s <= skin_count; ++s)
    texture_skin[size_t(s)] = prepareTexturePainted([s] { return skinPicture(s); }, skinSheet(s), "skin" + std::to_string(s));
}

void Main::makeSkinImages() {
  eye_ii = imageOf(eye_t);
  eye_ii.alignPivotCenter();
  antenna_segment_ii = imageOf(antenna_segment_t);
  antenna_segment_ii.pivotX = 10.5f;
  antenna_segment_ii.pivotY = 9;
  if (antenna_segment_ii.texture.valid()) antenna_width = antenna_segment_ii.texture.w - 21;
  for (int s = 1; s <= skin_count; ++s) {
    gpu::Image& img = image_skin[size_t(s)];
    img = imageOf(texture_skin[size_t(s)]);
    // where the picture hangs on the antenna
    img.pivotX = img.texture.w * 0.1f;
    img.pivotY = img.texture.h * 0.5f;
  }
}

void Main::drawAntenna(Snake& o, double aa) {
  if (!o.antenna) return;
  // moved with the others before the bodies (moveAntennas), or now when drawn on its own
  bool shown;
  if (antenna_next < antenna_moves.size() && antenna_moves[antenna_next].first == &o)
    shown = antenna_moves[antenna_next++].second;
  else
    shown = moveAntenna(o);
  if (!shown) return;
  drawAntennaLinks(o, aa * o.blba);
  drawAntennaPicture(o, aa * o.blba);
}

namespace {

// Node i of an antenna springs toward a point one link from node i - 1, that point jittered by
// (jx, jy), and is kept within a link of it.
inline void stepAntenna(const Main& m, Snake& o, size_t i, double jx, double jy, double link, bool directions) {
  auto& x = o.atx;
  auto& y = o.aty;
  auto& vx = o.atvx;
  auto& vy = o.atvy;
  const double px = x[i - 1] + jx, py = y[i - 1] + jy;
  const double ex = x[i] - px, ey = y[i] - py;
  const int cell = directions ? antennaCell(ex, ey) : -1;
  double cx, cy;
  if (cell >= 0) {
    cx = m.at2dir[size_t(cell)].x;
    cy = m.at2dir[size_t(cell)].y;
  } else {
    const size_t k = size_t(rules::angleIndex(antennaAngle(m.at2lt, ex, ey)));
    cx = m.angx[k];
    cy = m.angy[k];
  }
  const double tx = px + cx * link, ty = py + cy * link;
  vx[i] += (tx - x[i]) * 0.1;
  vy[i] += (ty - y[i]) * 0.1;
  x[i] += vx[i];
  y[i] += vy[i];
  vx[i] *= 0.88;
  vy[i] *= 0.88;
  const double dx = x[i] - x[i - 1], dy = y[i] - y[i - 1];
  const double d = std::sqrt(dx * dx + dy * dy);
  if (d > link) {
    x[i] = x[i - 1] + dx * link / d;
    y[i] = y[i - 1] + dy * link / d;
  }
}

}  // namespace

bool Main::startAntenna(Snake& o) {
  const double sc = o.sc;
  const size_t ui = size_t(rules::angleIndex(o.ang));
  const double ux = angx[ui], uy = angy[ui];
  // anchored just behind the head
  const double ax = o.xx + o.fx - ux * 8 * sc, ay = o.yy + o.fy - uy * 8 * sc;
  if (!(ax >= apx1 && ax <= apx2 && ay >= apy1 && ay <= apy2)) {
    o.antenna_shown = false;
    return false;
  }
  auto& x = o.atx;
  auto& y = o.aty;
  auto& vx = o.atvx;
  auto& vy = o.atvy;
  // node 0 sits on the anchor
  x[0] = ax;
  y[0] = ay;
  // wind in the skin chooser; elsewhere a returning antenna is laid out straight
  if (choosing_skin) {
    // the chooser's wind shows the picture off
    for (int i = 1; i < kAntennaNodes; ++i) {
      vx[size_t(i)] -= 0.3;
      vy[size_t(i)] += std::cos(fr / 23 - 7.0 * i / 8) * 0.14;
    }
  } else if (!o.antenna_shown) {
    for (int i = 1; i < kAntennaNodes; ++i) {
      x[size_t(i)] = ax - ux * i * 4 * sc;
      y[size_t(i)] = ay - uy * i * 4 * sc;
    }
    o.antenna_shown = true;
  }
  return true;
}

bool Main::moveAntenna(Snake& o) {
  if (sgp < 2) {
    o.antenna_shown = false;
    return false;
  }
  if (!startAntenna(o)) return false;
  // each node springs toward a jittered point one link from its predecessor
  const double link = 4 * o.sc;
  const bool directions = at2lt.size() == 65536 && at2dir.size() == 65536;
  for (size_t i = 1; i < kAntennaNodes; ++i) {
    const double jx = random() * 2 - 1;
    const double jy = random() * 2 - 1;
    stepAntenna(*this, o, i, jx, jy, link, directions);
  }
  return true;
}

void Main::moveAntennas() {
  antenna_moves.clear();
  antenna_next = 0;
  const bool directions = at2lt.size() == 65536 && at2dir.size() == 65536;
  // A chain is one long wait on memory, a direction table read per node that needs the node
  // before it; chains of different snakes do not wait on each other. So a few snakes step node by
  // node side by side. Each takes its jitter from the one generator in the order of drawing, as
  // it would moving alone (nothing else draws from it while the world is drawn).
  constexpr size_t kSide = 8;
  struct Chain {
    Snake* o;
    double link;
    double jitter[2 * (kAntennaNodes - 1)];
  } chains[kSide];
  size_t n = 0;
  auto step = [&] {
    for (size_t i = 1; i < kAntennaNodes; ++i)
      for (size_t c = 0; c < n; ++c)
        stepAntenna(*this, *chains[c].o, i, chains[c].jitter[2 * i - 2], chains[c].jitter[2 * i - 1], chains[c].link,
                    directions);
    n = 0;
  };
  // the bodies' order; a drawn body always has its head and tail end, so never fewer than two
  // segments
  for (size_t k = snakes.size(); k-- > 0;) {
    Snake& o = *snakes[k];
    if (!o.iiv || !o.antenna) continue;
    const bool shown = startAntenna(o);
    antenna_moves.push_back({&o, shown});
    if (!shown) continue;
    Chain& c = chains[n++];
    c.o = &o;
    c.link = 4 * o.sc;
    for (double& j : c.jitter) j = random() * 2 - 1;
    if (n == kSide) step();
  }
  step();
}

void Main::drawAntennaLinks(const Snake& o, double alpha) {
  if (!snake_batch || !antenna_segment_ii.texture.valid() || !(antenna_width > 0)) return;
  const auto& x = o.atx;
  const auto& y = o.aty;
  const Sprite link = spriteOf(antenna_segment_ii);
  // 5. from the tip toward the anchor; a gap under one unit joins the next link
  double tx = x[8], ty = y[8];
  for (int i = 7; i >= 0; --i) {
    const double dx = tx - x[size_t(i)], dy = ty - y[size_t(i)];
    if (!(std::fabs(dx) + std::fabs(dy) >= 1)) continue;
    stampSprite(*snake_batch, link, x[size_t(i)], y[size_t(i)], antennaAngle(at2lt, dx, dy),
                shortLength(dx, dy) / antenna_width, 0.3 * o.sc, uint32_t(o.atc2), alpha);
    tx = x[size_t(i)];
    ty = y[size_t(i)];
  }
}

void Main::drawAntennaPicture(Snake& o, double alpha) {
  const auto& x = o.atx;
  const auto& y = o.aty;
  // 6. the picture turns lazily with the last link, the short way round
  if (o.abrot) {
    const double want = antennaAngle(at2lt, x[8] - x[7], y[8] - y[7]);
    o.atba = rules::normAngle(o.atba + rules::normDiff(want - o.atba) * 0.15);
  }
  if (o.bulb < 1 || o.bulb > skin_count) return;
  gpu::Image& pic = image_skin[size_t(o.bulb)];
  gpu::QuadBatch* batch = o.bulb <= 16 ? snake_skin_batch_1 : o.bulb <= 32 ? snake_skin_batch_2 : snake_skin_batch_3;
  if (!batch || !pic.texture.valid()) return;
  stamp(*batch, pic, x[8], y[8], o.atba, o.bsc * o.sc, o.bsc * o.sc, 0xFFFFFF, alpha);
}

void Main::drawEyes(const Snake& o, double aa) {
  if (!snake_batch || !eye_ii.texture.valid() || !(eye_ii.texture.w > 0)) return;
  gpu::QuadBatch& b = *snake_batch;
  const size_t i = size_t(rules::angleIndex(o.ehang));
  const double s = o.sc;
  // ahead, and the two sides a quarter turn either way
  const double fx = angx[i], fy = angy[i];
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

// The antenna's swinging chain: nine nodes from an anchor just behind the head, each springing
// toward a jittered point one link from the node before it. It moves once a frame for the snakes
// in view, before they are drawn, so drawing only reads where the nodes are.
//
//   moveAntennas        every chain in view, in drawing order, a few side by side
//   moveAntenna         one chain, as moveAntennas moves each
//   antennaShown        its anchor lies in the decoration box: it is drawn this frame
//   turnAntennaPicture  the picture at the tip follows the last link lazily
#include <cmath>

#include "rules/angles.h"
#include "world/vector_lookups.h"
#include "world/world.h"

namespace wrendal {

namespace {

constexpr int kAntennaNodes = 9;

// The anchor just behind the head.
void antennaAnchor(const World& w, const Snake& o, double& ax, double& ay, double& ux, double& uy) {
  const size_t ui = size_t(rules::angleIndex(o.ang));
  ux = w.angx[ui];
  uy = w.angy[ui];
  ax = o.xx + o.fx - ux * 8 * o.sc;
  ay = o.yy + o.fy - uy * 8 * o.sc;
}

bool inDecorationBox(const World& w, double x, double y) {
  return x >= w.apx1 && x <= w.apx2 && y >= w.apy1 && y <= w.apy2;
}

// Node i of an antenna springs toward a point one link from node i - 1, that point jittered by
// (jx, jy), and is kept within a link of it.
inline void stepAntenna(const World& w, Snake& o, size_t i, double jx, double jy, double link, bool directions) {
  auto& x = o.atx;
  auto& y = o.aty;
  auto& vx = o.atvx;
  auto& vy = o.atvy;
  const double px = x[i - 1] + jx, py = y[i - 1] + jy;
  const double ex = x[i] - px, ey = y[i] - py;
  const int cell = directions ? antennaCell(ex, ey) : -1;
  double cx, cy;
  if (cell >= 0) {
    cx = w.at2dir[size_t(cell)].x;
    cy = w.at2dir[size_t(cell)].y;
  } else {
    const size_t k = size_t(rules::angleIndex(antennaAngle(w.at2lt, ex, ey)));
    cx = w.angx[k];
    cy = w.angy[k];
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

bool World::antennaShown(const Snake& o) const {
  double ax, ay, ux, uy;
  antennaAnchor(*this, o, ax, ay, ux, uy);
  return inDecorationBox(*this, ax, ay);
}

namespace {

// Whether the direction table can be read (and it is made, the first time it can).
bool antennaDirections(World& w) {
  if (w.at2lt.size() != 65536 || w.angx.size() != 65536 || w.angy.size() != 65536) return false;
  if (w.at2dir.size() != 65536) {
    w.at2dir.resize(65536);
    for (size_t i = 0; i < 65536; ++i) {
      const size_t k = size_t(rules::angleIndex(w.at2lt[i]));
      w.at2dir[i] = {w.angx[k], w.angy[k]};
    }
  }
  return true;
}

// The chain's anchor and, for a chain coming back into view, its straight layout; false (the
// chain let go) when the anchor is off the decoration box.
bool startAntenna(const World& w, Snake& o, double wind_phase, bool wind) {
  double ax, ay, ux, uy;
  antennaAnchor(w, o, ax, ay, ux, uy);
  if (!inDecorationBox(w, ax, ay)) {
    o.antenna_shown = false;
    return false;
  }
  const double sc = o.sc;
  auto& x = o.atx;
  auto& y = o.aty;
  auto& vx = o.atvx;
  auto& vy = o.atvy;
  // node 0 sits on the anchor
  x[0] = ax;
  y[0] = ay;
  // wind in the skin chooser; elsewhere a returning antenna is laid out straight
  if (wind) {
    // the chooser's wind shows the picture off
    for (int i = 1; i < kAntennaNodes; ++i) {
      vx[size_t(i)] -= 0.3;
      vy[size_t(i)] += std::cos(wind_phase / 23 - 7.0 * i / 8) * 0.14;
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

}  // namespace

void World::turnAntennaPicture(Snake& o) {
  if (!o.abrot) return;
  const double want = antennaAngle(at2lt, o.atx[8] - o.atx[7], o.aty[8] - o.aty[7]);
  o.atba = rules::normAngle(o.atba + rules::normDiff(want - o.atba) * 0.15);
}

bool World::moveAntenna(Snake& o, double wind_phase, bool wind) {
  if (!startAntenna(*this, o, wind_phase, wind)) return false;
  const double link = 4 * o.sc;
  const bool directions = antennaDirections(*this);
  for (size_t i = 1; i < kAntennaNodes; ++i) {
    const double jx = random() * 2 - 1;
    const double jy = random() * 2 - 1;
    stepAntenna(*this, o, i, jx, jy, link, directions);
  }
  turnAntennaPicture(o);
  return true;
}

void World::moveAntennas(double wind_phase, bool wind) {
  const bool directions = antennaDirections(*this);
  // A chain is one long wait on memory, a direction table read per node that needs the node
  // before it; chains of different snakes do not wait on each other. So a few snakes step node by
  // node side by side. Each takes its jitter from the one generator in the order of drawing, as
  // it would moving alone (nothing else draws from it between here and the drawing).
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
    for (size_t c = 0; c < n; ++c) turnAntennaPicture(*chains[c].o);
    n = 0;
  };
  // the bodies' order: newest drawn last
  for (size_t k = snakes.size(); k-- > 0;) {
    Snake& o = *snakes[k];
    if (!o.iiv || !o.antenna) continue;
    if (!startAntenna(*this, o, wind_phase, wind)) continue;
    Chain& c = chains[n++];
    c.o = &o;
    c.link = 4 * o.sc;
    for (double& j : c.jitter) j = random() * 2 - 1;
    if (n == kSide) step();
  }
  step();
}

}  // namespace wrendal

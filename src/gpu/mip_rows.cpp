/*
 * Builds the smaller levels of a picture from rows pushed top to bottom. push hands each row to
 * feed for the first Level; feed parks even rows in pending, averages each odd row with its parked
 * partner into band, and calls itself with the fresh row, so one pushed row can ripple through
 * several levels. The counters rowsIn and bandRows are the only record of position, so rows have
 * to arrive in order.
 */
#include "gpu/mip_rows.h"

#include <algorithm>

namespace gpu {

void halveRow(const uint32_t* r0, const uint32_t* r1, int w, uint32_t* out) {
  // two channels per 32-bit lane keeps the loop vectorisable
  const int nw = std::max(1, w / 2);
  for (int x = 0; x < nw; ++x) {
    const int x0 = std::min(2 * x, w - 1), x1 = std::min(2 * x + 1, w - 1);
    const uint32_t a = r0[x0], b = r0[x1], c = r1[x0], d = r1[x1];
    // Each byte gets a 16-bit lane: four bytes plus 2 reach at most 1022, so nothing carries into
    // the neighbour. Bytes 1, 2, 2, 2 give (7 + 2) >> 2 = 2.
    const uint32_t lo = (a & 0x00FF00FFu) + (b & 0x00FF00FFu) + (c & 0x00FF00FFu) + (d & 0x00FF00FFu) + 0x00020002u;
    const uint32_t hi = ((a >> 8) & 0x00FF00FFu) + ((b >> 8) & 0x00FF00FFu) + ((c >> 8) & 0x00FF00FFu) +
                        ((d >> 8) & 0x00FF00FFu) + 0x00020002u;
    out[x] = ((lo >> 2) & 0x00FF00FFu) | (((hi >> 2) & 0x00FF00FFu) << 8);
  }
}

MipRows::MipRows(int w, int h, Emit emit, int bandRows) : emit_(std::move(emit)), bandRows_(std::max(1, bandRows)) {
  while (w > 1 || h > 1) {
    Level l;
    l.parentH = h;
    l.w = std::max(1, w / 2);
    l.h = std::max(1, h / 2);
    l.pending.resize(size_t(w));
    l.band.resize(size_t(std::min(bandRows_, l.h)) * size_t(l.w));
    levels_.push_back(std::move(l));
    w = levels_.back().w;
    h = levels_.back().h;
  }
}

void MipRows::push(const uint32_t* px, int rows) {
  if (levels_.empty()) return;
  const size_t w = levels_[0].pending.size();
  for (int r = 0; r < rows; ++r) feed(0, px + size_t(r) * w);
}

// Row `rowsIn` of the level above level `i` + 1 has come.
void MipRows::feed(size_t i, const uint32_t* row) {
  Level& l = levels_[i];
  const int parentW = int(l.pending.size());
  const int y = l.rowsIn++;
  const uint32_t* first;
  if (l.parentH == 1) {
    first = row;  // one row high: it is its own pair
  } else if (y % 2 == 0) {
    // With a parent 5 rows high l.h is 2, so row 4 is not even stored.
    if (y / 2 < l.h) std::copy_n(row, parentW, l.pending.data());
    return;
  } else {
    first = l.pending.data();
  }
  const int out = l.parentH == 1 ? 0 : y / 2;
  if (out >= l.h) return;  // an odd side's last row has no pair and is left out
  uint32_t* dst = l.band.data() + size_t(l.bandRows) * size_t(l.w);
  halveRow(first, row, parentW, dst);
  if (l.bandRows++ == 0) l.bandY0 = out;
  if (i + 1 < levels_.size()) feed(i + 1, dst);
  if (l.bandRows == int(l.band.size() / size_t(l.w)) || out == l.h - 1) {
    // The pointer leads into band, which later rows overwrite, so the callback must use the pixels
    // before it returns.
    emit_(int(i) + 1, l.bandY0, l.bandRows, l.w, l.band.data());
    l.bandRows = 0;
  }
}

}  // namespace gpu

#pragma once
// The mipmap chain of a picture built as its rows go by, so that an upload never holds a whole
// level: rows of level 0 go in from the top, finished rows of every smaller level come out in
// bands. Each texel is the rounded mean of its 2 × 2 parent texels, per byte (premultiplied bytes
// average like straight ones); a side of 1 pairs its one row or column with itself.
#include <cstdint>
#include <functional>
#include <vector>

namespace gpu {

// One row of the next level from two rows of this one (r0 == r1 for a level one row high).
void halveRow(const uint32_t* r0, const uint32_t* r1, int w, uint32_t* out);

class MipRows {
 public:
  // Rows [y0, y0 + rows) of level `level` (1 = half size), `width` words each.
  using Emit = std::function<void(int level, int y0, int rows, int width, const uint32_t* px)>;
  MipRows(int w, int h, Emit emit, int bandRows = 32);
  // The next `rows` rows of level 0, `w` words each, top to bottom. Every band of a smaller level
  // goes out as soon as it is full, the last one with the last row of level 0.
  void push(const uint32_t* px, int rows);
  // Levels below level 0: 0 for a 1 × 1 picture.
  int levels() const { return int(levels_.size()); }

 private:
  struct Level {
    int w, h;             // this level's size
    int parentH;          // rows of the level above
    int rowsIn = 0;       // rows of the level above seen so far
    std::vector<uint32_t> pending;  // an even row of the level above, waiting for its pair
    std::vector<uint32_t> band;     // finished rows not yet emitted
    int bandY0 = 0, bandRows = 0;
  };
  void feed(size_t level, const uint32_t* row);
  Emit emit_;
  int bandRows_;
  std::vector<Level> levels_;
};

}  // namespace gpu

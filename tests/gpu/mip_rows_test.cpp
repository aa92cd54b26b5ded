// Mipmap levels made from rows as they pass are the levels of the whole picture, texel for texel,
// and a texture's pixel source is taken only when it hands every row once, in order.
#include "gpu/mip_rows.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <random>

#include "gpu/display.h"

namespace {

// The whole next level at once: each texel the rounded mean of its 2 × 2 parents (clamped at an
// edge), the way a picture's levels were made before they were streamed.
std::vector<uint32_t> halveWhole(const std::vector<uint32_t>& src, int w, int h) {
  const int nw = std::max(1, w / 2), nh = std::max(1, h / 2);
  std::vector<uint32_t> out(size_t(nw) * size_t(nh));
  for (int y = 0; y < nh; ++y)
    for (int x = 0; x < nw; ++x) {
      const int ys[2] = {std::min(2 * y, h - 1), std::min(2 * y + 1, h - 1)};
      const int xs[2] = {std::min(2 * x, w - 1), std::min(2 * x + 1, w - 1)};
      uint32_t v = 0;
      for (int c = 0; c < 4; ++c) {
        unsigned sum = 0;
        for (int yy : ys)
          for (int xx : xs) sum += (src[size_t(yy) * size_t(w) + size_t(xx)] >> (8 * c)) & 0xFF;
        v |= uint32_t((sum + 2) / 4) << (8 * c);
      }
      out[size_t(y) * size_t(nw) + size_t(x)] = v;
    }
  return out;
}

}  // namespace

TEST(MipRows, StreamedLevelsEqualTheWholePictureLevels) {
  struct Case {
    int w, h, pushRows, bandRows;
  } cases[] = {
      {64, 64, 64, 32}, {64, 64, 1, 32}, {64, 64, 7, 5}, {128, 16, 3, 4}, {16, 128, 16, 64},
      {1, 8, 1, 2},     {8, 1, 1, 1},    {1, 1, 1, 32},  {6, 5, 2, 3},    {7, 3, 3, 1},
  };
  std::mt19937 rng(5);
  for (const Case& c : cases) {
    std::vector<uint32_t> px(size_t(c.w) * size_t(c.h));
    for (auto& p : px) p = rng();
    // what the streaming gives, level by level, with every row's arrival checked
    std::vector<std::vector<uint32_t>> got;
    std::vector<int> nextRow, widths;
    gpu::MipRows chain(c.w, c.h, [&](int level, int y0, int rows, int width, const uint32_t* band) {
      if (size_t(level) >= got.size()) {
        got.resize(size_t(level) + 1);
        nextRow.resize(size_t(level) + 1, 0);
        widths.resize(size_t(level) + 1, 0);
      }
      EXPECT_EQ(y0, nextRow[size_t(level)]) << "level " << level << " rows in order, none twice";
      EXPECT_GE(rows, 1);
      EXPECT_LE(rows, c.bandRows);
      nextRow[size_t(level)] = y0 + rows;
      widths[size_t(level)] = width;
      got[size_t(level)].insert(got[size_t(level)].end(), band, band + size_t(rows) * size_t(width));
    }, c.bandRows);
    for (int y = 0; y < c.h; y += c.pushRows)
      chain.push(px.data() + size_t(y) * size_t(c.w), std::min(c.pushRows, c.h - y));

    const std::string what = std::to_string(c.w) + "x" + std::to_string(c.h) + " by " + std::to_string(c.pushRows);
    std::vector<uint32_t> want = px;
    int w = c.w, h = c.h, level = 0;
    while (w > 1 || h > 1) {
      want = halveWhole(want, w, h);
      w = std::max(1, w / 2);
      h = std::max(1, h / 2);
      ++level;
      ASSERT_LT(size_t(level), got.size()) << what << ": level " << level << " never came";
      EXPECT_EQ(widths[size_t(level)], w) << what;
      EXPECT_TRUE(got[size_t(level)] == want) << what << ": level " << level;
    }
    EXPECT_EQ(chain.levels(), level) << what;
    EXPECT_EQ(got.empty() ? 0 : int(got.size()) - 1, level) << what << ": no level beyond 1 x 1";
  }
}

TEST(TextureSource, PixelsAreTakenOnlyWhenEveryRowComesOnceInOrder) {
  // A source hands 4 × 6 pixels in the bands it is given; the pixel value is the row number.
  auto make = [](std::vector<std::pair<int, int>> bands) {
    auto t = std::make_shared<gpu::Texture>(4, 6, std::vector<uint32_t>(), false, false);
    t->setPixelSource([bands](const gpu::Texture::RowSink& sink) {
      for (auto [y0, rows] : bands) {
        std::vector<uint32_t> px(size_t(std::max(rows, 0)) * 4);
        for (size_t i = 0; i < px.size(); ++i) px[i] = uint32_t(y0) + uint32_t(i / 4);
        if (!sink(y0, rows, px.data())) return false;
      }
      return true;
    });
    return t;
  };
  auto whole = make({{0, 2}, {2, 3}, {5, 1}});
  ASSERT_TRUE(whole->ensurePixels());
  for (int y = 0; y < 6; ++y) EXPECT_EQ(whole->pixels()[size_t(y) * 4 + 3], uint32_t(y));
  whole->dropPixels();
  EXPECT_FALSE(whole->pixelsResident());

  const std::vector<std::pair<int, int>> bad[] = {
      {{0, 2}, {2, 3}},          // the last row never comes
      {{0, 2}, {1, 5}},          // a row twice
      {{0, 2}, {3, 3}},          // a row skipped
      {{0, 4}, {4, 3}},          // past the bottom
      {{0, 0}, {0, 6}},          // an empty band
      {{2, 4}, {0, 2}},          // out of order
  };
  for (const auto& bands : bad) {
    auto t = make(bands);
    EXPECT_FALSE(t->ensurePixels()) << bands.size() << " bands from row " << bands[0].first;
    EXPECT_FALSE(t->pixelsResident());
    std::vector<uint32_t> out;
    EXPECT_FALSE(t->copyPixels(out));
  }
  // a sink that has seen enough stops the reading
  int bandsSeen = 0;
  EXPECT_FALSE(whole->streamPixels([&](int, int, const uint32_t*) { return ++bandsSeen < 2; }));
  EXPECT_EQ(bandsSeen, 2);
}

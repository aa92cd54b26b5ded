// The texture cache on disk: a hit gives the very sheets a miss draws, and an entry that is
// damaged, cut short or made from other inputs is never trusted. Every test works in a folder of
// its own; none touches the user's cache.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <random>

#include "render/texture_cache.h"
#include "render_fixture.h"

namespace fs = std::filesystem;
using namespace wrendal;
using wrendal::testing::TextureMain;

namespace {

struct TempDir {
  fs::path path;
  TempDir() {
    std::random_device rd;
    path = fs::temp_directory_path() / ("wrendal-cache-test-" + std::to_string(rd()) + std::to_string(rd()));
    fs::create_directories(path);
  }
  ~TempDir() {
    std::error_code ec;
    fs::remove_all(path, ec);
  }
};

// A Main whose texture pass has run with the given cache folder.
struct PassedMain : TextureMain {
  explicit PassedMain(const fs::path& cache) {
    host.setCacheDir(cache.string());
    scene.createRoot();
  }
};

std::vector<uint32_t> sheetPixels(gpu::Texture& t) {
  EXPECT_TRUE(t.ensurePixels());
  return t.pixels();
}

std::string readAll(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}
void writeAll(const fs::path& p, const std::string& bytes) {
  std::ofstream out(p, std::ios::binary | std::ios::trunc);
  out << bytes;
}

// A small entry: two sheets of 64², three pictures, one of them unplaced.
struct SmallEntry {
  texcache::Index idx;
  std::vector<std::vector<uint32_t>> sheets;
  SmallEntry() {
    idx.key = 0x1234;
    idx.sheetSize = 64;
    idx.sheetCount = 2;
    idx.records = {{"a", 0, true, 0, 0, 10, 5}, {"b", 1, true, 20, 30, 44, 34}, {"c", 7, false, 0, 0, 0, 0}};
    sheets.assign(2, std::vector<uint32_t>(64 * 64, 0));
    for (int y = 0; y < 5; ++y)
      for (int x = 0; x < 10; ++x) sheets[0][size_t(y * 64 + x)] = 0xFF000000u | uint32_t(y * 64 + x);
    for (int y = 30; y < 64; ++y)
      for (int x = 20; x < 64; ++x) sheets[1][size_t(y * 64 + x)] = 0x80402010u + uint32_t(x * y);
  }
  bool write(const fs::path& dir) {
    std::string why;
    return texcache::write(dir.string(), idx, {&sheets[0], &sheets[1]}, why);
  }
};

}  // namespace

TEST(TextureCache, HitGivesTheSheetsOfAMissPixelForPixel) {
  TempDir dir;
  PassedMain miss(dir.path);
  auto& a = *miss.main;
  EXPECT_FALSE(a.textures_from_cache);
  ASSERT_TRUE(a.texture_cache_written);
  ASSERT_TRUE(fs::exists(texcache::entryPath(dir.path.string(), a.texture_key)));

  PassedMain hit(dir.path);
  auto& b = *hit.main;
  ASSERT_TRUE(b.textures_from_cache);
  EXPECT_EQ(b.texture_key, a.texture_key);
  ASSERT_EQ(b.sprite_textures.size(), a.sprite_textures.size());
  for (size_t s = 0; s < a.sprite_textures.size(); ++s)
    EXPECT_TRUE(sheetPixels(*a.sprite_textures[s]) == sheetPixels(*b.sprite_textures[s])) << "sheet " << s;
  ASSERT_EQ(b.texture_records.size(), a.texture_records.size());
  for (size_t i = 0; i < a.texture_records.size(); ++i) {
    const TextureRecord &x = *a.texture_records[i], &y = *b.texture_records[i];
    EXPECT_EQ(x.name, y.name);
    EXPECT_EQ(x.placed, y.placed) << x.name;
    EXPECT_EQ(x.texture.x, y.texture.x) << x.name;
    EXPECT_EQ(x.texture.y, y.texture.y) << x.name;
    EXPECT_EQ(x.texture.w, y.texture.w) << x.name;
    EXPECT_EQ(x.texture.h, y.texture.h) << x.name;
  }
  // what the game measured from the pictures agrees too
  EXPECT_EQ(a.chars['W'].w, b.chars['W'].w);
  EXPECT_EQ(a.antenna_width, b.antenna_width);

  // with the entry on disk the pixels may go and come back (a lost context)
  gpu::Texture& t = *b.sprite_textures[0];
  const std::vector<uint32_t> before = t.pixels();
  t.dropPixels();
  EXPECT_TRUE(t.pixels().empty());
  EXPECT_TRUE(t.ensurePixels());
  EXPECT_TRUE(t.pixels() == before);
}

TEST(TextureCache, WrittenInTheBackgroundTheEntryServesTheNextStart) {
  // The program writes its entry on a thread while the menu already shows; the next start reads
  // it, and the floor tile, cut from sheet 0, comes back with that sheet's first read.
  TempDir dir;
  TextureMain first;
  first.host.setCacheDir(dir.path.string());
  first.main->texture_cache_in_background = true;
  first.scene.createRoot();
  Main& a = *first.main;
  EXPECT_FALSE(a.texture_cache_written) << "the writing starts after the first frame";
  a.pollTextureCacheWrite(false);  // the first frame is shown: the writing starts
  a.pollTextureCacheWrite(true);
  ASSERT_TRUE(a.texture_cache_written);
  ASSERT_TRUE(a.sprite_textures[0]->hasPixelSource());
  EXPECT_TRUE(a.sprite_textures[0]->pixelsResident()) << "not uploaded yet: the pixels stay";

  PassedMain hit(dir.path);
  Main& b = *hit.main;
  ASSERT_TRUE(b.textures_from_cache);
  for (size_t s = 0; s < a.sprite_textures.size(); ++s)
    EXPECT_TRUE(sheetPixels(*a.sprite_textures[s]) == sheetPixels(*b.sprite_textures[s])) << "sheet " << s;
  ASSERT_TRUE(b.bg_tile_texture && a.bg_tile_texture);
  EXPECT_TRUE(b.bg_tile_texture->pixelsResident()) << "filled when sheet 0 was read";
  EXPECT_TRUE(b.bg_tile_texture->pixels() == a.bg_tile_texture->pixels());
  // after a lost context the tile is cut from the sheet again, read back from the entry
  b.sprite_textures[0]->dropPixels();
  b.bg_tile_texture->dropPixels();
  ASSERT_TRUE(b.bg_tile_texture->ensurePixels());
  EXPECT_TRUE(b.bg_tile_texture->pixels() == a.bg_tile_texture->pixels());
}

TEST(TextureCache, OtherInputsGiveAnotherKey) {
  TextureMain g;
  auto& m = *g.main;
  const uint64_t k = m.textureInputsKey();
  EXPECT_EQ(m.textureInputsKey(), k);
  m.lang = m.lang == "de" ? "fr" : "de";  // captions are localised
  const uint64_t k2 = m.textureInputsKey();
  EXPECT_NE(k2, k);
  m.squarish_screen = !m.squarish_screen;  // smaller menu pictures
  EXPECT_NE(m.textureInputsKey(), k2);
}

TEST(TextureCache, SmallEntryRoundTrips) {
  TempDir dir;
  SmallEntry e;
  ASSERT_TRUE(e.write(dir.path));
  const std::string path = texcache::entryPath(dir.path.string(), e.idx.key);
  texcache::Index got;
  std::string why;
  ASSERT_TRUE(texcache::readIndex(path, e.idx.key, got, why)) << why;
  ASSERT_EQ(got.records.size(), 3u);
  EXPECT_EQ(got.records[1].name, "b");
  EXPECT_EQ(got.records[1].x, 20);
  EXPECT_FALSE(got.records[2].placed);
  for (int s = 0; s < 2; ++s) {
    std::vector<uint32_t> px;
    ASSERT_TRUE(texcache::readSheet(path, e.idx.key, s, px, why)) << why;
    EXPECT_TRUE(px == e.sheets[size_t(s)]) << s;
  }
  // no temporary file is left behind
  size_t files = 0;
  for (const auto& f : fs::directory_iterator(dir.path)) files += f.is_regular_file();
  EXPECT_EQ(files, 1u);
}

TEST(TextureCache, SheetStreamsInBandsAsItReadsWhole) {
  TempDir dir;
  SmallEntry e;
  ASSERT_TRUE(e.write(dir.path));
  const std::string path = texcache::entryPath(dir.path.string(), e.idx.key);
  for (int bandRows : {1, 7, 64, 1000}) {
    std::vector<uint32_t> got;
    int next = 0;
    std::string why;
    ASSERT_TRUE(texcache::streamSheet(path, e.idx.key, 1, bandRows, [&](int y0, int rows, const uint32_t* px) {
      EXPECT_EQ(y0, next);
      EXPECT_LE(rows, bandRows);
      next = y0 + rows;
      got.insert(got.end(), px, px + size_t(rows) * 64);
      return true;
    }, why)) << why;
    EXPECT_EQ(next, 64);
    EXPECT_TRUE(got == e.sheets[1]) << bandRows << " rows a band";
  }
  // a reader that has enough stops it
  int bands = 0;
  std::string why;
  EXPECT_FALSE(texcache::streamSheet(path, e.idx.key, 0, 8, [&](int, int, const uint32_t*) { return ++bands < 3; }, why));
  EXPECT_EQ(bands, 3);
  // a damaged sheet gives no band at all: nothing half right reaches the GPU
  std::string bytes = readAll(path);
  bytes[bytes.size() - 9] ^= 0x40;
  writeAll(path, bytes);
  bands = 0;
  EXPECT_FALSE(texcache::streamSheet(path, e.idx.key, 1, 8, [&](int, int, const uint32_t*) { return ++bands > 0; }, why));
  EXPECT_EQ(bands, 0);
  EXPECT_EQ(why, "sheet damaged");
}

// Every way an entry can go bad is a miss, never a crash or a wrong picture.
TEST(TextureCache, DamagedTruncatedAndStaleEntriesAreRefused) {
  struct Case {
    const char* what;
    void (*spoil)(std::string& bytes);
  } cases[] = {
      {"empty file", [](std::string& b) { b.clear(); }},
      {"cut in the header", [](std::string& b) { b.resize(20); }},
      {"cut in the index", [](std::string& b) { b.resize(70); }},
      {"cut in a sheet", [](std::string& b) { b.resize(b.size() - 100); }},
      {"one byte short", [](std::string& b) { b.pop_back(); }},
      {"trailing bytes", [](std::string& b) { b += "xyz"; }},
      {"a sheet pixel flipped", [](std::string& b) { b[b.size() - 9] ^= 0x40; }},
      {"an index byte flipped", [](std::string& b) { b[60] ^= 0x01; }},
      {"the magic", [](std::string& b) { b[0] = 'X'; }},
      {"a header count", [](std::string& b) { b[24] ^= 0x02; }},
      {"not a cache at all", [](std::string& b) { b = std::string(4096, '\xff'); }},
  };
  TempDir dir;
  SmallEntry e;
  ASSERT_TRUE(e.write(dir.path));
  const std::string path = texcache::entryPath(dir.path.string(), e.idx.key);
  const std::string good = readAll(path);
  for (const Case& c : cases) {
    std::string bytes = good;
    c.spoil(bytes);
    writeAll(path, bytes);
    texcache::Index got;
    std::string why;
    EXPECT_FALSE(texcache::readIndex(path, e.idx.key, got, why)) << c.what;
    std::vector<uint32_t> px;
    EXPECT_FALSE(texcache::readSheet(path, e.idx.key, 1, px, why)) << c.what;
  }
  // an entry made from other inputs (a key that does not match) is stale
  writeAll(path, good);
  texcache::Index got;
  std::string why;
  EXPECT_FALSE(texcache::readIndex(path, e.idx.key + 1, got, why));
  EXPECT_EQ(why, "made from other inputs");
}

TEST(TextureCache, ASpoiledEntryIsRebuiltByTheNextStart) {
  TempDir dir;
  uint64_t key;
  std::string path;
  {
    PassedMain first(dir.path);
    ASSERT_TRUE(first.main->texture_cache_written);
    key = first.main->texture_key;
    path = texcache::entryPath(dir.path.string(), key);
  }
  // a pixel of the last sheet goes bad on disk
  std::string bytes = readAll(path);
  bytes[bytes.size() - 1000] ^= 0x10;
  writeAll(path, bytes);
  {
    PassedMain second(dir.path);
    EXPECT_FALSE(second.main->textures_from_cache);
    EXPECT_TRUE(second.main->texture_cache_written);
  }
  // truncated, as by a full disk
  bytes = readAll(path);
  bytes.resize(bytes.size() / 2);
  writeAll(path, bytes);
  {
    PassedMain third(dir.path);
    EXPECT_FALSE(third.main->textures_from_cache);
    EXPECT_TRUE(third.main->texture_cache_written);
  }
  PassedMain fourth(dir.path);
  EXPECT_TRUE(fourth.main->textures_from_cache);
}

TEST(TextureCache, WithoutAWritableFolderTheSheetsStayInMemory) {
  TempDir dir;
  // the cache folder's place is taken by a file: nothing can be written there
  const fs::path blocked = dir.path / "not-a-folder";
  writeAll(blocked, "x");
  PassedMain g(blocked / "wrendal");
  auto& m = *g.main;
  EXPECT_FALSE(m.textures_from_cache);
  EXPECT_FALSE(m.texture_cache_written);
  ASSERT_FALSE(m.sprite_textures.empty());
  for (auto& t : m.sprite_textures) {
    EXPECT_FALSE(t->hasPixelSource());  // nothing could bring them back: they are kept
    EXPECT_FALSE(t->pixels().empty());
  }
}

// The texture cache's entries as the game reads them at start-up: a file another process may
// have left half written, a damaged disk, or anything at all. Input: its first byte picks between
// a file of the input's own bytes, and an entry written by the cache from the input's pictures
// with some of its bytes then changed (so that the reader gets past the checksums too). Whatever
// the reader accepts, it hands out whole, in bounds.
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "render/texture_cache.h"

namespace {

namespace tc = wrendal::texcache;

const std::string& dir() {
  static const std::string d = [] {
    // in memory where there is such a folder: the cache writes and syncs its files
    std::filesystem::path base = std::filesystem::exists("/dev/shm") ? "/dev/shm" : std::filesystem::temp_directory_path();
    auto p = base / ("fuzz-texcache-" + std::to_string(::getpid()));
    std::filesystem::create_directories(p);
    return p.string();
  }();
  return d;
}

void readBack(const std::string& path, uint64_t key) {
  tc::Index idx;
  std::string why;
  if (!tc::readIndex(path, key, idx, why)) return;
  if (idx.sheetSize < 1 || idx.sheetCount < 1) std::abort();
  for (const tc::Placement& p : idx.records)
    if (p.placed && (p.sheet < 0 || p.sheet >= idx.sheetCount || p.x < 0 || p.y < 0 || p.x + p.w > idx.sheetSize ||
                     p.y + p.h > idx.sheetSize))
      std::abort();
  for (int s = 0; s < idx.sheetCount && s < 4; ++s) {
    int next = 0;
    tc::streamSheet(path, key, s, 7, [&](int y0, int rows, const uint32_t* px) {
      if (y0 != next || rows < 1 || y0 + rows > idx.sheetSize || !px) std::abort();
      next += rows;
      return true;
    }, why);
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 2) return 0;
  const uint64_t key = 0x5eed0f7ac4e5ull;
  const std::string path = tc::entryPath(dir(), key);
  if (data[0] & 1) {
    FILE* f = std::fopen(path.c_str(), "wb");
    if (!f) return 0;
    std::fwrite(data + 1, 1, size - 1, f);
    std::fclose(f);
    readBack(path, key);
    return 0;
  }
  // an entry of up to 4 pictures on one or two small sheets, placed as the input says; each shape
  // is written by the cache once, and kept
  size_t at = 1;
  auto byte = [&]() -> int { return at < size ? data[at++] : 0; };
  static std::map<std::vector<uint8_t>, std::vector<uint8_t>> written;
  if (written.size() > 20000) written.clear();
  tc::Index idx;
  idx.key = key;
  idx.sheetSize = 4 + byte() % 29;
  idx.sheetCount = 1 + byte() % 2;
  const int records = byte() % 5;
  for (int i = 0; i < records; ++i) {
    tc::Placement p;
    p.name = "p" + std::to_string(i);
    p.sheet = byte() % idx.sheetCount;
    p.placed = byte() % 4 != 0;
    p.w = 1 + byte() % idx.sheetSize;
    p.h = 1 + byte() % idx.sheetSize;
    p.x = byte() % (idx.sheetSize - p.w + 1);
    p.y = byte() % (idx.sheetSize - p.h + 1);
    idx.records.push_back(p);
  }
  const std::vector<uint8_t> shape(data + 1, data + at);
  auto known = written.find(shape);
  if (known == written.end()) {
    std::vector<std::vector<uint32_t>> sheets(size_t(idx.sheetCount),
                                              std::vector<uint32_t>(size_t(idx.sheetSize * idx.sheetSize), 0x80402010u));
    std::vector<const std::vector<uint32_t>*> refs;
    for (const auto& s : sheets) refs.push_back(&s);
    std::string why;
    std::vector<uint8_t> bytes;
    if (tc::write(dir(), idx, refs, why))
      if (FILE* f = std::fopen(path.c_str(), "rb")) {
        uint8_t buf[4096];
        size_t n;
        while ((n = std::fread(buf, 1, sizeof buf, f)) > 0) bytes.insert(bytes.end(), buf, buf + n);
        std::fclose(f);
      }
    known = written.emplace(shape, std::move(bytes)).first;
  }
  // then changed: each pair of input bytes left is a place (in steps through the file) and a mask
  std::vector<uint8_t> file = known->second;
  if (file.empty()) return 0;
  while (at + 1 < size) {
    const size_t where = (size_t(data[at]) * 131 + at) % file.size();
    file[where] ^= data[at + 1];
    at += 2;
  }
  if (byte() & 1) file.resize(file.size() / 2);  // half written
  if (FILE* f = std::fopen(path.c_str(), "wb")) {
    std::fwrite(file.data(), 1, file.size(), f);
    std::fclose(f);
  }
  readBack(path, key);
  return 0;
}

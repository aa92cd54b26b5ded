#pragma once
// The texture cache on disk: the finished sheets of the texture pass and where every picture was
// placed on them, so that a launch after the first skips drawing the pictures and packing them.
//
// One file per key (`sheets-<key>.bin` in the cache folder). The key hashes every input of the
// pass; the file is checked before anything in it is used (magic, key, sizes, a hash of the index
// and one of each sheet), and anything that does not check out is a miss, never a crash. Writers
// go through a temporary file and a rename, so a reader sees a whole file or none, however many
// game processes start at once.
//
// Only the placed rectangles are stored: a sheet is all zero outside them.
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace wrendal::texcache {

// 64-bit hash of a byte run, four lanes at a time; also the checksum of the file's parts.
class Hasher {
 public:
  void add(const void* data, size_t n);
  void add(std::string_view s) {
    addU64(s.size());
    add(s.data(), s.size());
  }
  void addU64(uint64_t v) { add(&v, sizeof v); }
  uint64_t digest() const;

 private:
  uint64_t lanes_[4] = {0x243F6A8885A308D3ull, 0x13198A2E03707344ull, 0xA4093822299F31D0ull, 0x082EFA98EC4E6C89ull};
  uint64_t total_ = 0;
  uint8_t tail_[32];
  size_t tailLen_ = 0;
  void block(const uint8_t* p);
};
uint64_t hashBytes(const void* data, size_t n);

// Where one picture went.
struct Placement {
  std::string name;
  int sheet = 0;
  bool placed = false;
  int x = 0, y = 0, w = 0, h = 0;
};

// What the index of an entry says; the sheets themselves are read one at a time.
struct Index {
  std::string kind = "sheets";  // names the file: KIND-<key>.bin
  uint64_t key = 0;
  int sheetSize = 0;
  std::vector<Placement> records;  // registration order
  int sheetCount = 0;
};

// $XDG_CACHE_HOME/wrendal, else $HOME/.cache/wrendal; empty when neither is known.
std::string defaultCacheDir();
std::string entryPath(const std::string& dir, uint64_t key, const std::string& kind = "sheets");
// Adds a file's path and content to a key (a missing file adds its path only).
void addFile(Hasher& h, const std::string& path);
// Adds what identifies the drawing code to a key: the program file and the drawing libraries.
void addProgramIdentity(Hasher& h);

// Reads and checks a whole entry: the index and every sheet's hash. False (with why) on any fault.
bool readIndex(const std::string& path, uint64_t key, Index& out, std::string& why);
// Reads one sheet back: sheetSize² premultiplied words, zero outside the placed rectangles.
bool readSheet(const std::string& path, uint64_t key, int sheet, std::vector<uint32_t>& out, std::string& why);
// The same sheet handed on `bandRows` rows at a time, top to bottom (rows × sheetSize words at px),
// so that reading it never takes more memory than a band. The sheet is checked whole before its
// first band goes out. False on any fault, or when the sink returns false.
using RowSink = std::function<bool(int y0, int rows, const uint32_t* px)>;
bool streamSheet(const std::string& path, uint64_t key, int sheet, int bandRows, const RowSink& sink,
                 std::string& why);
// Writes an entry: temporary file in the same folder, then rename over the entry's name. Other
// entries of the same kind are removed afterwards: they belong to other inputs.
bool write(const std::string& dir, const Index& index, const std::vector<const std::vector<uint32_t>*>& sheets,
           std::string& why);

}  // namespace wrendal::texcache

/*
 * Stores packed texture sheets on disk, in one file per key, and reads them back after checking
 * them. write saves just the rectangles that pictures occupy, behind a header and an index that
 * carry hashes, and moves the finished file into place under a name made from the key. readIndex
 * accepts an entry once its header, index and every sheet section match their hashes. streamSheet
 * and readSheet then rebuild a full sheet from its rectangles, leaving the gaps zero. The key is
 * the caller's, built with the incremental hasher, so changed inputs lead to another file name.
 */
#include "render/texture_cache.h"

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <random>

#include "host/svg_asset.h"

namespace wrendal::texcache {

// ---------------------------------------------------------------- hashing

namespace {
constexpr uint64_t kP1 = 0x9E3779B185EBCA87ull, kP2 = 0xC2B2AE3D27D4EB4Full;
// r must lie in 1..63: at 0 the right shift would be by 64, which is undefined.
inline uint64_t rotl(uint64_t v, int r) { return (v << r) | (v >> (64 - r)); }
// Copying through memcpy allows an unaligned p. The value comes in the machine's byte order, so
// hashes differ between byte orders.
inline uint64_t load64(const uint8_t* p) {
  uint64_t v;
  std::memcpy(&v, p, 8);
  return v;
}
inline uint64_t round64(uint64_t acc, uint64_t v) { return rotl(acc + v * kP2, 31) * kP1; }
}  // namespace

// Consumes exactly 32 bytes, 8 for each lane; the lanes do not meet until digest.
void Hasher::block(const uint8_t* p) {
  for (int i = 0; i < 4; ++i) lanes_[i] = round64(lanes_[i], load64(p + 8 * i));
}

// How the input is cut into calls does not change the digest: a waiting tail is topped up first,
// then whole blocks go straight from the input. hashSection depends on this, since it feeds pieces
// but must match the one-call hash that write stored.
void Hasher::add(const void* data, size_t n) {
  const uint8_t* p = static_cast<const uint8_t*>(data);
  total_ += n;
  if (tailLen_ > 0) {
    const size_t take = std::min(n, sizeof tail_ - tailLen_);
    std::memcpy(tail_ + tailLen_, p, take);
    tailLen_ += take;
    p += take;
    n -= take;
    // Still short of a block, and the input is used up; going on would overwrite the tail from its
    // start.
    if (tailLen_ < sizeof tail_) return;
    block(tail_);
    tailLen_ = 0;
  }
  while (n >= 32) {
    block(p);
    p += 32;
    n -= 32;
  }
  // Fewer than 32 bytes are left and the tail is empty here, so the rest can start at its
  // beginning.
  std::memcpy(tail_, p, n);
  tailLen_ = n;
}

// Works on a copy of the state, so more data can be added afterwards. The lanes are merged first,
// then the total length, then the tail bytes one by one, and the closing shifts carry high bits
// into the low ones.
uint64_t Hasher::digest() const {
  uint64_t h = rotl(lanes_[0], 1) + rotl(lanes_[1], 7) + rotl(lanes_[2], 12) + rotl(lanes_[3], 18);
  for (int i = 0; i < 4; ++i) h = (h ^ round64(0, lanes_[i])) * kP1 + 0x85EBCA77C2B2AE63ull;
  h ^= total_;
  for (size_t i = 0; i < tailLen_; ++i) h = rotl(h ^ (tail_[i] * 0x27D4EB2F165667C5ull), 11) * kP1;
  h ^= h >> 33;
  h *= kP2;
  h ^= h >> 29;
  return h;
}

uint64_t hashBytes(const void* data, size_t n) {
  Hasher h;
  h.add(data, n);
  return h.digest();
}

// ---------------------------------------------------------------- file layout

namespace {

constexpr char kMagic[8] = {'W', 'R', 'N', 'D', 'S', 'H', 'T', '1'};
constexpr uint32_t kFormat = 1;
constexpr int kMaxSheets = 10;
// This and the name limit bound what readHead allocates or accepts on the word of a file.
constexpr uint32_t kMaxRecords = 100000;
constexpr uint32_t kMaxName = 256;

// Written and read as raw memory, so field order, widths and byte order are the file format. The
// index it measures holds the records followed by one section entry per sheet.
struct Header {
  char magic[8];
  uint32_t format;
  uint32_t sheetSize;
  uint64_t key;
  uint32_t sheetCount;
  uint32_t recordCount;
  uint64_t indexBytes;
  uint64_t indexHash;
  uint64_t headerHash;  // of everything above
};
// 56 is the plain sum of the fields, so there is no padding; the header hash covers the first 48
// bytes.
static_assert(sizeof(Header) == 56);

// The offset counts from the start of the file, not from the end of the index.
struct Section {
  uint64_t offset = 0, bytes = 0, hash = 0;
};

// Reads fields from a byte run without ever stepping past its end.
struct Reader {
  const uint8_t* p;
  size_t left;
  // Stays false after the first short read, so a caller can read several fields and test once.
  bool ok = true;
  template <class T>
  T get() {
    T v{};
    if (left < sizeof v) {
      ok = false;
      return v;
    }
    std::memcpy(&v, p, sizeof v);
    p += sizeof v;
    left -= sizeof v;
    return v;
  }
  std::string str(size_t n) {
    if (left < n) {
      ok = false;
      return {};
    }
    std::string s(reinterpret_cast<const char*>(p), n);
    p += n;
    left -= n;
    return s;
  }
};

// The width written is that of T, so callers cast to the exact type that readHead asks for.
template <class T>
void put(std::string& out, T v) {
  out.append(reinterpret_cast<const char*>(&v), sizeof v);
}

// Owns the handle and closes it on scope exit, so it must not be copied. A failed open leaves f
// null, which callers test.
struct File {
  FILE* f = nullptr;
  explicit File(const std::string& path, const char* mode) : f(std::fopen(path.c_str(), mode)) {}
  ~File() {
    if (f) std::fclose(f);
  }
  // Seeks on every call, so reads can come in any order; a short read counts as failure.
  bool readAt(uint64_t at, void* dst, size_t n) const {
    if (!f || fseeko(f, off_t(at), SEEK_SET) != 0) return false;
    return std::fread(dst, 1, n, f) == n;
  }
};

// Four bytes per pixel, so 64 × 64 takes 16384. Sides must be checked first, since a negative one
// would wrap to a huge number.
uint64_t placedBytes(const Placement& r) { return uint64_t(r.w) * uint64_t(r.h) * 4; }

// Header and index, checked; sections give each sheet's place in the file.
bool readHead(const File& file, uint64_t fileSize, uint64_t key, Index& out, std::vector<Section>& sections,
              std::string& why) {
  Header h;
  // The comma expression stores the reason in why and then returns false; the same form is used
  // throughout.
  if (fileSize < sizeof h || !file.readAt(0, &h, sizeof h)) return why = "too short for a header", false;
  if (std::memcmp(h.magic, kMagic, sizeof kMagic) != 0 || h.format != kFormat) return why = "not a sheet cache", false;
  // Checked before the counts and sizes below are used, so a damaged header cannot steer an
  // allocation.
  if (hashBytes(&h, offsetof(Header, headerHash)) != h.headerHash) return why = "header damaged", false;
  if (h.key != key) return why = "made from other inputs", false;
  if (h.sheetCount < 1 || h.sheetCount > uint32_t(kMaxSheets) || h.recordCount > kMaxRecords || h.sheetSize < 1 ||
      h.sheetSize > 16384)
    return why = "implausible counts", false;
  // The subtraction cannot wrap, because the file was found to hold at least a header. It also
  // caps the index buffer at the file's size.
  if (h.indexBytes > fileSize - sizeof h) return why = "index cut short", false;
  std::vector<uint8_t> idx(size_t(h.indexBytes));
  if (!file.readAt(sizeof h, idx.data(), idx.size())) return why = "index unreadable", false;
  if (hashBytes(idx.data(), idx.size()) != h.indexHash) return why = "index damaged", false;

  Reader r{idx.data(), idx.size()};
  out = Index{};
  out.key = h.key;
  out.sheetSize = int(h.sheetSize);
  out.sheetCount = int(h.sheetCount);
  out.records.resize(h.recordCount);
  // Adds up the pixel bytes each sheet's placements call for, to compare with the section table.
  std::vector<uint64_t> expected(h.sheetCount, 0);
  const int64_t side = h.sheetSize;
  // The fields must be read in the order and widths in which write puts them.
  for (Placement& p : out.records) {
    const uint32_t n = r.get<uint32_t>();
    if (!r.ok || n > kMaxName) return why = "bad record name", false;
    p.name = r.str(n);
    p.sheet = r.get<int32_t>();
    p.placed = r.get<uint32_t>() != 0;
    p.x = r.get<int32_t>();
    p.y = r.get<int32_t>();
    p.w = r.get<int32_t>();
    p.h = r.get<int32_t>();
    if (!r.ok) return why = "index cut short", false;
    if (p.placed) {
      // The sums are made in 64 bits, so a large x plus a large w cannot overflow and slip under
      // the side.
      if (p.sheet < 0 || p.sheet >= int(h.sheetCount) || p.x < 0 || p.y < 0 || p.w < 1 || p.h < 1 ||
          int64_t(p.x) + p.w > side || int64_t(p.y) + p.h > side)
        return why = "a placement outside its sheet", false;
      expected[size_t(p.sheet)] += placedBytes(p);
    }
  }
  sections.resize(h.sheetCount);
  // Sections must follow the index and each other without gaps. A sheet with no placed pictures
  // has 0 bytes and shares its offset with the next section.
  uint64_t end = sizeof h + h.indexBytes;
  for (uint32_t s = 0; s < h.sheetCount; ++s) {
    Section& sec = sections[s];
    sec.offset = r.get<uint64_t>();
    sec.bytes = r.get<uint64_t>();
    sec.hash = r.get<uint64_t>();
    if (!r.ok) return why = "index cut short", false;
    if (sec.bytes != expected[s] || sec.offset != end) return why = "sheet sections do not add up", false;
    end += sec.bytes;
  }
  if (r.left != 0) return why = "index has trailing bytes", false;
  if (end != fileSize) return why = fileSize < end ? "truncated" : "trailing bytes", false;
  return true;
}

// The hash of n bytes of the file from `at`, read a piece at a time.
bool hashSection(const File& file, uint64_t at, uint64_t n, uint64_t& out) {
  // At most 256 KiB is held at once. With n = 0 the loop is skipped and the digest of empty input
  // results, which is also what write stores for an empty section.
  std::vector<uint8_t> buf(size_t(std::min<uint64_t>(n, 256 * 1024)));
  Hasher h;
  for (uint64_t done = 0; done < n;) {
    const size_t take = size_t(std::min<uint64_t>(n - done, buf.size()));
    if (!file.readAt(at + done, buf.data(), take)) return false;
    h.add(buf.data(), take);
    done += take;
  }
  out = h.digest();
  return true;
}

// An error gives 0, which readHead then reports as too short for a header.
uint64_t sizeOf(const std::string& path) {
  std::error_code ec;
  const auto n = std::filesystem::file_size(path, ec);
  return ec ? 0 : uint64_t(n);
}

}  // namespace

// A relative XDG_CACHE_HOME is ignored in favour of HOME. With neither usable the result is empty,
// which write refuses as no cache folder.
std::string defaultCacheDir() {
  if (const char* x = std::getenv("XDG_CACHE_HOME"); x && x[0] == '/') return std::string(x) + "/wrendal";
  if (const char* home = std::getenv("HOME"); home && home[0]) return std::string(home) + "/.cache/wrendal";
  return {};
}

// The key is padded to 16 hex digits: kind "sheets" and key 42 give sheets-000000000000002a.bin.
std::string entryPath(const std::string& dir, uint64_t key, const std::string& kind) {
  char name[40];
  std::snprintf(name, sizeof name, "-%016llx.bin", static_cast<unsigned long long>(key));
  return dir + "/" + kind + name;
}

// Path and contents both count. A file that cannot be opened adds empty contents instead of
// raising an error.
void addFile(Hasher& h, const std::string& path) {
  h.add(path);
  std::ifstream in(path, std::ios::binary);
  std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  h.add(bytes);
}

void addProgramIdentity(Hasher& h) {
  // a rebuilt program may draw differently: its size and time stand for its code
  struct stat st {};
  // On Linux this path leads to the running executable; if it cannot be read, just the library
  // versions below are added.
  if (::stat("/proc/self/exe", &st) == 0) {
    h.addU64(uint64_t(st.st_size));
    h.addU64(uint64_t(st.st_mtim.tv_sec));
    h.addU64(uint64_t(st.st_mtim.tv_nsec));
  }
  h.add(host::drawingLibrariesVersion());
}

// out may already be partly or wholly filled when this returns false, so use it only on true.
bool readIndex(const std::string& path, uint64_t key, Index& out, std::string& why) {
  File file(path, "rb");
  if (!file.f) return why = "no entry", false;
  const uint64_t size = sizeOf(path);
  std::vector<Section> sections;
  if (!readHead(file, size, key, out, sections, why)) return false;
  // every sheet is checked now, so a damaged one is rebuilt at once instead of failing later
  for (const Section& sec : sections) {
    uint64_t hash = 0;
    if (!hashSection(file, sec.offset, sec.bytes, hash)) return why = "sheet unreadable", false;
    if (hash != sec.hash) return why = "sheet damaged", false;
  }
  return true;
}

namespace {

// streamSheet, telling the sheet's side before the first band goes out.
bool streamSheetSized(const std::string& path, uint64_t key, int sheet, int bandRows, int& side, const RowSink& sink,
                      std::string& why) {
  // Opens and checks the entry afresh, relying on nothing from an earlier readIndex.
  File file(path, "rb");
  if (!file.f) return why = "no entry", false;
  Index idx;
  std::vector<Section> sections;
  if (!readHead(file, sizeOf(path), key, idx, sections, why)) return false;
  if (sheet < 0 || sheet >= idx.sheetCount) return why = "no such sheet", false;
  const Section& sec = sections[size_t(sheet)];
  // The whole section is hashed before the first band goes out, so a sink gets no pixels from a
  // section that fails its hash. The price is reading the section twice.
  uint64_t hash = 0;
  if (!hashSection(file, sec.offset, sec.bytes, hash)) return why = "sheet unreadable", false;
  if (hash != sec.hash) return why = "sheet damaged", false;

  // where each of this sheet's pictures starts in its section (they follow in registration order)
  struct Piece {
    const Placement* p;
    uint64_t at;
  };
  std::vector<Piece> pieces;
  uint64_t at = sec.offset;
  for (const Placement& p : idx.records) {
    if (!p.placed || p.sheet != sheet) continue;
    pieces.push_back({&p, at});
    // Positions are not stored per picture but follow from the record order: after a 10 × 10
    // picture the next one starts 400 bytes on.
    at += placedBytes(p);
  }
  // Must be set before the first sink call, because readSheet sizes its buffer from it there.
  side = idx.sheetSize;
  // A request of 0 rows becomes 1, and one above the side becomes the whole sheet.
  bandRows = std::clamp(bandRows, 1, side);
  std::vector<uint32_t> band(size_t(bandRows) * size_t(side));
  std::vector<uint32_t> rows;
  for (int y0 = 0; y0 < side; y0 += bandRows) {
    // The last band may be shorter: with side 2048 and 300 rows, six full bands cover 1800 and the
    // seventh has 248.
    const int n = std::min(bandRows, side - y0);
    // The buffer is reused, so it is cleared to keep the previous band's pixels out of the gaps.
    std::fill_n(band.begin(), size_t(n) * size_t(side), 0u);
    for (const Piece& piece : pieces) {
      const Placement& p = *piece.p;
      // The rows that picture and band share. With bands of 256, a picture at y = 250 and 20 high
      // gives rows 250 to 255 to the first band and 256 to 269 to the second.
      const int from = std::max(y0, p.y), to = std::min(y0 + n, p.y + p.h);
      if (from >= to) continue;
      const size_t w = size_t(p.w);
      rows.resize(size_t(to - from) * w);
      // Skips the picture's rows above this band; its rows are stored back to back, w pixels each.
      if (!file.readAt(piece.at + uint64_t(from - p.y) * w * 4, rows.data(), rows.size() * 4))
        return why = "sheet unreadable", false;
      for (int y = from; y < to; ++y)
        std::copy_n(&rows[size_t(y - from) * w], w, &band[size_t(y - y0) * size_t(side) + size_t(p.x)]);
    }
    // A sink returning false ends the read as a failure; bands already handed over are not taken
    // back.
    if (!sink(y0, n, band.data())) return why = "reading stopped", false;
  }
  return true;
}

}  // namespace

// Bands arrive from top to bottom. The pixel pointer is good only during the sink call, as the
// next band reuses the buffer.
bool streamSheet(const std::string& path, uint64_t key, int sheet, int bandRows, const RowSink& sink,
                 std::string& why) {
  int side = 0;
  return streamSheetSized(path, key, sheet, bandRows, side, sink, why);
}

// Collects the bands in a local buffer, so out stays untouched on failure.
bool readSheet(const std::string& path, uint64_t key, int sheet, std::vector<uint32_t>& out, std::string& why) {
  int side = 0;
  std::vector<uint32_t> px;
  const bool ok = streamSheetSized(path, key, sheet, 256, side, [&](int y0, int rows, const uint32_t* band) {
    // The side becomes known during the call, so the buffer is made when the first band arrives.
    if (px.empty()) px.resize(size_t(side) * size_t(side));
    std::copy_n(band, size_t(rows) * size_t(side), &px[size_t(y0) * size_t(side)]);
    return true;
  }, why);
  if (ok) out = std::move(px);
  return ok;
}

// Builds sections and index in memory, writes them to a temporary file, renames that to the
// entry's name and then clears out old entries. Sheets must be full squares of the index's side,
// one for each sheet counted.
bool write(const std::string& dir, const Index& index, const std::vector<const std::vector<uint32_t>*>& sheets,
           std::string& why) {
  namespace fs = std::filesystem;
  if (dir.empty()) return why = "no cache folder", false;
  if (sheets.size() != size_t(index.sheetCount) || index.sheetCount < 1 || index.sheetCount > kMaxSheets)
    return why = "bad sheet count", false;
  const size_t side = size_t(index.sheetSize);
  for (const auto* s : sheets)
    if (!s || s->size() != side * side) return why = "bad sheet size", false;
  std::error_code ec;
  fs::create_directories(dir, ec);

  // sections first: the index carries their hashes
  std::vector<std::string> body(sheets.size());
  // Pictures are appended in record order, row by row; streamSheetSized works out their positions
  // from that same order.
  for (const Placement& p : index.records) {
    if (!p.placed) continue;
    if (p.sheet < 0 || p.sheet >= index.sheetCount || p.x < 0 || p.y < 0 || p.w < 1 || p.h < 1 ||
        size_t(p.x) + size_t(p.w) > side || size_t(p.y) + size_t(p.h) > side)
      return why = "a placement outside its sheet", false;
    std::string& b = body[size_t(p.sheet)];
    const std::vector<uint32_t>& px = *sheets[size_t(p.sheet)];
    for (int y = 0; y < p.h; ++y)
      b.append(reinterpret_cast<const char*>(&px[(size_t(p.y) + size_t(y)) * side + size_t(p.x)]), size_t(p.w) * 4);
  }
  std::string idx;
  for (const Placement& p : index.records) {
    // Cut to the limit, since readHead rejects an entry with a longer name.
    const std::string name = p.name.substr(0, kMaxName);
    put(idx, uint32_t(name.size()));
    idx += name;
    put(idx, int32_t(p.sheet));
    put(idx, uint32_t(p.placed ? 1 : 0));
    put(idx, int32_t(p.x));
    put(idx, int32_t(p.y));
    put(idx, int32_t(p.w));
    put(idx, int32_t(p.h));
  }
  // The first section starts after the header, the records and the section table itself, at 24
  // bytes per sheet. Two sheets with 100 bytes of records give 56 + 100 + 48 = 204.
  uint64_t offset = sizeof(Header) + idx.size() + body.size() * 3 * sizeof(uint64_t);
  for (const std::string& b : body) {
    put(idx, offset);
    put(idx, uint64_t(b.size()));
    put(idx, hashBytes(b.data(), b.size()));
    offset += b.size();
  }
  Header h{};
  std::memcpy(h.magic, kMagic, sizeof kMagic);
  h.format = kFormat;
  h.sheetSize = uint32_t(side);
  h.key = index.key;
  h.sheetCount = uint32_t(index.sheetCount);
  h.recordCount = uint32_t(index.records.size());
  h.indexBytes = idx.size();
  h.indexHash = hashBytes(idx.data(), idx.size());
  // Comes last, because it covers every field set above.
  h.headerHash = hashBytes(&h, offsetof(Header, headerHash));

  const std::string final = entryPath(dir, index.key, index.kind);
  const std::string kindPrefix = index.kind + "-";
  std::random_device rd;
  char suffix[48];
  // Process id and random number keep simultaneous writers off each other's temporary file. It
  // lies in the same folder as the entry, so the rename stays within one file system.
  std::snprintf(suffix, sizeof suffix, ".%ld.%08x.tmp", long(getpid()), unsigned(rd()));
  const std::string tmp = final + suffix;
  bool ok;
  {
    // The inner scope closes the file before it is renamed or removed.
    File out(tmp, "wb");
    if (!out.f) return why = "cannot create " + tmp, false;
    ok = std::fwrite(&h, sizeof h, 1, out.f) == 1 && std::fwrite(idx.data(), 1, idx.size(), out.f) == idx.size();
    for (const std::string& b : body) ok = ok && std::fwrite(b.data(), 1, b.size(), out.f) == b.size();
    // The flush stands first so that it runs even after a failed write; it brings out errors that
    // buffering had held back.
    ok = std::fflush(out.f) == 0 && ok;
  }
  if (!ok) {
    fs::remove(tmp, ec);
    return why = "write failed (disk full?)", false;
  }
  // The rename replaces an existing entry in one step, so a reader opening that name finds the old
  // file or the complete new one, not a half-written one.
  fs::rename(tmp, final, ec);
  if (ec) {
    fs::remove(tmp, ec);
    return why = "rename failed: " + ec.message(), false;
  }
  // Entries of other inputs are dead weight; a writer's leftover temporary file too, once it is old
  // enough that no writer can still be busy with it.
  const auto now = fs::file_time_type::clock::now();
  for (const auto& e : fs::directory_iterator(dir, ec)) {
    const std::string n = e.path().filename().string();
    // Spares the entry just written and other kinds; the dash in the prefix keeps kind "a" from
    // matching files of kind "ab".
    if (e.path().string() == final || n.rfind(kindPrefix, 0) != 0) continue;
    const bool temp = n.size() > 4 && n.compare(n.size() - 4, 4, ".tmp") == 0;
    std::error_code ec2;
    // The age limit protects temporary files alone; finished entries with another key go at once,
    // whatever their age.
    if (temp && now - fs::last_write_time(e.path(), ec2) < std::chrono::minutes(10)) continue;
    fs::remove(e.path(), ec2);
  }
  return true;
}

}  // namespace wrendal::texcache

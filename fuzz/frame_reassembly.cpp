// Frame reassembly must give the same frames however the stream is cut into arrivals, with the
// header width changing between frames, and must stop cleanly at an oversized announcement.
// Input: byte 0 picks the arrival sizes, the rest is the stream.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <vector>

#include "proto/frame.h"

namespace {

// The receiver's rule for this run: a frame's first byte picks the next header width, as the
// setup message does in the game.
int nextWidth(const std::vector<uint8_t>& frame) { return frame[0] % 4 + 1; }

struct Run {
  std::vector<std::vector<uint8_t>> frames;
  bool oversize = false;
};

Run feed(const uint8_t* data, size_t n, size_t chunkSeed, size_t maxLength) {
  Run r;
  proto::FrameAssembler a;
  int hbc = 4;
  size_t p = 0, step = 0;
  while (p < n && !r.oversize) {
    size_t len = chunkSeed == 0 ? n - p : 1 + (chunkSeed * 7 + step * 13) % (chunkSeed + 1);
    if (len > n - p) len = n - p;
    a.append(data + p, len);
    p += len;
    ++step;
    auto res = a.drain([&] { return hbc; },
                       [&](std::vector<uint8_t>&& f) {
                         if (f.empty()) std::abort();  // empty frames are never delivered
                         hbc = nextWidth(f);
                         r.frames.push_back(std::move(f));
                       },
                       maxLength);
    r.oversize = res == proto::FrameAssembler::Result::Oversize;
    if (a.pending().size() > n) std::abort();
  }
  return r;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 1) return 0;
  size_t chunkSeed = data[0];
  const uint8_t* stream = data + 1;
  size_t n = size - 1;
  // A small bound, so that the fuzzer meets it often.
  const size_t maxLength = 300;
  Run whole = feed(stream, n, 0, maxLength);
  Run cut = feed(stream, n, chunkSeed, maxLength);
  if (whole.frames != cut.frames || whole.oversize != cut.oversize) std::abort();
  // Every delivered frame encodes back to bytes of the stream, in order.
  size_t p = 0;
  int hbc = 4;
  for (const auto& f : whole.frames) {
    std::vector<uint8_t> enc = proto::encodeFrame(f, hbc);
    // Skip the empty frames (bare zero headers) that the stream may hold in between.
    for (;;) {
      if (p + size_t(hbc) > n) std::abort();
      bool zero = true;
      for (int i = 0; i < hbc; ++i) zero = zero && stream[p + i] == 0;
      if (!zero) break;
      p += size_t(hbc);
    }
    if (p + enc.size() > n) std::abort();
    for (size_t i = 0; i < enc.size(); ++i)
      if (stream[p + i] != enc[i]) std::abort();
    p += enc.size();
    hbc = nextWidth(f);
  }
  return 0;
}

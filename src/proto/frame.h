#pragma once
// Length-prefixed frames: a header of `hbc` bytes (4, 3, 2 or 1) holding the payload length,
// unsigned and big-endian, then the payload. Used the same way in both directions.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "proto/constants.h"
#include "proto/wire.h"

namespace proto {

// Header widths outside 1..4 are read as the nearest legal width.
inline int clampHeaderBytes(int hbc) { return hbc < 1 ? 1 : hbc > 4 ? 4 : hbc; }

// Header and payload in one buffer. The length is written in `hbc` bytes, whatever it is; callers
// check kMaxSendPayload (and, for narrow headers, 256^hbc) before calling.
std::vector<uint8_t> encodeFrame(const uint8_t* payload, size_t n, int hbc);
inline std::vector<uint8_t> encodeFrame(const std::vector<uint8_t>& payload, int hbc) {
  return encodeFrame(payload.data(), payload.size(), hbc);
}

// Reassembles frames from a byte stream that arrives in pieces of any size.
class FrameAssembler {
 public:
  enum class Result { Ok, Oversize };

  // Appends one arrival's bytes.
  void append(const uint8_t* data, size_t n) { pba_.insert(pba_.end(), data, data + n); }

  // Hands every complete frame to deliver(std::vector<uint8_t>&&), in order. width() is asked
  // before every header, so a delivery that changes the width applies to the very next header.
  // Zero-length frames are consumed silently. Stops with Oversize (leaving the buffer as it is from
  // that header on) when a header announces more than maxLength bytes.
  template <class Width, class Deliver>
  Result drain(Width&& width, Deliver&& deliver, size_t maxLength = kMaxFrameLength) {
    size_t p = 0;
    Result result = Result::Ok;
    for (;;) {
      size_t n = pba_.size();
      int hbc = clampHeaderBytes(width());
      if (p + hbc > n) break;
      size_t len = readUBE(pba_.data() + p, hbc);
      if (len > maxLength) {
        result = Result::Oversize;
        oversizeLength_ = len;
        break;
      }
      if (p + hbc + len > n) break;
      p += hbc;
      if (len > 0) {
        std::vector<uint8_t> frame(pba_.begin() + p, pba_.begin() + p + len);
        p += len;
        deliver(std::move(frame));
      }
    }
    if (p > 0) pba_.erase(pba_.begin(), pba_.begin() + p);
    return result;
  }

  const std::vector<uint8_t>& pending() const { return pba_; }
  // The length the last refused header announced.
  size_t oversizeLength() const { return oversizeLength_; }

 private:
  std::vector<uint8_t> pba_;
  size_t oversizeLength_ = 0;
};

}  // namespace proto

#pragma once
// A small loopback client of the game server for tests: real TCP, the frame codec and the
// challenge answer of src/proto, and the message header as the game client reads it.
#include <asio.hpp>
#include <chrono>
#include <deque>
#include <optional>
#include <string>
#include <vector>

#include "proto/challenge.h"
#include "proto/frame.h"
#include "proto/wire.h"

namespace server::testing {

using Bytes = std::vector<uint8_t>;

class TestClient {
 public:
  // Connects to 127.0.0.1:port, from the loopback address `from` when one is given (all of
  // 127.0.0.0/8 is local). False if it cannot.
  bool connect(int port, const std::string& from = "", int receiveBuffer = 0) {
    std::error_code ec;
    if (!from.empty() || receiveBuffer > 0) {
      socket_.open(asio::ip::tcp::v4(), ec);
      if (receiveBuffer > 0) socket_.set_option(asio::socket_base::receive_buffer_size(receiveBuffer), ec);
      if (!from.empty()) socket_.bind({asio::ip::make_address(from), 0}, ec);
      if (ec) return false;
    }
    socket_.connect({asio::ip::make_address("127.0.0.1"), uint16_t(port)}, ec);
    return !ec;
  }

  void sendFrame(const Bytes& payload) {
    Bytes f = proto::encodeFrame(payload, hbc);
    std::error_code ec;
    asio::write(socket_, asio::buffer(f), ec);
  }
  void sendRawBytes(const Bytes& bytes) {
    std::error_code ec;
    asio::write(socket_, asio::buffer(bytes), ec);
  }

  // The next whole frame, or nothing once timeoutMs passed or the server closed the connection.
  std::optional<Bytes> next(int timeoutMs = 5000) {
    auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
    while (frames_.empty() && !closed_) {
      auto left = until - std::chrono::steady_clock::now();
      if (left <= std::chrono::steady_clock::duration::zero()) break;
      bool done = false;
      socket_.async_read_some(asio::buffer(buf_), [&](std::error_code ec, size_t n) {
        done = true;
        if (ec) {
          if (ec != asio::error::operation_aborted) closed_ = true;
          return;
        }
        assembler_.append(buf_.data(), n);
        assembler_.drain([this] { return hbc; },
                         [this](Bytes&& f) {
                           // the client reads frames after "a" of version 7 and up with 2-byte headers
                           if (f.size() >= 26 && f[2] == 'a' && f[25] >= 7) hbc = 2;
                           frames_.push_back(std::move(f));
                         },
                         size_t(1) << 24);
      });
      io_.restart();
      io_.run_for(std::chrono::duration_cast<std::chrono::milliseconds>(left));
      if (!done) {
        socket_.cancel();
        io_.restart();
        io_.run();
      }
    }
    if (frames_.empty()) return std::nullopt;
    Bytes f = std::move(frames_.front());
    frames_.pop_front();
    return f;
  }

  // The next message of the given type letter, skipping others (kept in skipped()).
  std::optional<Bytes> nextOf(char type, int timeoutMs = 5000) {
    auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
    for (;;) {
      int left = int(std::chrono::duration_cast<std::chrono::milliseconds>(until - std::chrono::steady_clock::now()).count());
      if (left <= 0) return std::nullopt;
      auto f = next(left);
      if (!f) return std::nullopt;
      if (f->size() >= 3 && (*f)[2] == uint8_t(type)) return f;
      skipped_.push_back(std::move(*f));
    }
  }

  // True once the server has closed the connection (reading everything it sent before).
  bool closedWithin(int timeoutMs) {
    auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
    while (!closed_) {
      int left = int(std::chrono::duration_cast<std::chrono::milliseconds>(until - std::chrono::steady_clock::now()).count());
      if (left <= 0) return false;
      next(left);
      frames_.clear();
    }
    return true;
  }

  // "c", the challenge, its answer and the login packet; returns the challenge frame.
  std::optional<Bytes> handshake(const std::string& nick, int skin, bool rightAnswer = true) {
    sendFrame({'c'});
    auto ch = next();
    if (!ch || ch->size() < 4) return std::nullopt;
    std::string answer = proto::challengeAnswer(ch->data(), ch->size(), 0xA5);
    if (!rightAnswer) answer[3] = answer[3] == 'A' ? 'B' : 'A';
    sendFrame(Bytes(answer.begin(), answer.end()));
    Bytes login{'s', 8, uint8_t(skin)};
    login.insert(login.end(), nick.begin(), nick.end());
    sendFrame(login);
    return ch;
  }

  std::vector<Bytes>& skipped() { return skipped_; }
  int hbc = 4;

 private:
  asio::io_context io_;
  asio::ip::tcp::socket socket_{io_};
  std::array<uint8_t, 65536> buf_{};
  proto::FrameAssembler assembler_;
  std::deque<Bytes> frames_;
  std::vector<Bytes> skipped_;
  bool closed_ = false;
};

}  // namespace server::testing

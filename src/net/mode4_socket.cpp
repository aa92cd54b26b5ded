/*
 * Carries length-prefixed frames over a TCP socket and turns its events into the user's callbacks.
 * Outgoing payloads are checked against the header width, framed and written; incoming bytes
 * collect in the assembler, which hands each complete frame to receive. A failed write or an
 * oversize header ends in close, and every way of closing passes through closeHandling, which
 * detaches the listener and raises onClose.
 */
#include "net/mode4_socket.h"

#include "base/log.h"

namespace wrendal {

namespace {

// Keeps a socket alive until the end of the current call, in case a callback drops its owner.
std::shared_ptr<Mode4Socket> keep(Mode4Socket* s) { return s->weak_from_this().lock(); }

}  // namespace

Mode4Socket::Mode4Socket(host::TcpService* service) {
  // Placeholders, because calling an empty std::function would throw.
  onConnect = [](Mode4Socket&) { base::logf("need to override onConnect() function in a Mode4Socket"); };
  onClose = [](Mode4Socket&) { base::logf("need to override onClose() function in a Mode4Socket"); };
  onError = [](Mode4Socket&, const std::string&) { base::logf("need to override onError() function in a Mode4Socket"); };
  receive = [](Mode4Socket&, const std::vector<uint8_t>&) {};
  if (service) x = service->createSocket();
  if (!x) {
    base::logf("what the...");
    return;
  }
  x->setListener(this);
  hal = true;
}

Mode4Socket::~Mode4Socket() {
  if (x) x->setListener(nullptr);
}

void Mode4Socket::connect(const std::string& host, int port) {
  connecting = true;
  if (x) x->connect(host, port);
}

void Mode4Socket::send(const std::string& text) {
  sendBytes(reinterpret_cast<const uint8_t*>(text.data()), text.size());
}

void Mode4Socket::sendBytes(const uint8_t* payload, size_t n) {
  if (n >= proto::kMaxSendPayload) {
    base::logf("tried sending invalid packet; length is too long;  %zu", n);
    return;
  }
  int width = proto::clampHeaderBytes(hbc);
  // With a 2-byte header the limit is 65536, so 65535 bytes still fit. Width 4 skips the test,
  // since shifting a 32-bit size_t by 32 is undefined.
  if (width < 4 && n >= (size_t(1) << (8 * width))) {
    // The peer would read a wrong length and lose its place in the stream.
    base::logf("tried sending invalid packet; length does not fit a %d-byte header;  %zu", width, n);
    return;
  }
  if (!x) return;
  std::vector<uint8_t> frame = proto::encodeFrame(payload, n, width);
  // A failed write closes at once, so onClose can run before this call returns.
  if (!x->write(frame.data(), frame.size())) close();
}

void Mode4Socket::close() {
  auto hold = keep(this);
  connecting = false;
  did_connect = false;
  // Detach before closing x, so that its close cannot come back through onTcpClose and raise
  // onClose again.
  closeHandling();
  if (x) x->close();
}

void Mode4Socket::closeHandling() {
  connecting = false;
  did_connect = false;
  // hal is set only once x exists, so x needs no null check here.
  if (hal) {
    hal = false;
    x->setListener(nullptr);
  }
  onClose(*this);
}

void Mode4Socket::onTcpConnect() {
  auto hold = keep(this);
  connecting = false;
  did_connect = true;
  onConnect(*this);
}

void Mode4Socket::onTcpData() {
  auto hold = keep(this);
  std::vector<uint8_t> got = x->readAvailable();
  if (got.empty()) return;
  assembler_.append(got.data(), got.size());
  // hbc is read through a callback, so a receive handler can change the width for the next header.
  auto result = assembler_.drain([this] { return hbc; },
                                 [this](std::vector<uint8_t>&& frame) { receive(*this, frame); });
  // If receive already closed the socket, hal is false and onClose is not raised a second time.
  if (result == proto::FrameAssembler::Result::Oversize && hal) {
    base::logf("received a frame header announcing %zu bytes (more than %zu); closing the connection",
               assembler_.oversizeLength(), proto::kMaxFrameLength);
    close();
  }
}

void Mode4Socket::onTcpClose() {
  auto hold = keep(this);
  closeHandling();
}

void Mode4Socket::onTcpError(const std::string& what) {
  auto hold = keep(this);
  connecting = false;
  did_connect = false;
  // The user hears onError first, then onClose, with both flags already cleared.
  onError(*this, what);
  if (x) x->close();
  closeHandling();
}

}  // namespace wrendal

// The WebSocket layer without a socket: a browser's handshake and frames, byte for byte, and what
// comes out as stream bytes and as the protocol's answers.
#include "server/ws_link.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace server {
namespace {

using Bytes = std::vector<uint8_t>;

std::string handshake(const std::string& originLine) {
  return "GET / HTTP/1.1\r\nHost: 127.0.0.1:8500\r\nUpgrade: websocket\r\nConnection: Upgrade\r\n"
         "Sec-WebSocket-Key: dGhlIHNhbXBsZSBub25jZQ==\r\nSec-WebSocket-Version: 13\r\n" +
         originLine + "\r\n";
}

// A client's frame: masked, as every frame from a browser is.
Bytes clientFrame(uint8_t opcode, const Bytes& payload, bool fin = true) {
  Bytes f{uint8_t((fin ? 0x80 : 0) | opcode)};
  const size_t n = payload.size();
  if (n < 126) {
    f.push_back(uint8_t(0x80 | n));
  } else if (n < 65536) {
    f.push_back(0x80 | 126);
    f.push_back(uint8_t(n >> 8));
    f.push_back(uint8_t(n));
  } else {
    f.push_back(0x80 | 127);
    for (int i = 7; i >= 0; --i) f.push_back(uint8_t(uint64_t(n) >> (8 * i)));
  }
  const uint8_t mask[4] = {0x12, 0x34, 0x56, 0x78};
  f.insert(f.end(), mask, mask + 4);
  for (size_t i = 0; i < n; ++i) f.push_back(payload[i] ^ mask[i % 4]);
  return f;
}

struct Fixture {
  std::shared_ptr<OriginList> origins;
  WsEndpoint endpoint;
  WsLink link;
  Bytes stream, wire;
  explicit Fixture(WsLimits limits = {})
      : origins(makeOrigins()), endpoint(origins, limits), link(endpoint) {}
  static std::shared_ptr<OriginList> makeOrigins() {
    auto o = std::make_shared<OriginList>();
    o->add("http://127.0.0.1:8480");
    return o;
  }
  bool feed(const std::string& s) { return feed(Bytes(s.begin(), s.end())); }
  bool feed(const Bytes& b) { return link.feed(b.data(), b.size(), stream, wire); }
  std::string wireText() const { return std::string(wire.begin(), wire.end()); }
};

TEST(WsLink, CarriesTheStreamBothWaysInBinaryMessages) {
  Fixture f;
  // the handshake may come in pieces, as a slow network hands it over
  const std::string hs = handshake("Origin: http://127.0.0.1:8480\r\n");
  EXPECT_TRUE(f.feed(hs.substr(0, 20)));
  EXPECT_FALSE(f.link.open());
  EXPECT_TRUE(f.feed(hs.substr(20)));
  ASSERT_TRUE(f.link.open());
  EXPECT_NE(f.wireText().find("101 Switching Protocols"), std::string::npos);
  EXPECT_NE(f.wireText().find("Sec-WebSocket-Accept: s3pPLMBiTxaQ9kYGzzhZRbK+xOo="), std::string::npos);

  // two messages in one read, the second split over two frames: their bytes in order
  f.wire.clear();
  Bytes in = clientFrame(2, {0, 0, 0, 1, 'c'});
  Bytes first = clientFrame(2, {0, 0}, false), rest = clientFrame(0, {0, 1, 'p'});
  in.insert(in.end(), first.begin(), first.end());
  in.insert(in.end(), rest.begin(), rest.end());
  EXPECT_TRUE(f.feed(in));
  EXPECT_EQ(f.stream, (Bytes{0, 0, 0, 1, 'c', 0, 0, 0, 1, 'p'}));
  EXPECT_TRUE(f.wire.empty());

  // out: one unmasked binary frame
  const Bytes out{0, 3, 'a', 'b', 'c'};
  f.link.send(out.data(), out.size(), f.wire);
  EXPECT_EQ(f.wire, (Bytes{0x82, 5, 0, 3, 'a', 'b', 'c'}));

  // a ping is answered by the library and counted for the session's flood allowance
  f.wire.clear();
  EXPECT_TRUE(f.feed(clientFrame(9, {'h', 'i'})));
  EXPECT_EQ(f.wire, (Bytes{0x8A, 2, 'h', 'i'}));
  EXPECT_EQ(f.link.takePings(), 1);
  EXPECT_EQ(f.link.takePings(), 0);

  // the peer's close ends the link
  EXPECT_FALSE(f.feed(clientFrame(8, {0x03, 0xE8})));
  EXPECT_EQ(f.link.problem(), WsLink::Problem::Left);
}

TEST(WsLink, OriginDecidesWhoMayOpen) {
  struct Case {
    const char* originLine;
    bool opens;
  } cases[] = {
      {"Origin: http://127.0.0.1:8480\r\n", true},
      {"", true},  // no Origin: not a browser
      {"Origin: http://evil.example\r\n", false},
      {"Origin: http://127.0.0.1:8481\r\n", false},
      {"Origin: null\r\n", false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.originLine);
    Fixture f;
    EXPECT_EQ(f.feed(handshake(c.originLine)), c.opens);
    EXPECT_EQ(f.link.open(), c.opens);
    if (!c.opens) {
      EXPECT_EQ(f.link.problem(), WsLink::Problem::ForeignOrigin);
      EXPECT_EQ(f.wireText().rfind("HTTP/1.1 403", 0), 0u) << f.wireText();
    }
  }
}

TEST(WsLink, WhatItRefusesEndsTheLinkWithAReason) {
  auto opened = [](WsLimits limits = {}) {
    auto f = std::make_unique<Fixture>(limits);
    EXPECT_TRUE(f->feed(handshake("")));
    f->wire.clear();
    return f;
  };
  {
    Fixture f;  // plain HTTP, and then junk
    EXPECT_FALSE(f.feed(std::string("GET / HTTP/1.1\r\nHost: x\r\n\r\n")));
    EXPECT_EQ(f.link.problem(), WsLink::Problem::BadHandshake);
    EXPECT_EQ(f.wireText().rfind("HTTP/1.1 4", 0), 0u) << f.wireText();
    EXPECT_FALSE(f.feed(std::string("more")));
  }
  {
    Fixture f;
    EXPECT_FALSE(f.feed(std::string("GET\x01\x02 nonsense\r\n\r\n")));
    EXPECT_EQ(f.link.problem(), WsLink::Problem::BadHandshake);
  }
  {
    auto f = opened();
    EXPECT_FALSE(f->feed(clientFrame(1, {'h', 'i'})));
    EXPECT_EQ(f->link.problem(), WsLink::Problem::TextMessage);
    EXPECT_EQ(f->wire[0], 0x88);  // a close frame goes out
    EXPECT_TRUE(f->stream.empty());
  }
  {
    auto f = opened();  // the header alone announces too much
    Bytes big = clientFrame(2, Bytes(5000, 1));
    EXPECT_FALSE(f->feed(Bytes(big.begin(), big.begin() + 20)));
    EXPECT_EQ(f->link.problem(), WsLink::Problem::TooBig);
  }
  {
    auto f = opened();  // unmasked frames are not a client's
    EXPECT_FALSE(f->feed(Bytes{0x82, 1, 'x'}));
    EXPECT_EQ(f->link.problem(), WsLink::Problem::ProtocolError);
  }
  {
    WsLimits small;
    small.maxUnfinishedBytes = 1000;
    auto f = opened(small);  // empty fragments that never finish a message
    Bytes start = clientFrame(2, {}, false), more = clientFrame(0, {}, false);
    EXPECT_TRUE(f->feed(start));
    bool live = true;
    for (int i = 0; i < 1000 && live; ++i) live = f->feed(more);
    EXPECT_FALSE(live);
    EXPECT_EQ(f->link.problem(), WsLink::Problem::Unfinished);
    EXPECT_TRUE(f->stream.empty());
  }
}

}  // namespace
}  // namespace server

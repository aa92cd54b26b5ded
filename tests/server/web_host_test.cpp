/*
 * Starts the web host and the ping service inside the test process and talks to them over
 * loopback. A registry filled with local server records feeds the web host, and its HTTP answers
 * go through the proto decoders, so both ends of the format are checked together. The ping tests
 * exchange raw frames over blocking sockets. Both services take port 0, so each must be started
 * before its port is read.
 */
#include <gtest/gtest.h>

#include <asio.hpp>
#include <httplib.h>

#include "proto/frame.h"
#include "proto/server_list.h"
#include "server/ping_service.h"
#include "server/web_host.h"
#include "server/web_operator.h"

namespace server {
namespace {

ServerConfig smallConfig() {
  ServerConfig c;
  c.webPort = 0;
  c.clusters = 3;
  c.serversPerCluster = 2;
  c.gamePort = 9100;
  c.buttons = "http://127.0.0.1/x.png$http://example.invalid/";
  return c;
}

TEST(WebHost, ServesListsTheClientCanDecode) {
  ServerConfig cfg = smallConfig();
  auto registry = std::make_shared<ServerRegistry>();
  // as the process announces its own servers: activity is the player count, a full one is left out
  int players = 0;
  for (const auto& r : listedServers(cfg)) {
    ServerStatus s{r.ip, r.po, r.clu, {}, {}};
    s.stats.players = players++;
    // Players count up from 0 in listing order. The fourth record, port 9101 of cluster 1, has 3
    // players and room for 3, so it is full.
    s.stats.capacity = r.po == 9101 && r.clu == 1 ? 3 : 100;  // the fourth is full
    registry->update(s, ServerRegistry::Source::Local, registryNowMs(), 1000);
  }
  WebHost web(cfg, makeWebContent(cfg), registry);
  ASSERT_TRUE(web.start());
  httplib::Client http("127.0.0.1", web.port());

  auto list = http.Get("/i33628.txt");
  ASSERT_TRUE(list);
  EXPECT_EQ(list->status, 200);
  auto servers = proto::decodeServerList(list->body, false);
  ASSERT_EQ(servers.size(), 5u);
  for (const auto& r : servers) EXPECT_FALSE(r.clu == 1 && r.po == 9101) << "a full server is listed";
  // Six records less the full one leave five, so index 4 is the sixth record, and its activity is
  // 5.
  EXPECT_EQ(servers[4].ip, "127.0.0.3");
  EXPECT_EQ(servers[4].po, 9101);
  EXPECT_EQ(servers[4].clu, 2);
  EXPECT_EQ(servers[4].ac, 5);

  auto init = http.Get("/i229668116.txt");
  ASSERT_TRUE(init);
  auto sections = proto::decodeSections(init->body);
  ASSERT_EQ(sections.size(), 4u);
  auto items = proto::decodeItemList(sections[0]);
  ASSERT_TRUE(items);
  EXPECT_EQ(items->size(), 5u);  // welcome, 3 x arena, neon

  auto buttons = http.Get("/getbuttons.php?v=2&o=i");
  ASSERT_TRUE(buttons);
  EXPECT_EQ(buttons->body, cfg.buttons);
  EXPECT_EQ(http.Get("/nothing-here")->status, 404);
}

TEST(PingService, AnswersEveryPing) {
  PingService ping;
  ASSERT_TRUE(ping.start({"127.0.0.1"}, 0));
  asio::io_context io;
  asio::ip::tcp::socket s(io);
  s.connect({asio::ip::make_address("127.0.0.1"), uint16_t(ping.ports()[0])});
  const uint8_t p = 'p';
  for (int i = 0; i < 3; ++i) {
    // the ping split over two writes must still be one ping
    auto frame = proto::encodeFrame(&p, 1, 4);
    asio::write(s, asio::buffer(frame.data(), 2));
    asio::write(s, asio::buffer(frame.data() + 2, frame.size() - 2));
    uint8_t reply[5] = {};
    asio::read(s, asio::buffer(reply));
    // The reply has the shape of the ping: a four-byte length, high byte first, then the payload.
    // Byte 3 is therefore the length 1.
    EXPECT_EQ(reply[3], 1);
    EXPECT_EQ(reply[4], 'p');
  }
}

TEST(PingService, OneAddressHoldsAFewAndAFullServiceMakesRoomFairly) {
  // At most 4 connections in all and 3 from one address.
  PingService ping(3000, 4, 3);
  ASSERT_TRUE(ping.start({"127.0.0.1"}, 0));
  const int port = ping.ports()[0];
  asio::io_context io;
  auto from = [&](const char* address) {
    auto s = std::make_unique<asio::ip::tcp::socket>(io);
    s->open(asio::ip::tcp::v4());
    // Binding to another 127.x.x.x address lets one machine pose as several clients.
    s->bind({asio::ip::make_address(address), 0});
    s->connect({asio::ip::make_address("127.0.0.1"), uint16_t(port)});
    return s;
  };
  auto answers = [](asio::ip::tcp::socket& s) {
    const uint8_t p = 'p';
    auto frame = proto::encodeFrame(&p, 1, 4);
    // With an error code, a connection closed by the service makes this return false instead of
    // throwing.
    std::error_code ec;
    asio::write(s, asio::buffer(frame), ec);
    uint8_t reply[5] = {};
    asio::read(s, asio::buffer(reply), ec);
    return !ec && reply[4] == 'p';
  };
  std::vector<std::unique_ptr<asio::ip::tcp::socket>> flood;
  for (int i = 0; i < 4; ++i) flood.push_back(from("127.0.0.2"));
  EXPECT_FALSE(answers(*flood[3]));  // over the address's share
  for (int i = 0; i < 3; ++i) EXPECT_TRUE(answers(*flood[size_t(i)]));
  auto other = from("127.0.0.3");
  EXPECT_TRUE(answers(*other));
  // four held in all: the next newcomer takes the place of the flood's oldest
  auto honest = from("127.0.0.4");
  EXPECT_TRUE(answers(*honest));
  EXPECT_FALSE(answers(*flood[0]));
  EXPECT_TRUE(answers(*flood[1]));
}

// The index is added to the last number of the address. 250 + 5 would be 255, which gives an empty
// string, as does a name that is no numeric address, even at index 0.
TEST(ServerConfig, ClusterHostsCountUpFromTheBindAddress) {
  EXPECT_EQ(clusterHost("127.0.0.1", 0), "127.0.0.1");
  EXPECT_EQ(clusterHost("127.0.0.1", 3), "127.0.0.4");
  EXPECT_EQ(clusterHost("127.0.0.250", 5), "");
  EXPECT_EQ(clusterHost("localhost", 0), "");
}

}  // namespace
}  // namespace server

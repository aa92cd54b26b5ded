// The web host's gate: sockets that say nothing or trickle their request hold no worker, so the
// server list is answered while hundreds of them are open; requests and idle keep-alive time
// out; kept-alive connections are served a bounded number of times; a full gate refuses at once.
#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "../net/net_test_util.h"
#include "proto/constants.h"
#include "server/admin_host.h"
#include "server/http_gate.h"
#include "server/web_host.h"

namespace server {
namespace {

int connectTo(int port) {
  int fd = ::socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in a{};
  a.sin_family = AF_INET;
  a.sin_port = htons(uint16_t(port));
  a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  if (::connect(fd, reinterpret_cast<sockaddr*>(&a), sizeof a) != 0) {
    ::close(fd);
    return -1;
  }
  return fd;
}

// Everything the server sends until it closes or timeoutMs passes without a byte.
std::string readAll(int fd, int timeoutMs, bool* closed = nullptr) {
  std::string out;
  char buf[4096];
  for (;;) {
    pollfd p{fd, POLLIN, 0};
    if (::poll(&p, 1, timeoutMs) <= 0) {
      if (closed) *closed = false;
      return out;
    }
    ssize_t n = ::recv(fd, buf, sizeof buf, 0);
    if (n <= 0) {
      if (closed) *closed = true;
      return out;
    }
    out.append(buf, size_t(n));
  }
}

void sendText(int fd, const std::string& s) { (void)::send(fd, s.data(), s.size(), MSG_NOSIGNAL); }

const std::string kGetList = std::string("GET ") + proto::kServerListPath + " HTTP/1.1\r\nHost: x\r\n\r\n";

struct Served : ::testing::Test {
  ServerConfig cfg;
  void SetUp() override {
    cfg.webPort = 0;
    cfg.clusters = 1;
    cfg.serversPerCluster = 1;
  }
};

}  // namespace

TEST_F(Served, ServerListAnsweredWhileHundredsOfIdleAndSlowSocketsAreOpen) {
  WebHost web(cfg, makeWebContent(cfg), std::make_shared<ServerRegistry>());
  ASSERT_TRUE(web.start());
  std::vector<int> idle, slow;
  for (int i = 0; i < 500; ++i) idle.push_back(connectTo(web.port()));
  for (int i = 0; i < 50; ++i) {
    slow.push_back(connectTo(web.port()));
    sendText(slow.back(), "GET /i33628.txt HT");  // and nothing more for now
  }
  // one trickled byte each, then the honest request
  for (int fd : slow) sendText(fd, "T");
  int honest = connectTo(web.port());
  sendText(honest, "GET " + std::string(proto::kServerListPath) + " HTTP/1.1\r\nHost: x\r\nConnection: close\r\n\r\n");
  bool closed = false;
  std::string reply = readAll(honest, 10000, &closed);
  EXPECT_EQ(reply.rfind("HTTP/1.1 200", 0), 0u) << reply;
  EXPECT_TRUE(closed);
  for (int fd : idle) ::close(fd);
  for (int fd : slow) ::close(fd);
  ::close(honest);
}

TEST_F(Served, OneResponsePerRequestAndA413ForAnOversizeBody) {
  WebHost web(cfg, makeWebContent(cfg), std::make_shared<ServerRegistry>());
  ASSERT_TRUE(web.start());
  const std::string nulPath = std::string("GET /i33").append(1, '\0').append("628.txt HTTP/1.1\r\nHost: x\r\n\r\n");
  for (const std::string& bad : {std::string("BREW / HTTP/1.1\r\nHost: x\r\nAccept: */*\r\n\r\n"), nulPath}) {
    SCOPED_TRACE(bad);
    int fd = connectTo(web.port());
    sendText(fd, bad);
    bool closed = false;
    const std::string reply = readAll(fd, 2000, &closed);
    size_t responses = 0;
    for (size_t at = reply.find("HTTP/1.1 "); at != std::string::npos; at = reply.find("HTTP/1.1 ", at + 1)) ++responses;
    EXPECT_EQ(responses, 1u) << reply;
    EXPECT_TRUE(closed);
    ::close(fd);
  }
  // 10 MB announced: refused as soon as the head is in, before the request time-out (3 s)
  int fd = connectTo(web.port());
  sendText(fd, "POST /register HTTP/1.1\r\nHost: x\r\nContent-Length: 10000000\r\n\r\n" + std::string(100000, 'x'));
  bool closed = false;
  const std::string reply = readAll(fd, 2500, &closed);
  EXPECT_EQ(reply.rfind("HTTP/1.1 413", 0), 0u) << reply;
  EXPECT_TRUE(closed);
  ::close(fd);
}

TEST(HttpGate, IdleAndUnfinishedRequestsTimeOut) {
  HttpGateLimits limits;
  limits.requestTimeoutMs = 200;
  GuardedHttpServer http(limits);
  http.Get("/x", [](const httplib::Request&, httplib::Response& res) { res.set_content("x", "text/plain"); });
  int port = http.bind_to_any_port("127.0.0.1");
  std::thread t([&] { http.listen_after_bind(); });
  int quiet = connectTo(port), partial = connectTo(port);
  sendText(partial, "GET /x HTTP/1.1\r\nHo");
  bool closed = false;
  EXPECT_EQ(readAll(quiet, 5000, &closed), "");
  EXPECT_TRUE(closed);
  EXPECT_EQ(readAll(partial, 5000, &closed), "");
  EXPECT_TRUE(closed);
  EXPECT_EQ(http.counts().timedOut, 2u);
  ::close(quiet);
  ::close(partial);
  http.stop();
  t.join();
}

TEST(HttpGate, KeptAliveConnectionIsServedABoundedNumberOfTimes) {
  HttpGateLimits limits;
  limits.keepAliveMaxRequests = 3;
  limits.keepAliveIdleMs = 1500;
  GuardedHttpServer http(limits);
  http.Get("/x", [](const httplib::Request&, httplib::Response& res) { res.set_content("x", "text/plain"); });
  int port = http.bind_to_any_port("127.0.0.1");
  std::thread t([&] { http.listen_after_bind(); });
  const std::string get = "GET /x HTTP/1.1\r\nHost: x\r\n\r\n";
  // two requests, one after the other on one connection
  int fd = connectTo(port);
  sendText(fd, get);
  std::string first = readAll(fd, 100);
  EXPECT_EQ(first.rfind("HTTP/1.1 200", 0), 0u);
  EXPECT_NE(first.find("Keep-Alive"), std::string::npos);
  sendText(fd, get);
  EXPECT_EQ(readAll(fd, 100).rfind("HTTP/1.1 200", 0), 0u);
  // then it sits idle and is closed
  bool closed = false;
  readAll(fd, 5000, &closed);
  EXPECT_TRUE(closed);
  ::close(fd);
  // three pipelined, and a fourth that is never answered: the third said "close"
  fd = connectTo(port);
  sendText(fd, get + get + get + get);
  std::string all = readAll(fd, 5000, &closed);
  size_t answers = 0;
  for (size_t p = 0; (p = all.find("HTTP/1.1 200", p)) != std::string::npos; ++p) ++answers;
  EXPECT_EQ(answers, 3u);
  EXPECT_TRUE(closed);
  ::close(fd);
  http.stop();
  t.join();
}

TEST(HttpGate, FullGateRefusesNewConnectionsAtOnce) {
  HttpGateLimits limits;
  limits.maxWaiting = 3;
  limits.requestTimeoutMs = 60000;  // the held ones must not time out on a loaded machine
  GuardedHttpServer http(limits);
  http.Get("/x", [](const httplib::Request&, httplib::Response& res) { res.set_content("x", "text/plain"); });
  int port = http.bind_to_any_port("127.0.0.1");
  std::thread t([&] { http.listen_after_bind(); });
  std::vector<int> held;
  for (int i = 0; i < 3; ++i) held.push_back(connectTo(port));
  // accepted and handed to the gate in the order they connected
  int over = connectTo(port);
  bool closed = false;
  EXPECT_EQ(readAll(over, 5000, &closed), "");
  EXPECT_TRUE(closed);
  EXPECT_EQ(http.counts().refused, 1u);
  // one of the held ones asks: it is answered
  sendText(held[0], "GET /x HTTP/1.1\r\nHost: x\r\nConnection: close\r\n\r\n");
  EXPECT_EQ(readAll(held[0], 5000).rfind("HTTP/1.1 200", 0), 0u);
  for (int fd : held) ::close(fd);
  ::close(over);
  http.stop();
  t.join();
}

TEST_F(Served, HostsStoppedRightAfterStartingStopAndServeAgain) {
  // a stop that comes before the serving loop listens must not leave it waiting in accept()
  for (int round = 0; round < 20; ++round) {
    WebHost web(cfg, makeWebContent(cfg), std::make_shared<ServerRegistry>());
    ASSERT_TRUE(web.start());
    web.stop();
    AdminHost admin(AdminSetup{});
    ASSERT_TRUE(admin.start());
    admin.stop();
  }
  WebHost web(cfg, makeWebContent(cfg), std::make_shared<ServerRegistry>());
  ASSERT_TRUE(web.start());
  int fd = connectTo(web.port());
  sendText(fd, "GET " + std::string(proto::kServerListPath) + " HTTP/1.1\r\nHost: x\r\nConnection: close\r\n\r\n");
  EXPECT_EQ(readAll(fd, 10000, nullptr).rfind("HTTP/1.1 200", 0), 0u);
  ::close(fd);
}

}  // namespace server

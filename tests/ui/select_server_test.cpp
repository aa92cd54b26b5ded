// The server-select dialog on the headless menu: listing, paging and picking, and the ping probes
// against real loopback peers that answer only when the test says so, with the clock the test drives.
#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "../net/net_test_util.h"
#include "net/mode4_socket.h"
#include "net/net_state.h"
#include "ui/select_server.h"
#include "ui_fixture.h"

namespace wrendal {
namespace {

using testing::Menu;

std::string addr(int k) { return "127.0.0." + std::to_string(k); }

std::vector<std::shared_ptr<ServerRecord>> records(std::vector<std::pair<std::string, int>> list) {
  std::vector<std::shared_ptr<ServerRecord>> out;
  for (auto& [ip, po] : list) {
    auto r = std::make_shared<ServerRecord>();
    r->ip = ip;
    r->po = po;
    out.push_back(r);
  }
  return out;
}

std::vector<std::shared_ptr<ServerRecord>> hosts(int from, int to) {
  std::vector<std::pair<std::string, int>> list;
  for (int k = from; k <= to; ++k) list.push_back({addr(k), 8500});
  return records(list);
}

// A port on 127.0.0.1 where nothing listens: probes to it fail at once.
int closedPort() {
  int fd = ::socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in a{};
  a.sin_family = AF_INET;
  a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  ::bind(fd, reinterpret_cast<sockaddr*>(&a), sizeof a);
  socklen_t len = sizeof a;
  ::getsockname(fd, reinterpret_cast<sockaddr*>(&a), &len);
  ::close(fd);
  return ntohs(a.sin_port);
}

// Ping services on one port of 127.0.0.1 .. 127.0.0.n that answer a "p" only when told to.
class PingPeers {
 public:
  explicit PingPeers(int n) {
    for (int attempt = 0; attempt < 20 && int(listeners_.size()) < n; ++attempt) {
      close();
      for (int k = 1; k <= n; ++k) {
        int fd = ::socket(AF_INET, SOCK_STREAM, 0);
        int one = 1;
        ::setsockopt(fd, SOL_SOCKET, SO_REUSEADDR, &one, sizeof one);
        sockaddr_in a{};
        a.sin_family = AF_INET;
        ::inet_pton(AF_INET, addr(k).c_str(), &a.sin_addr);
        a.sin_port = htons(uint16_t(port_));
        if (::bind(fd, reinterpret_cast<sockaddr*>(&a), sizeof a) != 0 || ::listen(fd, 8) != 0) {
          ::close(fd);
          break;  // that port is taken on some address: start again with a fresh one
        }
        if (port_ == 0) {
          socklen_t len = sizeof a;
          ::getsockname(fd, reinterpret_cast<sockaddr*>(&a), &len);
          port_ = ntohs(a.sin_port);
        }
        listeners_.push_back(fd);
      }
    }
    peers_.assign(listeners_.size(), -1);
  }
  ~PingPeers() { close(); }
  int port() const { return port_; }
  size_t size() const { return listeners_.size(); }

  // Takes the probe's connection to host k (1-based) once it has come.
  bool accepted(int k) {
    int& p = peers_[size_t(k - 1)];
    if (p >= 0) return true;
    pollfd pf{listeners_[size_t(k - 1)], POLLIN, 0};
    if (::poll(&pf, 1, 0) <= 0) return false;
    p = ::accept(listeners_[size_t(k - 1)], nullptr, nullptr);
    int one = 1;
    ::setsockopt(p, IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);
    return p >= 0;
  }
  // Reads one "p" frame from host k's probe if it has come; true when it had.
  bool gotPing(int k) {
    int p = peers_[size_t(k - 1)];
    pollfd pf{p, POLLIN, 0};
    if (p < 0 || ::poll(&pf, 1, 0) <= 0) return false;
    uint8_t buf[5];
    size_t got = 0;
    while (got < 5) {
      ssize_t r = ::recv(p, buf + got, 5 - got, 0);
      if (r <= 0) return false;
      got += size_t(r);
    }
    return buf[3] == 1 && buf[4] == 'p';
  }
  void answer(int k) {
    static const uint8_t pong[] = {0, 0, 0, 1, 'p'};
    ::send(peers_[size_t(k - 1)], pong, sizeof pong, MSG_NOSIGNAL);
  }
  // The connections taken so far are closed; the next probes' connections will be taken anew.
  void forget() {
    for (int& fd : peers_) {
      if (fd >= 0) ::close(fd);
      fd = -1;
    }
  }
  // True once host k's probe has closed its side.
  bool closedByClient(int k) {
    int p = peers_[size_t(k - 1)];
    pollfd pf{p, POLLIN, 0};
    if (p < 0 || ::poll(&pf, 1, 0) <= 0) return false;
    char c;
    return ::recv(p, &c, 1, MSG_PEEK) == 0;
  }

 private:
  void close() {
    for (int fd : listeners_) ::close(fd);
    for (int fd : peers_)
      if (fd >= 0) ::close(fd);
    listeners_.clear();
    peers_.clear();
    port_ = 0;
  }
  std::vector<int> listeners_, peers_;
  int port_ = 0;
};

// The menu with the dialog open, its sockets polled as the run loop would.
struct ServerMenu : Menu {
  ServerMenu() {
    ss = m->menus.select_server;
    tapButton(m->menus.selectserverbtn);
    frames(12);
  }
  bool pumpUntil(const std::function<bool()>& done, int timeoutMs = 5000) {
    auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
    while (!done()) {
      if (std::chrono::steady_clock::now() > end) return false;
      host.runPollers();
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return true;
  }
  // Host k answers its probe's next "p" after `ms` of the client's clock.
  bool roundTrip(PingPeers& peers, int k, double ms) {
    if (!pumpUntil([&] { return peers.accepted(k) && peers.gotPing(k); })) return false;
    ServerInfo* s = find(addr(k));
    size_t before = s ? s->pingsTime.size() : 0;
    host.advance(ms);
    peers.answer(k);
    return pumpUntil([&] { return s && s->pingsTime.size() > before; });
  }
  ServerInfo* find(const std::string& ip) {
    for (auto& s : ss->serversInfo)
      if (s->ipAddress == ip) return s.get();
    return nullptr;
  }
  std::vector<std::string> order() {
    std::vector<std::string> out;
    for (auto& s : ss->serversInfo) out.push_back(s->ipAddress);
    return out;
  }
  SelectServer* ss = nullptr;
};

TEST(SelectServer, OpensClosesAndTakesTouchesOnlyWhileShown) {
  Menu g;
  Main& m = *g.m;
  SelectServer& ss = *m.menus.select_server;
  ASSERT_EQ(m.select_server_layer, &ss);
  std::vector<Button*> controls = {&ss.selectserversclosebtn, &ss.selectserversokbtn, &ss.selectserversrefreshbtn,
                                   &ss.prevserverbtn, &ss.nextserverbtn};
  for (ServerButton& b : ss.ipButtons) controls.push_back(&b);
  for (Button* b : controls) EXPECT_TRUE(b->disabled) << b->name;
  // layout for 640 × 480
  EXPECT_FLOAT_EQ(ss.prevserverbtn.ii->x, -320 + 100);
  EXPECT_FLOAT_EQ(ss.nextserverbtn.ii->x, 320 - 100);
  EXPECT_FLOAT_EQ(ss.prevserverbtn.ii->scaleX, -0.6f);
  EXPECT_FLOAT_EQ(ss.selectserversokbtn.holder->x, 320 - 250);
  EXPECT_FLOAT_EQ(ss.selectserversokbtn.holder->y, 200);
  EXPECT_FLOAT_EQ(ss.selectserversrefreshbtn.holder->x, 320 - 120);
  EXPECT_FLOAT_EQ(ss.selectserversclosebtn.holder->x, 320 - 40);
  EXPECT_FLOAT_EQ(ss.selectserversclosebtn.holder->y, -205);
  // slot k: row k / 2, column k % 2
  EXPECT_LT(ss.ipButtons[0].holder->x, ss.ipButtons[1].holder->x);
  EXPECT_FLOAT_EQ(ss.ipButtons[0].holder->y, ss.ipButtons[1].holder->y);
  EXPECT_FLOAT_EQ(ss.ipButtons[2].holder->x, ss.ipButtons[0].holder->x);
  EXPECT_GT(ss.ipButtons[2].holder->y, ss.ipButtons[0].holder->y);

  int banners_hidden = 0;
  m.hideBannerAd = [&] { ++banners_hidden; };
  g.tapButton(m.menus.selectserverbtn);
  g.frames(12);
  EXPECT_EQ(m.menus.ssra, 1);
  EXPECT_EQ(banners_hidden, 1);
  EXPECT_FALSE(ss.selectserversokbtn.disabled);
  EXPECT_FALSE(ss.ipButtons[9].disabled);
  EXPECT_TRUE(ss.prevserverbtn.disabled) << "page 1 of 1";
  EXPECT_TRUE(ss.nextserverbtn.disabled);

  g.tapButton(ss.selectserversclosebtn);
  EXPECT_TRUE(m.menus.hiding_select_server);
  g.frames(12);
  EXPECT_FALSE(m.menus.select_server_shown);
  EXPECT_FALSE(m.select_server_layer->visible);
  for (Button* b : controls) EXPECT_TRUE(b->disabled) << b->name;
  // a list arriving while the dialog is hidden leaves its arrows out of reach
  m.netState().ping_port = closedPort();
  m.netState().addServerInfo(hosts(1, 12), false);
  EXPECT_EQ(ss.maxPage, 2);
  EXPECT_TRUE(ss.nextserverbtn.disabled);
}

TEST(SelectServer, PagesOfTenAndThePick) {
  ServerMenu g;
  Main& m = *g.m;
  SelectServer& ss = *g.ss;
  m.netState().ping_port = closedPort();
  // before any list: 1/1, ten empty entries, and a press means automatic
  EXPECT_EQ(ss.maxPage, 1);
  for (ServerButton& b : ss.ipButtons) EXPECT_EQ(b.ip_batch->numQuads(), 0u) << b.name;
  g.tapButton(ss.ipButtons[4]);
  EXPECT_EQ(ss.getSelectedServer(), nullptr);

  m.netState().addServerInfo(hosts(1, 10), false);
  EXPECT_EQ(ss.maxPage, 1);
  EXPECT_TRUE(ss.nextserverbtn.disabled);
  for (ServerButton& b : ss.ipButtons) EXPECT_GT(b.ip_batch->numQuads(), 0u) << b.name;
  // the next list adds one new host and one already listed
  m.netState().addServerInfo(hosts(10, 11), false);
  ASSERT_EQ(ss.serversInfo.size(), 11u);
  EXPECT_EQ(ss.maxPage, 2);
  EXPECT_FALSE(ss.nextserverbtn.disabled);
  EXPECT_TRUE(ss.prevserverbtn.disabled);

  g.tapButton(ss.nextserverbtn);
  EXPECT_EQ(ss.currentPage, 2);
  EXPECT_FALSE(ss.prevserverbtn.disabled);
  EXPECT_TRUE(ss.nextserverbtn.disabled);
  EXPECT_GT(ss.ipButtons[0].ip_batch->numQuads(), 0u);
  EXPECT_EQ(ss.ipButtons[1].ip_batch->numQuads(), 0u) << "the second page holds one server";
  EXPECT_EQ(ss.ipButtons[1].bars_batch->numQuads(), 0u);
  g.tapButton(ss.ipButtons[0]);
  ASSERT_NE(ss.getSelectedServer(), nullptr);
  EXPECT_EQ(ss.getSelectedServer(), ss.serversInfo[10].get());
  EXPECT_TRUE(ss.ipButtons[0].picked->visible);
  g.tapButton(ss.ipButtons[5]);
  EXPECT_EQ(ss.getSelectedServer(), nullptr) << "an empty entry clears the pick";
  EXPECT_FALSE(ss.ipButtons[0].picked->visible);

  // closing keeps the pick; PLAY starts the connection and closes the dialog
  g.tapButton(ss.prevserverbtn);
  g.tapButton(ss.ipButtons[3]);
  ServerInfo* pick = ss.getSelectedServer();
  ASSERT_NE(pick, nullptr);
  g.tapButton(ss.selectserversokbtn);
  EXPECT_TRUE(m.menus.hiding_select_server);
  g.frames(12);
  EXPECT_FALSE(m.menus.select_server_shown);
  EXPECT_EQ(ss.getSelectedServer(), pick);
}

TEST(SelectServer, EachHostOnceIPv4OnlyTheFirstRecordFromTheEnd) {
  ServerMenu g;
  SelectServer& ss = *g.ss;
  g.m->netState().ping_port = closedPort();
  g.m->netState().addServerInfo(records({{"127.0.0.1", 9001}, {"127.0.0.2", 9002}, {"127.0.0.1", 9003},
                              {"[0:0:0:0:0:0:0:1]", 9004}, {"127.0.0.255.example.org", 9005}}),
                     false);
  ASSERT_EQ(ss.serversInfo.size(), 2u);
  ServerInfo* a = g.find("127.0.0.1");
  ASSERT_NE(a, nullptr);
  EXPECT_EQ(a->port, 9003);
  EXPECT_EQ(a->countryName, "Unknown");
  EXPECT_EQ(a->signalStrength, 0);
}

TEST(SelectServer, ProbesMeasureSortAndLightTheBars) {
  PingPeers peers(3);
  ASSERT_EQ(peers.size(), 3u);
  ServerMenu g;
  Main& m = *g.m;
  SelectServer& ss = *g.ss;
  m.netState().ping_port = peers.port();
  m.netState().addServerInfo(hosts(1, 3), false);
  for (auto& s : ss.serversInfo) EXPECT_EQ(s->pingTime, 100000) << "no answer yet";
  std::string text;
  ss.getAveragePingTime(*g.find(addr(1)), text);
  EXPECT_EQ(text, "Ping...");

  // All three probes went out at the same moment; each answer comes `ms` after the one before.
  // Host 1, listed last, answers first: a single answering server leads and lights no bar.
  ASSERT_TRUE(g.roundTrip(peers, 1, 16));
  EXPECT_EQ(ss.serversInfo[0]->ipAddress, addr(1));
  EXPECT_EQ(ss.bestPingTime, 16);
  EXPECT_EQ(ss.worstPingTime, 16);
  EXPECT_EQ(ss.serversInfo[0]->signalStrength, 0);
  // it answers only twice: its probe stays open, and it shows the mean of the two
  ASSERT_TRUE(g.roundTrip(peers, 1, 16));
  ServerInfo* one = g.find(addr(1));
  EXPECT_EQ(one->pingsTime, (std::vector<double>{16, 16}));
  EXPECT_NE(one->ps, nullptr);
  // host 2: one answer, 40.5 ms after its ping
  ASSERT_TRUE(g.roundTrip(peers, 2, 8.5));
  ServerInfo* two = g.find(addr(2));
  ss.getAveragePingTime(*two, text);
  EXPECT_EQ(text, "Ping time: 40 ms");
  // host 3: three answers, then its probe is closed
  for (double ms : {30.5, 71.0, 71.0}) ASSERT_TRUE(g.roundTrip(peers, 3, ms));
  ServerInfo* three = g.find(addr(3));
  EXPECT_EQ(three->pingsTime, (std::vector<double>{71, 71, 71}));
  EXPECT_EQ(three->ps, nullptr);
  EXPECT_TRUE(g.pumpUntil([&] { return peers.closedByClient(3); }));

  // sorted by mean: 16, 40.5, 71; five steps of 11 from the fastest (5 bars) to the slowest (0)
  EXPECT_EQ(g.order(), (std::vector<std::string>{addr(1), addr(2), addr(3)}));
  EXPECT_EQ(one->signalStrength, 5);
  EXPECT_EQ(two->signalStrength, 3);
  EXPECT_EQ(three->signalStrength, 0);
  auto litBars = [&](const ServerButton& b) {
    int lit = 0;
    EXPECT_EQ(b.bars_batch->numQuads(), 5u);
    for (size_t q = 0; q < b.bars_batch->numQuads(); ++q)
      if (b.bars_batch->vertices()[q * 4].rgba == gpu::packColor(0x47E241, 1)) ++lit;
    return lit;
  };
  EXPECT_EQ(litBars(ss.ipButtons[0]), 5);
  EXPECT_EQ(litBars(ss.ipButtons[1]), 3);
  EXPECT_EQ(litBars(ss.ipButtons[2]), 0);

  // the third entry picked, then Refresh: the pick stays on that server as the list reorders
  g.tapButton(ss.ipButtons[2]);
  ASSERT_EQ(ss.getSelectedServer(), three);
  g.tapButton(ss.selectserversrefreshbtn);
  for (auto& s : ss.serversInfo) EXPECT_TRUE(s->pingsTime.empty());
  peers.forget();  // the probes of the first pass are gone; new ones connect
  ASSERT_TRUE(g.pumpUntil([&] {
    for (int k = 1; k <= 3; ++k)
      if (!peers.accepted(k)) return false;
    return true;
  }));
  ASSERT_TRUE(g.roundTrip(peers, 3, 5));
  EXPECT_EQ(ss.serversInfo[0]->ipAddress, addr(3));
  EXPECT_EQ(ss.getSelectedServer(), three);
  EXPECT_TRUE(ss.ipButtons[0].picked->visible);
  EXPECT_FALSE(ss.ipButtons[2].picked->visible);
}

TEST(SelectServer, PlayConnectsToThePickedServer) {
  nettest::LoopbackPeer game;
  ServerMenu g;
  Main& m = *g.m;
  SelectServer& ss = *g.ss;
  m.netState().ping_port = closedPort();
  m.netState().sos = records({{"127.0.0.2", 1}, {"127.0.0.1", game.port()}});
  m.netState().addServerInfo(m.netState().sos, false);
  ASSERT_EQ(ss.serversInfo[0]->ipAddress, "127.0.0.1");
  g.tapButton(ss.ipButtons[0]);
  ASSERT_TRUE(m.netState().getSelectedServer());
  EXPECT_EQ(m.netState().getSelectedServer()->ipAddress, "127.0.0.1");
  g.tapButton(ss.selectserversokbtn);
  EXPECT_TRUE(m.menus.hiding_select_server);
  EXPECT_TRUE(m.connecting);
  EXPECT_TRUE(m.menus.playbtn.disabled) << "the menu is put away while connecting";
  EXPECT_TRUE(m.connect_spinner_ii->visible);
  EXPECT_TRUE(g.pumpUntil([&] { return game.accept(0); })) << "connect went to the pick";
}

}  // namespace
}  // namespace wrendal

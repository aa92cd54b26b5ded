// Never stuck: Esc or Cancel out of a connect, the give-up after 15 s, the silent game after 10 s,
// the server list fetched again with back-off, and the lateness estimate kept in range.
#include <gtest/gtest.h>

#include "net/mode4_socket.h"
#include "online_fixture.h"
#include "proto/server_list.h"
#include "web_host_fixture.h"

using namespace onlinetest;

namespace {

struct ConnectWatch : OnlineFixture {
  std::shared_ptr<wrendal::ServerRecord> addServer(int port) {
    auto so = std::make_shared<wrendal::ServerRecord>();
    so->ip = "127.0.0.1";
    so->po = port;
    so->ac = 30;
    so->wg = 35;
    m->net.clus.resize(1);
    m->net.clus[0] = std::make_unique<wrendal::ClusterRecord>();
    so->cluo = m->net.clus[0].get();
    m->net.clus[0]->sos.push_back(so);
    m->net.clus[0]->swg = so->wg;
    m->net.clus[0]->ptms = {20};
    m->net.sos.push_back(so);
    return so;
  }
  bool pump(const std::function<bool()>& done) {
    return nettest::pumpUntil([this] { host.runPollers(); }, done, 3000);
  }
  void pressPlay() {
    m->menus.menuToGame();
    m->connect();
  }
  // The menu as the player can use it again.
  void expectMenuBack() {
    EXPECT_FALSE(m->connecting);
    EXPECT_FALSE(m->waiting_for_sos);
    EXPECT_FALSE(m->connected);
    EXPECT_FALSE(m->net.ws);
    for (wrendal::Button* b : {&m->menus.playbtn, &m->menus.offlinebtn, &m->menus.skinbtn, &m->menus.selectserverbtn, &m->menus.settingsbtn})
      EXPECT_FALSE(b->disabled) << b->name;
    EXPECT_TRUE(m->menus.cancelbtn.disabled);
  }
};

}  // namespace

// (The Cancel button itself is pressed in the whole-program chaos test; here it is what it calls.)
TEST_F(ConnectWatch, EscOrCancelEndsAConnectToASilentServer) {
  for (bool viaEsc : {true, false}) {
    SCOPED_TRACE(viaEsc ? "Esc" : "cancelConnect");
    ScriptedServer silent;
    m->net.sos.clear();
    addServer(silent.peer.port());
    pressPlay();
    ASSERT_TRUE(silent.peer.accept());
    ASSERT_TRUE(pump([&] { return m->net.wtfk; }));  // "c" went out; the server never answers
    EXPECT_FALSE(m->menus.cancelbtn.disabled);
    for (int i = 0; i < 20; ++i) frame(100);
    if (viaEsc) m->menus.onTextKey("Escape");
    else m->cancelConnect();
    expectMenuBack();
    EXPECT_TRUE(m->menus.notice.empty());
    EXPECT_TRUE(silent.peer.sawEof());
    // and no retry comes later
    for (int i = 0; i < 40; ++i) frame(100);
    EXPECT_FALSE(m->connecting);
  }
}

// Play with no server list: the wait for it (re-fetched with back-off) is a connect too, and the
// keyboard's Esc and the pad's B end it as Cancel does, also while the name field has the keys.
TEST_F(ConnectWatch, EscOrPadBEndsTheWaitForAMissingServerList) {
  nettest::WebHost web;  // answers 404 to everything
  m->net.web_host_url = web.url();
  scene.createRoot();  // the menu with its buttons, as the player sees it
  auto listRequests = [&] {
    int n = 0;
    for (const auto& r : web.requests()) n += r == proto::kServerListPath;
    return n;
  };
  const struct {
    const char* name;
    std::function<void()> press;
  } cases[] = {
      {"Esc", [&] { host.onKey(host::KeyEvent("Escape", true)); }},
      {"pad B", [&] { host.onPadButton("b", true); }},
      {"Esc in the name field (Enter there was Play)", [&] {
         m->menus.nick_tf->focus();
         host.onKey(host::KeyEvent("Escape", true));
       }},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    m->net.sos.clear();
    pressPlay();
    ASSERT_TRUE(m->waiting_for_sos);
    // a few failed fetches go by; the menu stays blocked meanwhile
    const int before = listRequests();
    ASSERT_TRUE(nettest::pumpUntil([&] { frame(100); }, [&] { return listRequests() >= before + 1 && !m->net.sos_fetch_in_flight; }, 3000));
    ASSERT_TRUE(m->waiting_for_sos);
    EXPECT_TRUE(m->menus.playbtn.disabled);
    EXPECT_FALSE(m->menus.cancelbtn.disabled);
    c.press();
    expectMenuBack();
    EXPECT_FALSE(m->menus.sharebtn.ii && m->menus.sharebtn.disabled);
    EXPECT_TRUE(m->menus.notice.empty());
    // nothing left waiting: no connect starts when the list turns up later
    for (int i = 0; i < 30; ++i) frame(100);
    EXPECT_FALSE(m->connecting);
    EXPECT_FALSE(m->waiting_for_sos);
  }
}

TEST_F(ConnectWatch, GivesUpAfter15sWithTheReasonOnTheMenu) {
  struct Case {
    const char* name;
    bool withServer;
    const char* notice;
  };
  const Case cases[] = {
      {"silent server", true, "No game server answered. Play offline or try again."},
      {"no server list", false, "No server list from the game's web host. Play offline or try again."},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ScriptedServer silent;
    m->net.sos.clear();
    m->net.sos_fetch_in_flight = false;
    if (c.withServer) addServer(silent.peer.port());
    pressPlay();
    // the retries every 2700 ms go on meanwhile
    for (int t = 0; t < 14900; t += 100) frame(100);
    EXPECT_TRUE(m->connecting || m->waiting_for_sos);
    for (int t = 0; t < 300; t += 100) frame(100);
    expectMenuBack();
    EXPECT_EQ(m->menus.notice, c.notice);
    // Play again takes the message away
    m->menus.clickPlayOnline();
    EXPECT_TRUE(m->menus.notice.empty());
    m->cancelConnect();
  }
}

TEST_F(ConnectWatch, SilentGameServerIsGivenUpAfter10sAndTheMenuComesBack) {
  ScriptedServer srv;
  addServer(srv.peer.port());
  pressPlay();
  ASSERT_TRUE(srv.peer.accept());
  ASSERT_TRUE(pump([&] { return m->net.wtfk; }));
  srv.readFrame();
  srv.send(Bytes(24, 7));
  ASSERT_TRUE(pump([&] { return !m->net.wtfk; }));
  srv.send(setupMessage(11));
  ASSERT_TRUE(pump([&] { return m->connected; }));
  srv.hbc = 2;
  EXPECT_TRUE(m->menus.cancelbtn.disabled);
  // messages keep it alive; then nothing more comes, though the socket stays open
  for (int i = 0; i < 30; ++i) {
    srv.send(message('W'));
    ASSERT_TRUE(pump([&] { return m->net.cptm == host.nowMs(); }));
    frame(500);
  }
  EXPECT_TRUE(m->connected);
  for (int t = 0; t < 9900; t += 100) frame(100);
  EXPECT_TRUE(m->connected);
  for (int t = 0; t < 300; t += 100) frame(100);
  EXPECT_FALSE(m->connected);
  EXPECT_FALSE(m->playing);
  EXPECT_EQ(m->menus.notice, "The game server stopped answering.");
  EXPECT_TRUE(srv.peer.sawEof());
  for (int i = 0; i < 300; ++i) frame();
  EXPECT_DOUBLE_EQ(m->jcfr, 0);
  EXPECT_FALSE(m->menus.playbtn.disabled);
}

TEST_F(ConnectWatch, LatenessEstimateStaysInRangeWhateverTheStamps) {
  startGame();
  // stamps far beyond the real gaps: messages look early
  for (int i = 0; i < 2000; ++i) {
    host.advance(1);
    feed(message('W', {}, 65535));
  }
  EXPECT_GE(m->etm, -200);
  EXPECT_LT(m->etm, -150);  // still far early: the clamp, not the decay, holds it
  // stamps of 0 over long real gaps: messages look late
  for (int i = 0; i < 2000; ++i) {
    host.advance(200);
    feed(message('W', {}, 0));
  }
  EXPECT_LE(m->etm, 800);
  EXPECT_GT(m->etm, 750);
}

TEST_F(ConnectWatch, MissingServerListIsFetchedAgainWithBackOff) {
  nettest::WebHost web;
  m->net.web_host_url = web.url();
  auto listRequests = [&] {
    int n = 0;
    for (const auto& r : web.requests()) n += r == proto::kServerListPath;
    return n;
  };
  // downloads are waited for in 1 ms frames, so the program's clock stays well inside its 15 s
  auto settle = [&](int requests) {
    return nettest::pumpUntil([&] { frame(1); },
                              [&] { return listRequests() == requests && !m->net.sos_fetch_in_flight; }, 3000);
  };
  // Play before the start-up request (666 ms after launch) asks for nothing more than it
  pressPlay();
  for (int t = 0; t < 700; t += 100) frame(100);
  ASSERT_TRUE(settle(1));
  // 404: the next try waits 1 s, the one after 2 s
  for (int t = 0; t < 900; t += 100) frame(100);
  EXPECT_EQ(listRequests(), 1);
  frame(200);
  ASSERT_TRUE(settle(2));
  proto::ServerListRecord rec;
  rec.ip = "127.0.0.1";
  rec.po = nettest::closedPort();
  rec.ac = 30;
  web.set(proto::kServerListPath, proto::encodeServerList({rec}, false).value_or(""));
  for (int t = 0; t < 1800; t += 100) frame(100);
  EXPECT_EQ(listRequests(), 2);
  frame(300);
  ASSERT_TRUE(settle(3));
  EXPECT_EQ(m->net.sos.size(), 1u);
  // the wait for the list goes on into the connect by itself
  ASSERT_TRUE(nettest::pumpUntil([&] { frame(1); }, [&] { return m->connecting; }, 3000));
}

#include "net/mode4_socket.h"

#include <gtest/gtest.h>

#include "net_test_util.h"
#include "proto/frame.h"

using wrendal::Mode4Socket;
using Bytes = std::vector<uint8_t>;

namespace {

// A client socket wired to record what it reports, connected to a loopback peer.
struct Mode4SocketTest : ::testing::Test {
  std::shared_ptr<host::TcpService> svc = host::makeAsioTcpService();
  nettest::LoopbackPeer peer;
  std::shared_ptr<Mode4Socket> s;
  std::vector<std::string> events;  // "connect", "close", "error", "frame:<bytes as text>"
  std::vector<Bytes> frames;

  std::shared_ptr<Mode4Socket> make() {
    auto m = std::make_shared<Mode4Socket>(svc.get());
    m->onConnect = [this](Mode4Socket&) { events.push_back("connect"); };
    m->onClose = [this](Mode4Socket&) { events.push_back("close"); };
    m->onError = [this](Mode4Socket&, const std::string&) { events.push_back("error"); };
    m->receive = [this](Mode4Socket&, const Bytes& f) {
      frames.push_back(f);
      events.push_back("frame:" + std::string(f.begin(), f.end()));
    };
    return m;
  }
  bool pump(const std::function<bool()>& done) { return nettest::pumpUntil([this] { svc->poll(); }, done); }
  void connectUp() {
    s = make();
    s->connect("127.0.0.1", peer.port());
    EXPECT_TRUE(s->connecting);
    ASSERT_TRUE(pump([&] { return s->did_connect; }));
    ASSERT_TRUE(peer.accept());
    EXPECT_FALSE(s->connecting);
  }
  static Bytes frame(const std::string& text, int hbc = 4) { return proto::encodeFrame(Bytes(text.begin(), text.end()), hbc); }
  static Bytes cat(std::initializer_list<Bytes> parts) {
    Bytes out;
    for (auto& p : parts) out.insert(out.end(), p.begin(), p.end());
    return out;
  }
};

}  // namespace

TEST_F(Mode4SocketTest, ReassemblesFramesWhateverTheArrivals) {
  connectUp();
  EXPECT_EQ(events, (std::vector<std::string>{"connect"}));
  // Two frames and an empty one in one arrival.
  peer.send(cat({frame("one"), frame(""), frame("two")}));
  ASSERT_TRUE(pump([&] { return frames.size() == 2; }));
  EXPECT_EQ(events, (std::vector<std::string>{"connect", "frame:one", "frame:two"}));
  // One frame in three arrivals, the header itself split.
  Bytes f = frame("split-frame");
  peer.send(Bytes(f.begin(), f.begin() + 2));
  svc->poll();
  std::this_thread::sleep_for(std::chrono::milliseconds(20));
  svc->poll();
  EXPECT_EQ(s->pba().size(), 2u);
  peer.send(Bytes(f.begin() + 2, f.begin() + 6));
  std::this_thread::sleep_for(std::chrono::milliseconds(20));
  svc->poll();
  EXPECT_EQ(frames.size(), 2u);
  peer.send(Bytes(f.begin() + 6, f.end()));
  ASSERT_TRUE(pump([&] { return frames.size() == 3; }));
  EXPECT_EQ(events.back(), "frame:split-frame");
  EXPECT_TRUE(s->pba().empty());
}

TEST_F(Mode4SocketTest, HeaderWidthChangeTakesEffectAtTheNextHeader) {
  connectUp();
  // Like the setup message: the receive handler narrows the header, and the frame right behind it in
  // the same arrival is already read with 2 bytes; later sends use 2 bytes as well.
  s->receive = [this](Mode4Socket& m, const Bytes& f) {
    frames.push_back(f);
    if (f == Bytes{'a'}) m.hbc = 2;
  };
  peer.send(cat({frame("a", 4), frame("bc", 2), frame("d", 2)}));
  ASSERT_TRUE(pump([&] { return frames.size() == 3; }));
  EXPECT_EQ(frames[1], (Bytes{'b', 'c'}));
  s->send("xyz");
  EXPECT_EQ(peer.read(5), (Bytes{0, 3, 'x', 'y', 'z'}));
  for (int w : {3, 1}) {
    s->hbc = w;
    s->sendBytes(Bytes{7});
    Bytes want(w - 1, 0);
    want.push_back(1);
    want.push_back(7);
    EXPECT_EQ(peer.read(w + 1), want) << w;
  }
}

TEST_F(Mode4SocketTest, SendsWithFourByteHeadersAndRefusesTooLongPayloads) {
  connectUp();
  nettest::LogCapture log;
  s->sendBytes(Bytes{99});
  EXPECT_EQ(peer.read(5), (Bytes{0, 0, 0, 1, 99}));
  s->sendBytes(Bytes(0xFFFFFF, 1));
  EXPECT_TRUE(log.has("tried sending invalid packet; length is too long;  16777215"));
  // The largest legal payload goes out whole; the refused one left the connection open.
  s->sendBytes(Bytes(0xFFFFFE, 2));
  Bytes got;
  ASSERT_TRUE(pump([&] {
    Bytes part = peer.read(4 + 0xFFFFFE - got.size(), 50);
    got.insert(got.end(), part.begin(), part.end());
    return got.size() == 4 + 0xFFFFFE;
  }));
  EXPECT_EQ(Bytes(got.begin(), got.begin() + 4), (Bytes{0, 0xFF, 0xFF, 0xFE}));
  EXPECT_TRUE(s->did_connect);
  // A narrow header cannot carry the length: nothing is sent.
  s->hbc = 2;
  s->sendBytes(Bytes(65536, 3));
  s->sendBytes(Bytes{4});
  EXPECT_EQ(peer.read(3), (Bytes{0, 1, 4}));
  EXPECT_TRUE(log.has("length does not fit a 2-byte header"));
}

TEST_F(Mode4SocketTest, CloseFromInsideReceiveStillDeliversTheRestOfTheArrival) {
  connectUp();
  s->receive = [this](Mode4Socket& m, const Bytes& f) {
    frames.push_back(f);
    if (frames.size() == 1) {
      m.close();
      s.reset();  // drop the last reference too: the socket must survive until it returns
    }
  };
  peer.send(cat({frame("1"), frame("2"), frame("3")}));
  ASSERT_TRUE(pump([&] { return frames.size() == 3; }));
  EXPECT_EQ(events, (std::vector<std::string>{"connect", "close"}));
  EXPECT_TRUE(peer.sawEof());
}

TEST_F(Mode4SocketTest, PeerCloseGivesOnCloseOnlyAndNothingAfter) {
  connectUp();
  peer.closePeer();
  ASSERT_TRUE(pump([&] { return events.size() == 2; }));
  EXPECT_EQ(events, (std::vector<std::string>{"connect", "close"}));
  EXPECT_FALSE(s->did_connect);
  // Explicit closes still reach onClose, once per call.
  s->close();
  s->close();
  EXPECT_EQ(events.size(), 4u);
  // Writing on a closed socket closes it (again) instead of failing silently.
  s->send("late");
  EXPECT_EQ(events.back(), "close");
}

TEST_F(Mode4SocketTest, RefusedConnectGivesErrorThenClose) {
  s = make();
  s->connect("127.0.0.1", nettest::closedPort());
  ASSERT_TRUE(pump([&] { return events.size() >= 2; }));
  EXPECT_EQ(events, (std::vector<std::string>{"error", "close"}));
  EXPECT_FALSE(s->connecting);
  EXPECT_FALSE(s->did_connect);
}

TEST_F(Mode4SocketTest, CloseBeforeConnectingReachesOnCloseEveryTime) {
  s = make();
  s->close();
  s->close();
  EXPECT_EQ(events, (std::vector<std::string>{"close", "close"}));
  // After a close during connect, the connect outcome is never reported.
  auto t = make();
  t->connect("127.0.0.1", peer.port());
  t->close();
  for (int i = 0; i < 30; ++i) {
    svc->poll();
    std::this_thread::sleep_for(std::chrono::milliseconds(2));
  }
  EXPECT_EQ(events, (std::vector<std::string>{"close", "close", "close"}));
}

TEST_F(Mode4SocketTest, OversizeAnnouncementClosesTheConnection) {
  connectUp();
  nettest::LogCapture log;
  // A good frame, then a header announcing 1 MiB + 1.
  peer.send(cat({frame("ok"), Bytes{0x00, 0x10, 0x00, 0x01, 'x'}}));
  ASSERT_TRUE(pump([&] { return events.size() == 3; }));
  EXPECT_EQ(events, (std::vector<std::string>{"connect", "frame:ok", "close"}));
  EXPECT_TRUE(log.has("announcing 1048577 bytes"));
  EXPECT_TRUE(peer.sawEof());
}

TEST_F(Mode4SocketTest, InertSocketLogsAndNeverCallsBack) {
  nettest::LogCapture log;
  auto m = std::make_shared<Mode4Socket>(nullptr);
  EXPECT_TRUE(log.has("what the..."));
  EXPECT_EQ(m->x, nullptr);
  int closes = 0;
  m->onClose = [&](Mode4Socket&) { ++closes; };
  m->connect("127.0.0.1", peer.port());
  m->send("nothing");
  m->close();
  EXPECT_EQ(closes, 1);
}

TEST_F(Mode4SocketTest, DefaultCallbacksWriteTheirLogLines) {
  nettest::LogCapture log;
  auto m = std::make_shared<Mode4Socket>(svc.get());
  m->connect("127.0.0.1", nettest::closedPort());
  ASSERT_TRUE(pump([&] { return log.has("onClose()"); }));
  EXPECT_TRUE(log.has("need to override onError() function in a Mode4Socket"));
  EXPECT_TRUE(log.has("need to override onClose() function in a Mode4Socket"));
  auto c = std::make_shared<Mode4Socket>(svc.get());
  c->connect("localhost", peer.port());  // a name, resolved
  ASSERT_TRUE(pump([&] { return log.has("need to override onConnect() function in a Mode4Socket"); }));
}

TEST_F(Mode4SocketTest, CloseRightAfterABigSendStillDeliversIt) {
  connectUp();
  // More than the kernel takes at once: the rest goes out during later polls, then the close.
  const size_t n = 8 << 20;
  s->sendBytes(Bytes(n, 0x5A));
  s->close();
  Bytes got;
  ASSERT_TRUE(pump([&] {
    Bytes part = peer.read(4 + n - got.size(), 20);
    got.insert(got.end(), part.begin(), part.end());
    return got.size() == 4 + n;
  }));
  EXPECT_EQ(got[4 + n - 1], 0x5A);
  EXPECT_TRUE(peer.sawEof());
  EXPECT_EQ(events, (std::vector<std::string>{"connect", "close"}));
}

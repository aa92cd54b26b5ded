#pragma once
// A headless Main for the online-play tests: settings in a fresh folder, no web host, frames run
// by the test (sockets polled, timers, the frame loop); the server's messages come from
// server_messages.h.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "../shell/main_fixture.h"
#include "net_test_util.h"
#include "server_messages.h"
#include "proto/frame.h"
#include "proto/wire.h"
#include "net/net_client.h"
#include "shell/main.h"

namespace onlinetest {

struct OnlineFixture : ::testing::Test {
  host::HeadlessHost host;
  gpu::Scene scene;
  std::unique_ptr<wrendal::Main> m;
  nettest::LogCapture log;

  explicit OnlineFixture(bool is_android = false) {
    host.setDataDir(wrendal::testing::freshTempDir("online"));
    m = std::make_unique<wrendal::Main>(host, true, is_android, false, true, scene);
    // nothing may reach a web host someone else runs
    m->net.web_host_url = "http://127.0.0.1:1";
    m->buildRendererTables();
  }

  void feed(const Bytes& f) { m->net.receiveGameFrame(f.data(), f.size()); }
  // The game as it stands after the setup message, without a socket.
  void startGame(int version = 11) {
    m->protocol_version = 2;
    feed(setupMessage(version));
  }
  wrendal::Snake* snakeById(int id) {
    auto it = m->os.find(id);
    return it == m->os.end() ? nullptr : it->second.get();
  }
  // One frame of the program, `ms` after the last: sockets, timers, then the frame loop.
  void frame(double ms = 16) {
    host.advance(ms);
    host.runPollers();
    host.timers().run(host.nowMs());
    m->onEnterFrameEvent();
  }
};

// The far side of the game connection: a loopback listener speaking frames.
struct ScriptedServer {
  nettest::LoopbackPeer peer;
  int hbc = 4;

  void send(const Bytes& payload) { peer.send(proto::encodeFrame(payload, hbc)); }
  // The next frame the client sent; empty when none came within timeoutMs.
  Bytes readFrame(int timeoutMs = 3000) {
    Bytes h = peer.read(size_t(hbc), timeoutMs);
    if (h.size() != size_t(hbc)) return {};
    size_t n = proto::readUBE(h.data(), hbc);
    return n ? peer.read(n, timeoutMs) : Bytes{};
  }
};

}  // namespace onlinetest

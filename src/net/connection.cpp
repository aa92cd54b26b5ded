// The life of one online game on the client: choosing a game server, opening the connection,
// announcing ourselves, answering the challenge, the login packet, the setup message "a", the
// common header of every later message and its dispatch, and what a close or an error does.
//
//   connect              a fresh attempt (or a wait for the server list)
//   chooseGameServer     best cluster by ping, weighted draw inside it, fallback scan
//   gameSocketConnected  "c" out, login packet held back
//   receiveGameFrame     the challenge, then the common header and the lateness estimate
//   onSetupMessage       "a": arena values, protocol version, the game starts
//   gameSocketClosed     a drop during play empties the world
//   dispatchGameMessage  every message type to its handler
#include <algorithm>
#include <cmath>

#include "base/log.h"
#include "filter/censor.h"
#include "filter/filter_state.h"
#include "host/host.h"
#include "net/mode4_socket.h"
#include "net/net_client.h"
#include "net/net_events.h"
#include "net/text_units.h"
#include "proto/challenge.h"
#include "proto/messages.h"
#include "proto/wire.h"
#include "world/world.h"

namespace wrendal {

namespace {

constexpr double kNoPing = 9999999;
constexpr int kMaxNickUnits = 24;
constexpr int kDrawTries = 50;
constexpr double kConnectTimeoutMs = 2700;
// The lateness estimate stays within what a real link shows: messages a fifth of a second early
// at most (after a burst), under a second late.
constexpr double kEarliestLateness = -200;
constexpr double kLatestLateness = 800;

bool lowerEquals(const std::string& s, const char* word) {
  size_t n = std::char_traits<char>::length(word);
  if (s.size() != n) return false;
  for (size_t i = 0; i < n; ++i) {
    char c = s[i];
    if (c >= 'A' && c <= 'Z') c = char(c + 32);
    if (c != word[i]) return false;
  }
  return true;
}

}  // namespace

NetClient::NetClient(host::Host& host, World& world, NetEvents& events, const FilterState& filter)
    : host_(host), world_(world), events_(events), filter_(filter) {}

NetClient::~NetClient() = default;

void NetClient::connect() {
  // A fresh start (not a retry): the connect watch counts from here, and Cancel offers a way back.
  if (!connectUnderWay()) {
    connect_began_mtm = host_.nowMs();
    events_.connectStarted();
  }
  // no servers yet: the frame loop asks again once the list is in
  if (sos.empty()) {
    refetchServerListIfDue(host_.nowMs());
    if (!waiting_for_sos) {
      waiting_for_sos = true;
      sos_ready_after_mtm = -1;
    }
    return;
  }
  // waiting is over: an empty world and a new attempt
  waiting_for_sos = false;
  sos_ready_after_mtm = -1;
  events_.attemptStarting();
  connecting = true;
  start_connect_mtm = host_.nowMs();
  // (the reset has dropped the old socket already; this is for a socket made since)
  closeGameSocket();
  // a new socket, its callbacks bound to this game
  auto s = std::make_shared<Mode4Socket>(&tcpService());
  s->onConnect = [this](Mode4Socket& sock) { gameSocketConnected(sock); };
  s->onClose = [this](Mode4Socket& sock) { gameSocketClosed(sock); };
  s->onError = [](Mode4Socket&, const std::string& what) { base::logf("what? %s", what.c_str()); };
  s->receive = [this](Mode4Socket& sock, const std::vector<uint8_t>& f) {
    // frames still queued in an arrival after we gave the socket up are not ours any more
    if (&sock != ws.get()) return;
    receiveGameFrame(f.data(), f.size());
  };
  ws = s;
  // a server picked by hand wins over the automatic choice
  picked_by_hand = false;
  if (std::optional<PickedServer> picked = getSelectedServer()) {
    picked_by_hand = true;
    base::logf("connecting to %s:%d (picked by hand)", picked->ipAddress.c_str(), picked->port);
    s->connect(picked->ipAddress, picked->port);
    return;
  }
  if (!chooseGameServer()) {
    base::logf("connect: the server list holds no usable server");
    return;
  }
  base::logf("connecting to %s:%d (cluster %d)", gameServer->ip.c_str(), gameServer->po, gameServer->clu);
  s->connect(gameServer->ip, gameServer->po);
}

bool NetClient::chooseGameServer() {
  // every server starts unmeasured
  for (auto& so : sos)
    if (so) so->ptm = kNoPing;
  // the estimate counts the fastest sample twice; on a tie the higher cluster number wins
  ClusterRecord* best = nullptr;
  double bestPtm = 99999999;
  for (size_t n = clus.size(); n-- > 0;) {
    ClusterRecord* c = clus[n].get();
    if (!c || c->ptms.empty()) continue;
    double sum = 0, fastest = c->ptms.front();
    for (double t : c->ptms) {
      sum += t;
      fastest = std::min(fastest, t);
    }
    double est = (sum + fastest) / double(c->ptms.size() + 1);
    for (auto& so : sos)
      if (so && so->clu == int(n)) so->ptm = est;
    if (est < bestPtm) {
      bestPtm = est;
      best = c;
    }
  }
  // weighted draw inside the best cluster
  std::shared_ptr<ServerRecord> chosen;
  if (best && !best->sos.empty() && best->swg > 0) {
    for (int t = 0; t < kDrawTries && !chosen; ++t) {
      double m = 0;
      for (auto& so : best->sos) {
        m += double(so->wg) / best->swg;
        so->ptv = m;
      }
      best->sos.back()->ptv = 1;
      double v = world_.random();
      std::shared_ptr<ServerRecord> cand = best->sos.front();
      for (auto& so : best->sos)
        if (!so->tainted && so->ptv < v) cand = so;
      if (!cand->tainted) chosen = cand;
    }
  }
  // the weighted draw found one
  if (chosen) {
    gameServer = chosen;
    return true;
  }
  // fallback: a random server, bettered by any untainted busy one with a ping no worse
  std::erase(sos, nullptr);
  if (sos.empty()) return false;
  std::stable_sort(sos.begin(), sos.end(), [](const auto& a, const auto& b) { return a->po < b->po; });
  size_t k = std::min(sos.size() - 1, size_t(world_.random() * double(sos.size())));
  gameServer = sos[k];
  for (size_t i = sos.size(); i-- > 0;) {
    const auto& so = sos[i];
    if (!so->tainted && so->ptm <= gameServer->ptm && so->ac > 20) gameServer = so;
  }
  return true;
}

std::string NetClient::shownServerAddress() const {
  if (std::optional<PickedServer> picked = getSelectedServer()) return picked->ipAddress;
  return gameServer ? gameServer->ip : std::string();
}

void NetClient::markGameServerTainted() {
  if (gameServer) {
    gameServer->tainted = true;
    base::logf("no game after 2700 ms from %s:%d; trying another server", gameServer->ip.c_str(), gameServer->po);
  }
}

bool NetClient::closeGameSocket() {
  if (!ws) return false;
  // forget it first: its close handler then sees a socket that is no longer ours
  std::shared_ptr<Mode4Socket> s = std::move(ws);
  ws.reset();
  s->close();
  return true;
}

void NetClient::resetGameState() {
  cptm = 0;
  snake_md = false;
}

std::vector<uint8_t> NetClient::buildLoginPacket(std::string nick) {
  // the nickname: placeholder, the Android skin word, the length cap
  if (nick == "Nickname") nick.clear();
  if (device.android && lowerEquals(nick, "lanterns1987")) {
    events_.storeSetting("snakercv", "42");
    nick.clear();
  }
  std::u16string units = utf16Units(nick);
  if (units.size() > kMaxNickUnits) units.resize(kMaxNickUnits);
  world_.my_nick = utf8FromUnits(units);
  // a name the filter refuses goes out empty
  if (!filter_.gdnm(world_.my_nick)) {
    units.clear();
    if (device.ios) {
      world_.my_nick.clear();
      events_.nicknameRefused();
    }
  }
  std::vector<uint8_t> name = lowBytes(units);
  if (device.ios && Censor::ultraSafeHasBadWord(utf8FromUnits(units))) {
    world_.my_nick.clear();
    events_.nicknameRefused();
  }
  // the skin: the stored one, else one of the first nine
  int skin = std::min(8, int(world_.random() * 9));
  if (std::optional<long long> stored = events_.storedNumber("snakercv")) skin = int(*stored & 0xFF);
  // the packet: "s", version 8, skin, name
  return proto::encode(proto::LoginMessage{skin, std::string(name.begin(), name.end())}, world_.protocol_version);
}

void NetClient::gameSocketConnected(Mode4Socket& s) {
  if (&s != ws.get()) return;
  dsba = buildLoginPacket(events_.nicknameEntered());
  // say "c" and wait for the challenge
  s.sendBytes(proto::encode(proto::HelloMessage{}, world_.protocol_version));
  wtfk = true;
  events_.connectionOpened();
}

void NetClient::gameSocketClosed(Mode4Socket& s) {
  if (&s != ws.get()) return;
  if (!connected) {
    // A full server closes at once: move on to another on the next frame instead of waiting out
    // the time-out. Only once per server, so a list of full servers is not hammered; a server
    // picked by hand is simply tried again after the usual wait.
    if (connecting && !picked_by_hand && gameServer && !gameServer->tainted) {
      base::logf("%s:%d closed the connection before the game; trying another server", gameServer->ip.c_str(),
                 gameServer->po);
      start_connect_mtm = host_.nowMs() - kConnectTimeoutMs - 1;
    }
    return;
  }
  base::logf("the game server closed the connection");
  connected = false;
  events_.gameDropped("");
}

void NetClient::logRefusedMessage(const uint8_t* f, size_t n) {
  uint8_t t = n > 2 ? f[2] : 0;
  if (!short_logged[t]) {
    short_logged[t] = true;
    base::logf("ignored a short \"%c\" message: %zu bytes", t >= 32 && t < 127 ? char(t) : '?', n);
  }
}

void NetClient::receiveGameFrame(const uint8_t* f, size_t n) {
  // the challenge
  if (wtfk && n >= 4) {
    uint32_t caseBits = 0;
    for (int i = 0; i < 8; ++i)
      if (world_.random() < 0.5) caseBits |= 1u << i;
    std::string answer = proto::challengeAnswer(f, n, caseBits);
    if (ws) ws->send(answer);
    if (dsba) sendGameBytes(*dsba);
    dsba.reset();
    wtfk = false;
    return;
  }
  // a frame too short for the common header is ignored
  if (n < 2) return;
  // common header and the lateness estimate
  double stamp = proto::readU16(f);
  lptm = cptm;
  cptm = host_.nowMs();
  double d = lptm == 0 ? 0 : cptm - lptm;
  etm += std::clamp(d - stamp, -50.0, 50.0);
  // Stamps are the server's word: hostile ones must not drag the world seconds away.
  etm = std::clamp(etm, kEarliestLateness, kLatestLateness);
  if (n < 3) return;
  dispatchGameMessage(f, n);
}

void NetClient::dispatchGameMessage(const uint8_t* f, size_t n) {
  switch (f[2]) {
    case 'a': onSetupMessage(f, n); break;
    case 'e': case 'E': case '3': case '4': case '5': onTurnMessage(f, n); break;
    case 'h': onFullnessMessage(f, n); break;
    case 'r': onTailMessage(f, n); break;
    case 'g': case 'n': case 'G': case 'N': onMoveMessage(f, n); break;
    case 's': onSnakeMessage(f, n); break;
    case 'F': onFoodBatchMessage(f, n); break;
    case 'b': case 'f': onFoodMessage(f, n); break;
    case 'c': onFoodEatenMessage(f, n); break;
    case 'w': onSectorDropMessage(f, n); break;
    case 'y': onPreyMessage(f, n); break;
    case 'j': onPreyMoveMessage(f, n); break;
    case 'l': onLeaderboardMessage(f, n); break;
    case 'm': onTodaysLongestMessage(f, n); break;
    case 'v': onDeathMessage(f, n); break;
    case 'z': onLoopMessage(f, n); break;
    case 'p': onPong(); break;
    default: break;  // "W" and every letter we do not know
  }
}

int NetClient::protocolVersion() const { return world_.protocol_version; }

void NetClient::onSetupMessage(const uint8_t* f, size_t n) {
  proto::SetupMessage m;
  if (!decodeInbound(f, n, m)) return;
  connecting = false;
  connected = true;
  playing = true;
  // Values the world divides by or indexes with are kept at least 1.
  World& w = world_;
  w.gameRadius = std::max(1u, m.gameRadius);
  w.gameRadius98 = w.gameRadius * 0.98;
  int parts = int(std::max(1u, m.mscps));
  w.sector_size = int(std::max(1u, m.sectorSize));
  w.spangdv = std::max(0.1, m.spangdv);
  w.normalSpeed1 = m.normalSpeed1;
  w.normalSpeed2 = m.normalSpeed2;
  w.normalSpeed3 = m.normalSpeed3;
  w.mamu = m.mamu;
  w.mamu2 = m.mamu2;
  w.cst = m.cst;
  if (m.version >= 0) {
    w.protocol_version = m.version;
    if (w.protocol_version >= proto::kShortHeaderFromVersion && ws) ws->hbc = 2;
  }
  w.setGrowthSteps(parts);
  events_.gameStarted();  // the joystick goes back to its centre too
  base::logf("game on: arena radius %g, protocol %d", w.gameRadius, w.protocol_version);
}

}  // namespace wrendal

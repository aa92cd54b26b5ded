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
#include <algorithm>
#include <cmath>

#include "filter/censor.h"
#include "base/log.h"
#include "net/mode4_socket.h"
#include "net/text_units.h"
#include "proto/challenge.h"
#include "proto/messages.h"
#include "proto/wire.h"
#include "shell/main.h"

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

void Main::connect() {
  // A fresh start (not a retry): the connect watch counts from here, and Cancel offers a way back.
  if (!connectUnderWay()) {
    net.connect_began_mtm = stg.nowMs();
    menus.showCancelConnect(true);
  }
  // no servers yet: the frame loop asks again once the list is in
  if (net.sos.empty()) {
    refetchServerListIfDue();
    if (!waiting_for_sos) {
      waiting_for_sos = true;
      sos_ready_after_mtm = -1;
    }
    return;
  }
  // waiting is over: an empty world and a new attempt
  waiting_for_sos = false;
  sos_ready_after_mtm = -1;
  resetGame();
  connecting = true;
  start_connect_mtm = stg.nowMs();
  // (resetGame has dropped the old socket already; this is for a socket made since)
  closeGameSocket();
  // no music and no banner in a game
  stopBgSound();
  hideBannerAd();
  // a new socket, its callbacks bound to this game
  auto s = std::make_shared<Mode4Socket>(&tcpService());
  s->onConnect = [this](Mode4Socket& sock) { gameSocketConnected(sock); };
  s->onClose = [this](Mode4Socket& sock) { gameSocketClosed(sock); };
  s->onError = [](Mode4Socket&, const std::string& what) { base::logf("what? %s", what.c_str()); };
  s->receive = [this](Mode4Socket& sock, const std::vector<uint8_t>& f) {
    // frames still queued in an arrival after we gave the socket up are not ours any more
    if (&sock != net.ws.get()) return;
    receiveGameFrame(f.data(), f.size());
  };
  net.ws = s;
  // a server picked by hand wins over the automatic choice
  net.picked_by_hand = false;
  if (std::optional<PickedServer> picked = net.getSelectedServer()) {
    net.picked_by_hand = true;
    base::logf("connecting to %s:%d (picked by hand)", picked->ipAddress.c_str(), picked->port);
    s->connect(picked->ipAddress, picked->port);
    return;
  }
  if (!chooseGameServer()) {
    base::logf("connect: the server list holds no usable server");
    return;
  }
  base::logf("connecting to %s:%d (cluster %d)", net.gameServer->ip.c_str(), net.gameServer->po, net.gameServer->clu);
  s->connect(net.gameServer->ip, net.gameServer->po);
}

bool Main::chooseGameServer() {
  // every server starts unmeasured
  for (auto& so : net.sos)
    if (so) so->ptm = kNoPing;
  // the estimate counts the fastest sample twice; on a tie the higher cluster number wins
  ClusterRecord* best = nullptr;
  double bestPtm = 99999999;
  for (size_t n = net.clus.size(); n-- > 0;) {
    ClusterRecord* c = net.clus[n].get();
    if (!c || c->ptms.empty()) continue;
    double sum = 0, fastest = c->ptms.front();
    for (double t : c->ptms) {
      sum += t;
      fastest = std::min(fastest, t);
    }
    double est = (sum + fastest) / double(c->ptms.size() + 1);
    for (auto& so : net.sos)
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
      double v = random();
      std::shared_ptr<ServerRecord> cand = best->sos.front();
      for (auto& so : best->sos)
        if (!so->tainted && so->ptv < v) cand = so;
      if (!cand->tainted) chosen = cand;
    }
  }
  // the weighted draw found one
  if (chosen) {
    net.gameServer = chosen;
    return true;
  }
  // fallback: a random server, bettered by any untainted busy one with a ping no worse
  std::erase(net.sos, nullptr);
  if (net.sos.empty()) return false;
  std::stable_sort(net.sos.begin(), net.sos.end(), [](const auto& a, const auto& b) { return a->po < b->po; });
  size_t k = std::min(net.sos.size() - 1, size_t(random() * double(net.sos.size())));
  net.gameServer = net.sos[k];
  for (size_t i = net.sos.size(); i-- > 0;) {
    const auto& so = net.sos[i];
    if (!so->tainted && so->ptm <= net.gameServer->ptm && so->ac > 20) net.gameServer = so;
  }
  return true;
}

void Main::markGameServerTainted() {
  if (net.gameServer) {
    net.gameServer->tainted = true;
    base::logf("no game after 2700 ms from %s:%d; trying another server", net.gameServer->ip.c_str(), net.gameServer->po);
  }
}

bool Main::closeGameSocket() {
  if (!net.ws) return false;
  // forget it first: its close handler then sees a socket that is no longer ours
  std::shared_ptr<Mode4Socket> s = std::move(net.ws);
  net.ws.reset();
  s->close();
  return true;
}

void Main::resetNetGameState() {
  net.cptm = 0;
  net.snake_md = false;
}

std::vector<uint8_t> Main::buildLoginPacket(std::string nick) {
  // the nickname: placeholder, the Android skin word, the length cap
  if (nick == "Nickname") nick.clear();
  if (is_android && lowerEquals(nick, "lanterns1987")) {
    setSo("snakercv", "42");
    nick.clear();
  }
  std::u16string units = utf16Units(nick);
  if (units.size() > kMaxNickUnits) units.resize(kMaxNickUnits);
  my_nick = utf8FromUnits(units);
  // a name the filter refuses goes out empty
  if (!gdnm(my_nick)) {
    units.clear();
    if (is_ios) {
      my_nick.clear();
      want_erase_nick_tf = true;
    }
  }
  std::vector<uint8_t> name = lowBytes(units);
  if (is_ios && Censor::ultraSafeHasBadWord(utf8FromUnits(units))) {
    my_nick.clear();
    want_erase_nick_tf = true;
  }
  // the skin: the stored one, else one of the first nine
  int skin = std::min(8, int(random() * 9));
  long long stored = 0;
  if (storedNumber("snakercv", stored)) skin = int(stored & 0xFF);
  // the packet: "s", version 8, skin, name
  return proto::encode(proto::LoginMessage{skin, std::string(name.begin(), name.end())}, protocol_version);
}

void Main::gameSocketConnected(Mode4Socket& s) {
  if (&s != net.ws.get()) return;
  net.dsba = buildLoginPacket(menus.nicknameText());
  // say "c" and wait for the challenge
  s.sendBytes(proto::encode(proto::HelloMessage{}, protocol_version));
  net.wtfk = true;
  showGame();
}

void Main::gameSocketClosed(Mode4Socket& s) {
  if (&s != net.ws.get()) return;
  if (!connected) {
    // A full server closes at once: move on to another on the next frame instead of waiting out
    // the time-out. Only once per server, so a list of full servers is not hammered; a server
    // picked by hand is simply tried again after the usual wait.
    if (connecting && !net.picked_by_hand && net.gameServer && !net.gameServer->tainted) {
      base::logf("%s:%d closed the connection before the game; trying another server", net.gameServer->ip.c_str(),
                 net.gameServer->po);
      start_connect_mtm = stg.nowMs() - kConnectTimeoutMs - 1;
    }
    return;
  }
  base::logf("the game server closed the connection");
  connected = false;
  resetGame();
  menuAfterDrop();
}

void Main::menuAfterDrop() {
  // A champion's message can no longer be sent: the field fades out and the menu back in, as
  // when the server confirms it.
  if (menus.want_victory_message) {
    menus.victoryMessageDone();
    return;
  }
  // Nothing else would bring the menu back: let the game's exit passage run at once, without
  // an advert, and the deferred close tidy up after it.
  if (dead_mtm != -1) return;
  dead_mtm = stg.nowMs() - 1601;
  if (dead_mtm == -1) dead_mtm = -2;
  want_ad = false;
  endingScreens(false);
}

void Main::logRefusedMessage(const uint8_t* f, size_t n) {
  uint8_t t = n > 2 ? f[2] : 0;
  if (!net.short_logged[t]) {
    net.short_logged[t] = true;
    base::logf("ignored a short \"%c\" message: %zu bytes", t >= 32 && t < 127 ? char(t) : '?', n);
  }
}

void Main::receiveGameFrame(const uint8_t* f, size_t n) {
  // the challenge
  if (net.wtfk && n >= 4) {
    uint32_t caseBits = 0;
    for (int i = 0; i < 8; ++i)
      if (random() < 0.5) caseBits |= 1u << i;
    std::string answer = proto::challengeAnswer(f, n, caseBits);
    if (net.ws) net.ws->send(answer);
    if (net.dsba) net.sendGameBytes(*net.dsba);
    net.dsba.reset();
    net.wtfk = false;
    return;
  }
  // a frame too short for the common header is ignored
  if (n < 2) return;
  // common header and the lateness estimate
  double stamp = proto::readU16(f);
  net.lptm = net.cptm;
  net.cptm = stg.nowMs();
  double d = net.lptm == 0 ? 0 : net.cptm - net.lptm;
  etm += std::clamp(d - stamp, -50.0, 50.0);
  // Stamps are the server's word: hostile ones must not drag the world seconds away.
  etm = std::clamp(etm, kEarliestLateness, kLatestLateness);
  if (n < 3) return;
  dispatchGameMessage(f, n);
}

void Main::dispatchGameMessage(const uint8_t* f, size_t n) {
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

void Main::onSetupMessage(const uint8_t* f, size_t n) {
  proto::SetupMessage m;
  if (!decodeInbound(f, n, m)) return;
  connecting = false;
  connected = true;
  playing = true;
  showGameControls();  // the joystick goes back to its centre too
  // Values the world divides by or indexes with are kept at least 1.
  gameRadius = std::max(1u, m.gameRadius);
  gameRadius98 = gameRadius * 0.98;
  int parts = int(std::max(1u, m.mscps));
  sector_size = int(std::max(1u, m.sectorSize));
  spangdv = std::max(0.1, m.spangdv);
  normalSpeed1 = m.normalSpeed1;
  normalSpeed2 = m.normalSpeed2;
  normalSpeed3 = m.normalSpeed3;
  mamu = m.mamu;
  mamu2 = m.mamu2;
  cst = m.cst;
  if (m.version >= 0) {
    protocol_version = m.version;
    if (protocol_version >= proto::kShortHeaderFromVersion && net.ws) net.ws->hbc = 2;
  }
  setMscps(parts);
  menus.showCancelConnect(false);
  base::logf("game on: arena radius %g, protocol %d", gameRadius, protocol_version);
}

}  // namespace wrendal

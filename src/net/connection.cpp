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
  // 1. no servers yet: the frame loop asks again once the list is in
  if (sos.empty()) {
    if (!waiting_for_sos) {
      waiting_for_sos = true;
      sos_ready_after_mtm = -1;
    }
    return;
  }
  // 2. - 4.
  waiting_for_sos = false;
  sos_ready_after_mtm = -1;
  resetGame();
  connecting = true;
  start_connect_mtm = stg.nowMs();
  // 5. (resetGame has dropped the old socket already; this is for a socket made since)
  closeGameSocket();
  // 6.
  stopBgSound();
  hideBannerAd();
  // 7.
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
  // 8.
  if (std::optional<PickedServer> picked = getSelectedServer()) {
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

bool Main::chooseGameServer() {
  // 2.
  for (auto& so : sos)
    if (so) so->ptm = kNoPing;
  // 3. the estimate counts the fastest sample twice; on a tie the higher cluster number wins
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
  // 4. weighted draw inside the best cluster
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
  // 5.
  if (chosen) {
    gameServer = chosen;
    return true;
  }
  // 6. fallback: a random server, bettered by any untainted busy one with a ping no worse
  std::erase(sos, nullptr);
  if (sos.empty()) return false;
  std::stable_sort(sos.begin(), sos.end(), [](const auto& a, const auto& b) { return a->po < b->po; });
  size_t k = std::min(sos.size() - 1, size_t(random() * double(sos.size())));
  gameServer = sos[k];
  for (size_t i = sos.size(); i-- > 0;) {
    const auto& so = sos[i];
    if (!so->tainted && so->ptm <= gameServer->ptm && so->ac > 20) gameServer = so;
  }
  return true;
}

void Main::markGameServerTainted() {
  if (gameServer) {
    gameServer->tainted = true;
    base::logf("no game after 2700 ms from %s:%d; trying another server", gameServer->ip.c_str(), gameServer->po);
  }
}

bool Main::closeGameSocket() {
  if (!ws) return false;
  // forget it first: its close handler then sees a socket that is no longer ours
  std::shared_ptr<Mode4Socket> s = std::move(ws);
  ws.reset();
  s->close();
  return true;
}

void Main::resetNetGameState() {
  cptm = 0;
  snake_md = false;
}

std::vector<uint8_t> Main::buildLoginPacket(std::string nick) {
  // 1. - 4.
  if (nick == "Nickname") nick.clear();
  if (is_android && lowerEquals(nick, "lanterns1987")) {
    setSo("snakercv", "42");
    nick.clear();
  }
  std::u16string units = utf16Units(nick);
  if (units.size() > kMaxNickUnits) units.resize(kMaxNickUnits);
  my_nick = utf8FromUnits(units);
  // 5., 6.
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
  // 7.
  int skin = std::min(8, int(random() * 9));
  long long stored = 0;
  if (storedNumber("snakercv", stored)) skin = int(stored & 0xFF);
  // 8.
  return proto::encode(proto::LoginMessage{skin, std::string(name.begin(), name.end())}, protocol_version);
}

void Main::gameSocketConnected(Mode4Socket& s) {
  if (&s != ws.get()) return;
  dsba = buildLoginPacket(nicknameText());
  // 9., 10.
  s.sendBytes(proto::encode(proto::HelloMessage{}, protocol_version));
  wtfk = true;
  showGame();
}

void Main::gameSocketClosed(Mode4Socket& s) {
  if (&s != ws.get() || !connected) return;
  base::logf("the game server closed the connection");
  connected = false;
  resetGame();
  menuAfterDrop();
}

void Main::menuAfterDrop() {
  // A champion's message can no longer be sent: the field fades out and the menu back in, as
  // when the server confirms it.
  if (want_victory_message) {
    want_victory_message = false;
    want_hide_victory = 1;
    hvfr = 0;
    disableBtn(savemsgbtn);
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

void Main::sendGameBytes(const std::vector<uint8_t>& payload) {
  if (ws) ws->sendBytes(payload);
}

void Main::logRefusedMessage(const uint8_t* f, size_t n) {
  uint8_t t = n > 2 ? f[2] : 0;
  if (!short_logged[t]) {
    short_logged[t] = true;
    base::logf("ignored a short \"%c\" message: %zu bytes", t >= 32 && t < 127 ? char(t) : '?', n);
  }
}

void Main::receiveGameFrame(const uint8_t* f, size_t n) {
  // 1. the challenge
  if (wtfk && n >= 4) {
    uint32_t caseBits = 0;
    for (int i = 0; i < 8; ++i)
      if (random() < 0.5) caseBits |= 1u << i;
    std::string answer = proto::challengeAnswer(f, n, caseBits);
    if (ws) ws->send(answer);
    if (dsba) sendGameBytes(*dsba);
    dsba.reset();
    wtfk = false;
    return;
  }
  // 2.
  if (n < 2) return;
  // 3. common header and the lateness estimate
  double stamp = proto::readU16(f);
  lptm = cptm;
  cptm = stg.nowMs();
  double d = lptm == 0 ? 0 : cptm - lptm;
  etm += std::clamp(d - stamp, -50.0, 50.0);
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
    if (protocol_version >= proto::kShortHeaderFromVersion && ws) ws->hbc = 2;
  }
  setMscps(parts);
  base::logf("game on: arena radius %g, protocol %d", gameRadius, protocol_version);
}

}  // namespace wrendal

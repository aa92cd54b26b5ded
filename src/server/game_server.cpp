// One game server on its own thread: accepting clients, the handshake, the arena's steps and each
// player's message stream.
//
//   Session            one client: framing, the handshake states, what it sends us, its queue;
//                      a WebSocket client's bytes pass through its WsLink first
//   Impl::login        a checked login packet becomes a snake and the setup message
//   Impl::tick         one arena step, deaths, views, the leaderboard, time-outs
//   Impl::record       today's longest snake and its owner's message
#include "server/game_server.h"

#include <algorithm>
#include <asio.hpp>
#include <atomic>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <fstream>
#include <future>
#include <list>
#include <map>
#include <random>
#include <set>
#include <sys/socket.h>
#include <thread>

#include "proto/challenge.h"
#include "proto/constants.h"
#include "proto/frame.h"
#include "proto/messages.h"
#include "proto/text_clean.h"
#include "rules/constants.h"
#include "server/day_scores.h"
#include "server/event_log.h"
#include "server/interval_stamps.h"
#include "server/line_budget.h"
#include "server/outlet.h"
#include "server/views.h"
#include "server/views_messages.h"
#include "server/ws_link.h"

namespace server {

namespace {

using Bytes = std::vector<uint8_t>;
using tcp = asio::ip::tcp;

// No frame a client sends comes near this: the victory message is 142 bytes at most.
constexpr size_t kMaxInboundFrame = 512;
constexpr size_t kMaxNick = 24;
constexpr size_t kMaxVictoryMessage = 140;
constexpr size_t kChallengeBytes = 24;
// A client sends at most about 20 frames a second (heading, boost, ping); a burst of
// kFloodBurst frames is let through, refilled at kFloodRate a second.
constexpr double kFloodBurst = 80;
constexpr double kFloodRate = 40;
constexpr double kLeaderboardEveryMs = 1000;
constexpr int kLeaderboardRows = 10;
constexpr int kTickReportMs = 10000;
constexpr uint64_t kRefreshEvery = 4;

// A fullness as the client reads it back: at most a whole part (the field holds no more), in the
// field's steps. Scores worked out from it are the ones the clients show.
double sentFraction(double fam) { return std::round(std::clamp(fam, 0.0, 1.0) * 16777215) / 16777215; }

// 1234567 -> "1,234,567"
std::string grouped(uint64_t n) {
  std::string digits = std::to_string(n), out;
  for (size_t i = 0; i < digits.size(); ++i) {
    if (i > 0 && (digits.size() - i) % 3 == 0) out += ',';
    out += digits[i];
  }
  return out;
}

double threadCpuMs() {
  timespec ts{};
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &ts);
  return double(ts.tv_sec) * 1000 + double(ts.tv_nsec) / 1e6;
}

int64_t dayNumber() {
  using namespace std::chrono;
  return duration_cast<hours>(system_clock::now().time_since_epoch()).count() / 24;
}

}  // namespace

std::vector<std::string> loadBotNames(const std::string& path) {
  std::vector<std::string> names;
  std::ifstream in(path, std::ios::binary);
  std::string line;
  while (std::getline(in, line)) {
    if (!line.empty() && line.back() == '\r') line.pop_back();
    if (line.empty() || line.size() > 48) continue;
    bool printable = true;
    for (char c : line) printable = printable && c >= 32 && c <= 126;
    if (printable) names.push_back(line);
  }
  return names;
}

class Core;

class Session : public std::enable_shared_from_this<Session> {
 public:
  enum class State { Hello, Answer, Login, Playing, Dead, Closed };

  Session(Core& srv, tcp::socket s, std::string address, double now, bool wsOnly)
      : started_(now), address_(std::move(address)), srv_(srv), socket_(std::move(s)), wsOnly_(wsOnly) {
    std::error_code ec;
    auto ep = socket_.remote_endpoint(ec);
    peer_ = ec ? std::string("?") : ep.address().to_string() + ":" + std::to_string(ep.port());
    socket_.set_option(tcp::no_delay(true), ec);
    outlet_ = std::make_shared<Outlet>(socket_.native_handle());
  }
  ~Session() {
    // the socket may still be in a sender thread's hands: it closes it when it lets go
    if (state != State::Closed) outlet_->close(releaseSocket());
  }

  void start();
  void close(const char* why);
  void flushNow() { flush(); }
  size_t outletUnsent() const { return outlet_->unsent(); }

  // Queues one message with the common header; the stamp is the time since the previous one.
  void send(const Bytes& m, double now);
  void sendRaw(const Bytes& payload);  // the challenge: no common header

  State state = State::Hello;
  int snakeId = 0;
  std::string nick;
  int skin = 0;
  int inWidth = proto::kDefaultHeaderBytes, outWidth = proto::kDefaultHeaderBytes;
  double started_ = 0, deadAt = 0, lastLeaderboard = -1e18;
  double cx = 0, cy = 0;  // where the view is centred (the head, or where it died)
  int viewSct = 2;
  bool mayLeaveMessage = false, messageStored = false;
  std::unique_ptr<View> view;
  std::string peer_;
  std::string address_;  // the peer's address without its port: what admission counts by
  enum class Counted { None, Pending, Player } counted = Counted::None;
  std::list<Session*>::iterator inPool;  // its place among its address's handshakes, while Pending
  uint64_t serial = 0;
  double heardAt = 0;  // the last frame it sent
  // Whether its socket takes what is waiting: bytes handed to the outlet in all, the part of them
  // the kernel had taken at the last look, and when that last grew.
  uint64_t handed = 0, takenSeen = 0;
  double takenAt = 0;
  bool waitingForMessage() const { return state == State::Dead && mayLeaveMessage && !messageStored; }

 private:
  void read();
  void handle(Bytes&& f);
  void handleGame(const Bytes& f);
  bool spend(double t, int frames);
  // A WebSocket client's read: false once its link has ended (and the session with it).
  bool unwrap(const uint8_t*& data, size_t& n);
  void wsEnded();
  void flush();
  void writeNow();
  int releaseSocket();

  Core& srv_;
  tcp::socket socket_;
  std::array<uint8_t, 4096> buf_{};
  proto::FrameAssembler frames_;
  Bytes challenge_;
  // what is sent, gathered until the end of a tick (or of a read); then handed to the outlet
  Bytes queued_;
  std::shared_ptr<Outlet> outlet_;
  bool holding_ = false;      // frames of one read are being handled: their answers go together
  bool waitingRoom_ = false;  // the game thread writes itself and the socket was full
  IntervalStamps stamps_;
  double tokens_ = kFloodBurst, tokensAt_ = 0;
  // WebSocket: on a port of its own every client speaks it; on the game port, those whose first
  // bytes are a handshake
  bool wsOnly_ = false, sniffed_ = false;
  std::unique_ptr<WsLink> ws_;
  Bytes wsStream_;  // the stream bytes of one read
  Bytes wsWire_;    // the protocol's own answers, and each flush's binary message
};

class Core {
 public:
  GameServerConfig cfg;
  asio::io_context io;
  tcp::acceptor acceptor{io};
  tcp::acceptor wsAcceptor{io};  // WebSocket only, when it has a port of its own
  asio::steady_timer timer{io};
  std::thread thread;
  Senders senders{cfg.sendThreads};  // before the sessions: their outlets may outlive them there
  WsEndpoint ws{cfg.wsOrigins};      // before the sessions: their links use it
  Arena arena;
  ViewIndex viewIndex;  // before the sessions: their views leave it as they go
  std::vector<std::shared_ptr<Session>> sessions;
  std::chrono::steady_clock::time_point t0 = std::chrono::steady_clock::now();
  double simTime = 0;  // arena time, in whole steps
  std::random_device challengeBits;
  // today's longest
  struct Record {
    int64_t day = -1;
    int score = 0, sct = 0;
    double fam = 0;
    std::string name, message;
    uint64_t owner = 0;  // the session that set it
    DayScores games;     // how long the day's games ended
  } record;
  uint64_t sessionSerial = 0;
  // for the operator
  TickTimes tickTimes;
  // the same ticks in the thread's own CPU time: on a busy machine a tick's wall time also holds
  // the time the thread waited for a core
  TickTimes tickCpuTimes;
  uint64_t bytesIn = 0, bytesOut = 0;

  // --- admission
  struct AddressUse {
    int pending = 0, players = 0;
    std::list<Session*> handshakes;  // oldest first
  };
  std::map<std::string, AddressUse> byAddress;
  // the same counts ordered, to find the busiest address at once
  std::set<std::pair<int, std::string>> byPending, byPlayers;
  int pending = 0, players = 0;
  struct Counters {
    std::atomic<uint64_t> refusedFull{0}, refusedPending{0}, refusedPerAddress{0}, refusedDraining{0},
        handshakeTimeouts{0}, slowReaders{0}, silent{0}, evicted{0};
  } counters;
  // draining: the games go on, but nobody new comes in
  std::atomic<bool> draining{false};
  LiveFigures live;
  LineBudget lines;  // every line a peer can cause goes through it
  // refusals since the last summary line
  double refusalWindowStart = -1;
  uint64_t refusalsInWindow = 0;
  std::set<std::string> refusedAddresses;
  uint64_t failedHandshakes = 0;  // in the same window
  std::string lastHandshakeFailure;

  explicit Core(const GameServerConfig& c) : cfg(c), arena(c.arena, c.seed) {
    arena.setBotNames(c.botNames);
    cfg.arena = arena.params();  // with the radius the arena settled on, for "a"
  }

  // A line a peer's doing causes: written unless too many of its kind came this period.
  bool mayLog(const char* kind) { return lines.allow(kind, now()); }

  double now() const {
    if (cfg.clock) return cfg.clock();
    return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count();
  }

  asio::steady_timer acceptPause{io}, wsAcceptPause{io};

  // Each wake-up takes every connection already queued, so that a connect-and-close loop cannot
  // leave an honest newcomer waiting in the listen queue.
  void accept(tcp::acceptor& acceptor, asio::steady_timer& acceptPause, bool wsOnly) {
    acceptor.async_accept([this, &acceptor, &acceptPause, wsOnly](std::error_code ec, tcp::socket s) {
      if (!acceptor.is_open()) return;
      if (ec) {
        if (ec == asio::error::operation_aborted) return;
        // out of descriptors, say: try again soon rather than spin
        if (mayLog("accept_failed")) logEvent("accept_failed").kv("server", cfg.port).kv("why", ec.message());
        acceptPause.expires_after(std::chrono::milliseconds(20));
        acceptPause.async_wait([this, &acceptor, &acceptPause, wsOnly](std::error_code wec) {
          if (!wec) accept(acceptor, acceptPause, wsOnly);
        });
        return;
      }
      admit(std::move(s), wsOnly);
      for (int i = 0; i < 256; ++i) {
        tcp::socket more(io);
        std::error_code mec;
        acceptor.accept(more, mec);
        if (mec) break;
        admit(std::move(more), wsOnly);
      }
      accept(acceptor, acceptPause, wsOnly);
    });
  }

  void recount(std::set<std::pair<int, std::string>>& order, const std::string& address, int before, int after) {
    if (before > 0) order.erase({before, address});
    if (after > 0) order.insert({after, address});
  }
  void addPending(const std::string& address, AddressUse& use, int d) {
    recount(byPending, address, use.pending, use.pending + d);
    use.pending += d;
    pending += d;
  }
  void addPlayers(const std::string& address, AddressUse& use, int d) {
    recount(byPlayers, address, use.players, use.players + d);
    use.players += d;
    players += d;
  }

  // The oldest handshake of the address with the most, if the newcomer's address has fewer.
  Session* handshakeToEvict(const AddressUse& newcomer) {
    if (byPending.empty()) return nullptr;
    const auto& [most, address] = *byPending.rbegin();
    if (newcomer.pending >= most) return nullptr;
    auto it = byAddress.find(address);
    return it == byAddress.end() || it->second.handshakes.empty() ? nullptr : it->second.handshakes.front();
  }

  // With every player slot taken: a player of the address with the most, if that holds at least
  // two more than the newcomer's (so that a server of one player an address stays as it is).
  // Of that address's players, a dead one goes first, then the one silent the longest.
  // The busiest address, when a newcomer from `address` may take the place of one of its players.
  const std::string* crowdedFor(const std::string& address) const {
    if (byPlayers.empty()) return nullptr;
    const auto& [most, busiest] = *byPlayers.rbegin();
    auto it = byAddress.find(address);
    const int own = it == byAddress.end() ? 0 : it->second.players;
    return own + 2 > most ? nullptr : &busiest;
  }
  Session* playerToEvict(const std::string& address) {
    const std::string* crowded = crowdedFor(address);
    if (!crowded) return nullptr;
    const std::string busiest = *crowded;
    Session* pick = nullptr;
    auto rankOf = [](const Session& x) { return x.state == Session::State::Dead && !x.waitingForMessage() ? 0 : 1; };
    for (auto& sp : sessions) {
      Session& x = *sp;
      if (x.counted != Session::Counted::Player || x.address_ != busiest) continue;
      if (!pick || rankOf(x) < rankOf(*pick) || (rankOf(x) == rankOf(*pick) && x.heardAt < pick->heardAt)) pick = &x;
    }
    return pick;
  }

  // A new connection waits in the handshake pool, which is separate from the players' slots, so
  // a flood of connections that never log in cannot keep an honest player out.
  void admit(tcp::socket s, bool wsOnly) {
    std::error_code ec;
    auto ep = s.remote_endpoint(ec);
    std::string address = ec ? std::string("?") : ep.address().to_string();
    AddressUse& use = byAddress[address];
    std::atomic<uint64_t>* refusal = nullptr;
    Session* evict = nullptr;
    if (draining) refusal = &counters.refusedDraining;
    else if (players >= cfg.maxClients && !crowdedFor(address)) refusal = &counters.refusedFull;
    else if ((cfg.maxPendingPerAddress > 0 && use.pending >= cfg.maxPendingPerAddress) ||
             (cfg.maxPlayersPerAddress > 0 && use.players >= cfg.maxPlayersPerAddress))
      refusal = &counters.refusedPerAddress;
    else if (pending >= cfg.maxPending && !(evict = handshakeToEvict(use))) refusal = &counters.refusedPending;
    if (refusal) {
      if (use.pending == 0 && use.players == 0) byAddress.erase(address);
      refuse(s, address, *refusal);
      return;
    }
    if (evict) {
      ++counters.evicted;
      evict->close("made room for a newcomer");
    }
    auto session = std::make_shared<Session>(*this, std::move(s), address, now(), wsOnly);
    session->serial = ++sessionSerial;
    session->counted = Session::Counted::Pending;
    session->inPool = use.handshakes.insert(use.handshakes.end(), session.get());
    addPending(address, use, 1);
    sessions.push_back(session);
    session->start();
  }

  // Closed at once, so that the client moves on to another server straight away. One log line
  // per summary period, however many there are.
  void refuse(tcp::socket& s, const std::string& address, std::atomic<uint64_t>& counter) {
    ++counter;
    std::error_code ignored;
    s.shutdown(tcp::socket::shutdown_both, ignored);
    s.close(ignored);
    noteRefusal(address);
  }

  void noteRefusal(const std::string& address) {
    if (refusalWindowStart < 0) refusalWindowStart = now();
    ++refusalsInWindow;
    if (refusedAddresses.size() < 100000) refusedAddresses.insert(address);
  }

  void noteFailedHandshake(const char* why) {
    if (refusalWindowStart < 0) refusalWindowStart = now();
    ++failedHandshakes;
    lastHandshakeFailure = why;
  }

  void logRefusals(double t, bool force) {
    lines.roll(t, force);
    if (refusalWindowStart < 0 || (!force && t - refusalWindowStart < cfg.refusalSummaryMs)) return;
    const double seconds = std::max(1.0, std::round((t - refusalWindowStart) / 1000));
    char text[160];
    if (refusalsInWindow > 0) {
      std::snprintf(text, sizeof text, "refused %s connection%s from %s address%s in the last %.0f s",
                    grouped(refusalsInWindow).c_str(), refusalsInWindow == 1 ? "" : "s",
                    grouped(refusedAddresses.size()).c_str(), refusedAddresses.size() == 1 ? "" : "es", seconds);
      logEvent("connections_refused").kv("server", cfg.port).kv("summary", text).kv("count", refusalsInWindow)
          .kv("addresses", uint64_t(refusedAddresses.size())).kv("players", players).kv("connecting", pending);
    }
    if (failedHandshakes > 0) {
      std::snprintf(text, sizeof text, "%s connection%s closed before logging in in the last %.0f s",
                    grouped(failedHandshakes).c_str(), failedHandshakes == 1 ? "" : "s", seconds);
      logEvent("handshakes_failed").kv("server", cfg.port).kv("summary", text).kv("count", failedHandshakes)
          .kv("last_why", lastHandshakeFailure);
    }
    refusalsInWindow = failedHandshakes = 0;
    refusedAddresses.clear();
    refusalWindowStart = -1;
  }

  // Leaves the pool a session is counted in.
  void uncount(Session& s) {
    auto it = byAddress.find(s.address_);
    if (it == byAddress.end()) {
      s.counted = Session::Counted::None;
      return;
    }
    AddressUse& use = it->second;
    if (s.counted == Session::Counted::Pending) {
      use.handshakes.erase(s.inPool);
      addPending(s.address_, use, -1);
    } else if (s.counted == Session::Counted::Player) {
      addPlayers(s.address_, use, -1);
    }
    s.counted = Session::Counted::None;
    if (use.pending <= 0 && use.players <= 0) byAddress.erase(it);
  }

  // A finished handshake takes a player's slot, if one is free or fairly made free.
  bool takePlayerSlot(Session& s) {
    const AddressUse& use = byAddress[s.address_];
    std::atomic<uint64_t>* refusal = nullptr;
    Session* evict = nullptr;
    if (draining) refusal = &counters.refusedDraining;
    else if (cfg.maxPlayersPerAddress > 0 && use.players >= cfg.maxPlayersPerAddress)
      refusal = &counters.refusedPerAddress;
    else if (players >= cfg.maxClients && !(evict = playerToEvict(s.address_))) refusal = &counters.refusedFull;
    if (refusal) {
      ++*refusal;
      noteRefusal(s.address_);
      return false;
    }
    if (evict) {
      ++counters.evicted;
      evict->close("made room for a newcomer");
    }
    uncount(s);
    s.counted = Session::Counted::Player;
    addPlayers(s.address_, byAddress[s.address_], 1);
    return true;
  }

  void schedule() {
    if (cfg.clock) return;  // a test's clock: the test calls for each tick
    // ticks keep their rate, whatever each one took; one that is late runs at once
    const auto now = std::chrono::steady_clock::now();
    auto next = ticking ? timer.expiry() + std::chrono::milliseconds(cfg.tickMs) : now;
    ticking = true;
    if (next < now) next = now;
    timer.expires_at(next);
    timer.async_wait([this](std::error_code ec) {
      if (ec) return;
      const auto began = std::chrono::steady_clock::now();
      const double cpuBegan = threadCpuMs();
      tick();
      const double ms = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - began).count();
      tickTimes.add(ms);
      live.tickSeconds.observe(ms / 1000);
      tickCpuTimes.add(threadCpuMs() - cpuBegan);
      schedule();
    });
  }

  bool ticking = false;

  // Challenges are not part of the game's play, so they need not follow --seed: each one is new.
  Bytes challengeFor() {
    Bytes c(kChallengeBytes);
    for (auto& b : c) b = uint8_t(challengeBits());
    return c;
  }

  const Record& today() {
    if (record.day != dayNumber()) {
      record = Record{};
      record.day = dayNumber();
    }
    return record;
  }

  void sendRecord(Session& s, double t) {
    const Record& r = today();
    if (r.score > 0) s.send(msg::todaysLongest(r.sct, r.fam, r.name, r.message), t);
  }

  void broadcastRecord(double t) {
    for (auto& s : sessions)
      if (s->state == Session::State::Playing || s->state == Session::State::Dead) sendRecord(*s, t);
  }

  void login(Session& s) {
    const double t = now();
    if (!takePlayerSlot(s)) {
      s.close("no player slot free");
      return;
    }
    s.snakeId = arena.addPlayer(s.nick, s.skin);
    if (!s.snakeId) {
      s.close("no room in the arena");
      return;
    }
    const ArenaSnake* own = arena.snake(s.snakeId);
    s.cx = own->xx;
    s.cy = own->yy;
    s.viewSct = own->sct;
    s.state = Session::State::Playing;
    s.heardAt = s.takenAt = t;
    s.view = std::make_unique<View>(cfg.protocol, &viewIndex);
    s.send(msg::setup(cfg.arena, cfg.protocol), t);
    // the client reads every frame after "a" with 2-byte headers, and writes them so
    if (cfg.protocol >= proto::kShortHeaderFromVersion) s.outWidth = s.inWidth = 2;
    if (mayLog("login")) logEvent("login").kv("server", cfg.port).kv("peer", s.peer_).kv("snake", s.snakeId).kv("nick", s.nick);
    std::vector<msg::Bytes> out;
    s.view->update(arena, {}, s.snakeId, s.cx, s.cy, s.viewSct, out);
    for (const auto& m : out) s.send(m, t);
    sendLeaderboard(s, t);
    sendRecord(s, t);
  }

  void died(Session& s, const ArenaEvent& e, double t) {
    s.state = Session::State::Dead;
    s.deadAt = t;
    s.cx = e.x;
    s.cy = e.y;
    const int score = arena.lengthScore(e.sct, sentFraction(e.fam));
    const Record& r = today();
    const bool champion = cfg.arena.victoryMinScore >= 0
                              ? score > r.score && score >= cfg.arena.victoryMinScore
                              : r.games.qualifies(score, r.score);
    record.games.note(score);
    if (champion) {
      record.score = score;
      record.sct = e.sct;
      record.fam = sentFraction(e.fam);
      record.name = s.nick;
      record.message.clear();
      record.owner = s.serial;
      s.mayLeaveMessage = true;
      s.send(msg::death(1), t);
      broadcastRecord(t);
    } else {
      s.send(msg::death(0), t);
    }
    if (mayLog("died")) logEvent("died").kv("server", cfg.port).kv("peer", s.peer_).kv("snake", s.snakeId).kv("length", score);
  }

  void victoryMessage(Session& s, const std::string& text) {
    if (!s.mayLeaveMessage || s.messageStored) {
      if (mayLog("message_ignored"))
        logEvent("message_ignored").kv("server", cfg.port).kv("peer", s.peer_).kv("why", "may not leave a victory message");
      return;
    }
    s.messageStored = true;
    const double t = now();
    // the record may have passed to someone else meanwhile (or to a new day)
    if (today().owner == s.serial && record.message.empty()) record.message = proto::cleanWireText(text, kMaxVictoryMessage);
    s.send(msg::death(2), t);
    broadcastRecord(t);
  }

  // The arena's snakes by score, worked out once a tick for every board sent in it.
  std::vector<const ArenaSnake*> ranked;
  std::vector<int> rankOf;  // by snake id (they fit two bytes): place from 1, 0 for none
  std::vector<int> rankedIds;  // where rankOf holds a place
  std::vector<msg::LeaderRow> topRows;
  std::vector<std::pair<int, size_t>> scored;
  std::vector<const ArenaSnake*> rankOrder;
  double rankedAt = -1;

  void rank(double t) {
    if (rankedAt == t) return;
    rankedAt = t;
    for (int id : rankedIds) rankOf[size_t(id)] = 0;  // the last ranking's places only
    rankedIds.clear();
    ranked.clear();
    for (const auto& o : arena.snakes())
      if (!o->dead) ranked.push_back(o.get());
    // ranked by the scores the clients will work out from the rows, so the board reads in order
    scored.resize(ranked.size());
    for (size_t i = 0; i < ranked.size(); ++i)
      scored[i] = {arena.lengthScore(ranked[i]->sct, sentFraction(ranked[i]->fam)), i};
    std::stable_sort(scored.begin(), scored.end(), [](const auto& a, const auto& b) { return a.first > b.first; });
    rankOrder.resize(ranked.size());
    for (size_t k = 0; k < scored.size(); ++k) rankOrder[k] = ranked[scored[k].second];
    ranked.swap(rankOrder);
    topRows.clear();
    for (size_t k = 0; k < ranked.size(); ++k) {
      const ArenaSnake& o = *ranked[k];
      if (!o.bot && o.id > 0) {
        if (size_t(o.id) >= rankOf.size()) rankOf.resize(size_t(o.id) + 1, 0);
        rankOf[size_t(o.id)] = int(k) + 1;
        rankedIds.push_back(o.id);
      }
      if (k < size_t(kLeaderboardRows)) topRows.push_back({o.sct, sentFraction(o.fam), msg::skinColour(o.skin), o.nick});
    }
  }

  void sendLeaderboard(Session& s, double t) {
    s.lastLeaderboard = t;
    rank(t);
    int ownRow = 0, place = 0;
    if (s.state == Session::State::Playing) {
      if (s.snakeId > 0 && size_t(s.snakeId) < rankOf.size()) place = rankOf[size_t(s.snakeId)];
      if (place <= kLeaderboardRows) ownRow = place;
    }
    s.send(msg::leaderboard(ownRow, place, int(ranked.size()), topRows), t);
  }

  // The tick times, with who is there, in a log line every kTickReportMs.
  std::chrono::steady_clock::time_point tickReportAt = std::chrono::steady_clock::now();

  void reportTicks() {
    const auto end = std::chrono::steady_clock::now();
    if (end - tickReportAt < std::chrono::milliseconds(kTickReportMs)) return;
    tickReportAt = end;
    int players = 0, bots = 0;
    for (const auto& o : arena.snakes()) (o->bot ? bots : players) += !o->dead;
    logEvent("ticks").kv("server", cfg.port).kv("p50_ms", tickTimes.percentile(50))
        .kv("p99_ms", tickTimes.percentile(99)).kv("cpu_p50_ms", tickCpuTimes.percentile(50))
        .kv("cpu_p99_ms", tickCpuTimes.percentile(99)).kv("send_cpu_p50_ms", senders.cpuPercentile(50))
        .kv("send_cpu_p99_ms", senders.cpuPercentile(99)).kv("send_threads", senders.threads())
        .kv("ticks", uint64_t(tickTimes.count()))
        .kv("clients", uint64_t(sessions.size())).kv("players", players).kv("bots", bots)
        .kv("pellets", uint64_t(arena.foodCount()));
  }

  std::vector<View*> concerned;
  SharedMessages sharedMessages{cfg.protocol};
  Outbox out;  // one session's messages of a step, while they are sent
  uint64_t stepCount = 0;
  bool batching = false;  // during a tick: sessions write once, at its end

  void tick() {
    const double t = now();
    batching = true;
    rankedAt = -1;
    // whole steps of arena time, catching up a little when the thread was held up
    int steps = 0;
    while (simTime + cfg.tickMs <= t && steps < 4) {
      simTime += cfg.tickMs;
      const auto& events = arena.step(simTime, cfg.tickMs);
      ++steps;
      ++stepCount;
      for (const ArenaEvent& e : events) {
        if (e.kind != ArenaEvent::Kind::Died) continue;
        for (auto& s : sessions)
          if (s->state == Session::State::Playing && s->snakeId == e.id) died(*s, e, t);
      }
      // each event only to the views that hold what it is about, in order; what they receive
      // alike is made once
      for (const ArenaEvent& e : events) {
        const auto* holders = viewIndex.concerned(arena, e);
        if (!holders || holders->empty()) continue;
        concerned.assign(holders->begin(), holders->end());  // a view may let go while it is told
        sharedMessages.next();
        for (View* v : concerned) v->apply(arena, e, v->outbox, sharedMessages);
      }
      for (auto& s : sessions) {
        if (s->state != Session::State::Playing && s->state != Session::State::Dead) continue;
        if (s->state == Session::State::Playing)
          if (const ArenaSnake* own = arena.snake(s->snakeId)) {
            s->cx = own->xx;
            s->cy = own->yy;
            s->viewSct = own->sct;
          }
        // what comes into or leaves a view is looked for every kRefreshEvery steps, a quarter of
        // the views at a time: a square that moves 3 units a step can wait that long
        if ((stepCount + s->serial) % kRefreshEvery == 0)
          s->view->refresh(arena, s->state == Session::State::Playing ? s->snakeId : 0, s->cx, s->cy, s->viewSct,
                           s->view->outbox);
        out.swap(s->view->outbox);  // a send may close the session and drop its view
        out.forEach([&](const msg::Bytes& m) { s->send(m, t); });
        out.clear();
      }
      sharedMessages.clear();
    }
    if (simTime + 4 * cfg.tickMs < t) simTime = t - cfg.tickMs;  // too far behind: let it go
    for (auto& s : sessions) {
      switch (s->state) {
        case Session::State::Hello:
        case Session::State::Answer:
        case Session::State::Login:
          if (t - s->started_ > cfg.handshakeTimeoutMs) {
            ++counters.handshakeTimeouts;
            s->close("handshake timed out");
          }
          break;
        case Session::State::Playing:
          if (!stillThere(*s, t)) break;
          if (t - s->lastLeaderboard >= kLeaderboardEveryMs) sendLeaderboard(*s, t);
          break;
        case Session::State::Dead:
          if (!stillThere(*s, t)) break;
          if (t - s->deadAt > (s->waitingForMessage() ? cfg.victoryTimeoutMs : cfg.deadTimeoutMs))
            s->close("dead and idle");
          break;
        case Session::State::Closed:
          break;
      }
    }
    batching = false;
    for (auto& s : sessions) s->flushNow();
    senders.kick();
    std::erase_if(sessions, [](const std::shared_ptr<Session>& s) { return s->state == Session::State::Closed; });
    logRefusals(t, false);
    reportTicks();
    publish();
  }

  uint64_t publishCount = 0;
  void publish() {
    live.players.store(players, std::memory_order_relaxed);
    live.connections.store(int(sessions.size()), std::memory_order_relaxed);
    live.bytesIn.store(bytesIn, std::memory_order_relaxed);
    live.bytesOut.store(bytesOut, std::memory_order_relaxed);
    if (publishCount++ % 16 == 0) {
      int bots = 0;
      for (const auto& o : arena.snakes()) bots += o->bot && !o->dead;
      live.bots.store(bots, std::memory_order_relaxed);
    }
    live.lastTickMs.store(steadyMs(), std::memory_order_relaxed);
  }

  // A slot is held only by a client that reads its stream and says something now and then;
  // false once s is dropped.
  bool stillThere(Session& s, double t) {
    const size_t unsent = s.outletUnsent();
    const uint64_t taken = s.handed - unsent;
    if (unsent == 0 || taken != s.takenSeen) {
      s.takenSeen = taken;
      s.takenAt = t;
    } else if (t - s.takenAt > cfg.stallTimeoutMs) {
      ++counters.slowReaders;
      if (mayLog("slow_reader"))
        logEvent("slow_reader").kv("server", cfg.port).kv("peer", s.peer_).kv("behind_bytes", uint64_t(unsent))
            .kv("stalled_ms", t - s.takenAt);
      s.close("not reading its stream");
      return false;
    }
    if (t - s.heardAt > cfg.silentTimeoutMs) {
      ++counters.silent;
      s.close("silent");
      return false;
    }
    return true;
  }

  void dropSnakeOf(Session& s) {
    if (s.snakeId && s.state == Session::State::Playing) arena.removeSnake(s.snakeId);
  }
};

struct GameServer::Impl : Core {
  using Core::Core;
};

void Session::start() {
  // the kernel's share of a client's stream stays small, so that our queue's cap decides when a
  // client that does not read is dropped
  std::error_code ec;
  socket_.set_option(asio::socket_base::send_buffer_size(srv_.cfg.socketSendBuffer), ec);
  read();
}

void Session::close(const char* why) {
  if (state == State::Closed) return;
  // Connections that never logged in come and go by the thousand in a flood: they go into the
  // summary line, not one line each.
  if (counted == Counted::Player) {
    if (srv_.mayLog("closing")) logEvent("closing").kv("server", srv_.cfg.port).kv("peer", peer_).kv("why", why);
  } else {
    srv_.noteFailedHandshake(why);
  }
  srv_.dropSnakeOf(*this);
  srv_.uncount(*this);
  state = State::Closed;
  view.reset();  // out of the server's index of views at once
  queued_.clear();
  if (ws_) {
    // a WebSocket client is told why (a close frame, or the refusal of its handshake), unless
    // part of a message is still on its way: the words would land inside it
    ws_->close(std::strcmp(why, "server stopping") == 0, wsWire_);
    if (!wsWire_.empty() && outlet_->unsent() == 0 &&
        ::send(socket_.native_handle(), wsWire_.data(), wsWire_.size(), MSG_DONTWAIT | MSG_NOSIGNAL) < 0) {
      // the peer is gone or its socket full: it learns of the end from the connection
    }
    wsWire_.clear();
  }
  outlet_->close(releaseSocket());
}

// The socket's descriptor, out of Asio's hands (its reads are cancelled), for the outlet to close
// once no sender thread holds it; -1 if Asio keeps it, to close it itself.
int Session::releaseSocket() {
  std::error_code ec;
  const int fd = socket_.release(ec);
  return ec ? -1 : fd;
}

void Session::read() {
  auto self = shared_from_this();
  socket_.async_read_some(asio::buffer(buf_), [this, self](std::error_code ec, size_t n) {
    if (state == State::Closed) return;
    if (ec) {
      close(ec == asio::error::eof ? "client left" : ec.message().c_str());
      return;
    }
    srv_.bytesIn += n;
    const uint8_t* data = buf_.data();
    if (!sniffed_) {
      sniffed_ = true;
      if (wsOnly_ || looksLikeWebSocket(buf_[0])) ws_ = std::make_unique<WsLink>(srv_.ws);
    }
    if (ws_ && !unwrap(data, n)) return;
    frames_.append(data, n);
    holding_ = true;
    auto result = frames_.drain([this] { return inWidth; },
                                [this](Bytes&& f) {
                                  if (state != State::Closed) handle(std::move(f));
                                },
                                kMaxInboundFrame);
    holding_ = false;
    if (state == State::Closed) return;
    if (!srv_.batching) flush();
    if (result == proto::FrameAssembler::Result::Oversize) {
      if (srv_.mayLog("oversize_frame")) logEvent("oversize_frame").kv("server", srv_.cfg.port).kv("peer", peer_).kv("bytes", frames_.oversizeLength());
      close("oversize frame");
      return;
    }
    read();
  });
}

// The flood allowance: false (and the session closed) once it is spent.
bool Session::spend(double t, int frames) {
  tokens_ = std::min(kFloodBurst, tokens_ + (t - tokensAt_) * kFloodRate / 1000);
  tokensAt_ = t;
  if ((tokens_ -= frames) < 0) {
    close("flooding");
    return false;
  }
  return true;
}

bool Session::unwrap(const uint8_t*& data, size_t& n) {
  wsStream_.clear();
  const bool live = ws_->feed(data, n, wsStream_, wsWire_);
  if (!live) {
    wsEnded();
    return false;
  }
  // the peer's pings cost what frames cost: the library answers each
  if (const int pings = ws_->takePings(); pings > 0 && !spend(srv_.now(), pings)) return false;
  data = wsStream_.data();
  n = wsStream_.size();
  return true;
}

void Session::wsEnded() {
  const WsLink::Problem p = ws_->problem();
  const char* why = wsProblemName(p);
  if (p != WsLink::Problem::Left && srv_.mayLog(why))
    logEvent(p == WsLink::Problem::ForeignOrigin ? "websocket_refused" : "websocket_dropped")
        .kv("server", srv_.cfg.port).kv("peer", peer_).kv("why", why).kv("detail", ws_->detail());
  close(p == WsLink::Problem::Left ? "client left" : why);
}

void Session::handle(Bytes&& f) {
  const double t = srv_.now();
  if (!spend(t, 1)) return;
  switch (state) {
    case State::Hello:
      if (proto::HelloMessage hello; !proto::decode(f.data(), f.size(), srv_.cfg.protocol, hello)) {
        close("expected \"c\"");
        return;
      }
      challenge_ = srv_.challengeFor();
      sendRaw(challenge_);
      state = State::Answer;
      return;
    case State::Answer: {
      std::string_view answer(reinterpret_cast<const char*>(f.data()), f.size());
      if (!proto::verifyChallengeAnswer(challenge_.data(), challenge_.size(), answer)) {
        close("wrong challenge answer");
        return;
      }
      state = State::Login;
      return;
    }
    case State::Login: {
      proto::LoginMessage login;
      if (!proto::decode(f.data(), f.size(), srv_.cfg.protocol, login)) {
        close("bad login packet");
        return;
      }
      skin = login.skin;
      nick = proto::cleanWireText(login.nick, kMaxNick);
      srv_.login(*this);
      return;
    }
    case State::Playing:
    case State::Dead:
      handleGame(f);
      return;
    case State::Closed:
      return;
  }
}

void Session::handleGame(const Bytes& f) {
  const double t = srv_.now();
  heardAt = t;
  const bool alive = state == State::Playing;
  using Kind = proto::ClientMessage::Kind;
  const proto::ClientMessage m = proto::decodeClientMessage(f.data(), f.size(), srv_.cfg.protocol);
  switch (m.kind) {
    case Kind::Heading:
      if (alive) srv_.arena.steer(snakeId, proto::headingAngle(m.heading.steps, srv_.cfg.protocol));
      return;
    case Kind::Boost:
      if (alive) srv_.arena.setBoost(snakeId, m.boost.on);
      return;
    case Kind::Ping:
      send(msg::pong(), t);
      return;
    case Kind::Victory:
      srv_.victoryMessage(*this, m.victory.text);
      return;
    case Kind::Nothing:  // 252 and a lone 255 mean nothing; they are let pass
      return;
    case Kind::Unknown:
      break;
  }
  if (srv_.mayLog("unknown_message")) logEvent("unknown_message").kv("server", srv_.cfg.port).kv("peer", peer_).kv("bytes", f.size())
      .kv("first", int(f[0]));
  close("malformed message");
}

void Session::send(const Bytes& m, double now) {
  if (state == State::Closed) return;
  const size_t n = m.size() + 2;
  if (outWidth < 4 && n >= (size_t(1) << (8 * outWidth))) {
    if (srv_.mayLog("message_too_long")) logEvent("message_too_long").kv("server", srv_.cfg.port).kv("bytes", n).kv("header_bytes", outWidth);
    return;
  }
  const uint32_t stamp = stamps_.next(now);
  const size_t at = queued_.size();
  queued_.resize(at + size_t(outWidth) + 2 + m.size());
  uint8_t* p = queued_.data() + at;
  for (int i = outWidth - 1; i >= 0; --i) *p++ = uint8_t(uint64_t(n) >> (8 * i));
  *p++ = uint8_t(stamp >> 8);
  *p++ = uint8_t(stamp);
  if (!m.empty()) std::memcpy(p, m.data(), m.size());
  if (queued_.size() + outlet_->unsent() > srv_.cfg.maxQueuedBytes) {
    ++srv_.counters.slowReaders;
    if (srv_.mayLog("slow_reader")) logEvent("slow_reader").kv("server", srv_.cfg.port).kv("peer", peer_)
        .kv("behind_bytes", uint64_t(queued_.size() + outlet_->unsent()));
    close("not reading its stream");
    return;
  }
  // a tick writes each client's messages in one go, at its end; a read, once its frames are handled
  if (!srv_.batching && !holding_) flush();
}

void Session::sendRaw(const Bytes& payload) {
  Bytes frame = proto::encodeFrame(payload, outWidth);
  queued_.insert(queued_.end(), frame.begin(), frame.end());
  if (!srv_.batching && !holding_) flush();
}

void Session::flush() {
  if (state == State::Closed) return;
  if (const int err = outlet_->error()) {
    close(std::strerror(err));
    return;
  }
  if (ws_) {
    // the stream gathered goes out as one binary message, after the protocol's own answers
    if (!queued_.empty()) ws_->send(queued_.data(), queued_.size(), wsWire_);
    queued_.clear();
    queued_.swap(wsWire_);
  }
  if (queued_.empty()) return;
  // everything gathered goes out in one write
  srv_.bytesOut += queued_.size();
  handed += queued_.size();
  const bool tell = outlet_->hand(queued_);
  if (srv_.senders.threads() > 0) {
    if (tell) srv_.senders.post(outlet_, serial);
    if (!srv_.batching) srv_.senders.kick();
    return;
  }
  writeNow();
}

// The game thread writing itself: at once while the socket has room, else when it has.
void Session::writeNow() {
  if (waitingRoom_) return;
  if (outlet_->writeSome()) {
    if (const int err = outlet_->error()) close(std::strerror(err));
    return;
  }
  waitingRoom_ = true;
  auto self = shared_from_this();
  socket_.async_wait(tcp::socket::wait_write, [this, self](std::error_code ec) {
    waitingRoom_ = false;
    if (state == State::Closed) return;
    if (ec) {
      close(ec.message().c_str());
      return;
    }
    writeNow();
  });
}

GameServer::GameServer(GameServerConfig cfg) : cfg_(std::move(cfg)) {}

GameServer::~GameServer() { stop(); }

bool GameServer::start() {
  if (impl_) return true;
  impl_ = std::make_unique<Impl>(cfg_);
  std::error_code ec;
  auto addr = asio::ip::make_address(cfg_.host, ec);
  if (ec) {
    logEvent("listen_failed").kv("address", cfg_.host).kv("why", "bad address");
    impl_.reset();
    return false;
  }
  // the game port, and WebSocket's own port when it has one; the accept loops take what is
  // queued without waiting
  auto listen = [&](tcp::acceptor& a, int port) {
    const tcp::endpoint ep(addr, uint16_t(port));
    a.open(ep.protocol(), ec);
    if (!ec) a.set_option(asio::socket_base::reuse_address(true), ec);
    if (!ec) a.bind(ep, ec);
    if (!ec) a.listen(asio::socket_base::max_listen_connections, ec);
    if (ec) {
      logEvent("listen_failed").kv("address", cfg_.host).kv("port", port).kv("why", ec.message());
      return -1;
    }
    a.non_blocking(true, ec);
    return int(a.local_endpoint().port());
  };
  port_ = listen(impl_->acceptor, cfg_.port);
  if (port_ > 0 && cfg_.wsPort >= 0) wsPort_ = listen(impl_->wsAcceptor, cfg_.wsPort);
  if (port_ < 0 || (cfg_.wsPort >= 0 && wsPort_ < 0)) {
    port_ = 0;
    wsPort_ = -1;
    impl_.reset();
    return false;
  }
  impl_->cfg.port = port_;
  impl_->lines.setOwner("game server " + std::to_string(port_));
  impl_->live.capacity = cfg_.maxClients;
  impl_->publish();
  impl_->accept(impl_->acceptor, impl_->acceptPause, false);
  if (wsPort_ >= 0) impl_->accept(impl_->wsAcceptor, impl_->wsAcceptPause, true);
  impl_->schedule();
  impl_->thread = std::thread([this] { impl_->io.run(); });
  return true;
}

void GameServer::stop() {
  if (!impl_) return;
  withArena([this](Arena&) {
    std::error_code ec;
    impl_->acceptor.close(ec);
    impl_->wsAcceptor.close(ec);
    impl_->acceptPause.cancel();
    impl_->wsAcceptPause.cancel();
    impl_->timer.cancel();
    for (auto& s : impl_->sessions) s->close("server stopping");
    impl_->sessions.clear();
    impl_->logRefusals(impl_->now(), true);
  });
  impl_->io.stop();
  if (impl_->thread.joinable()) impl_->thread.join();
  impl_.reset();
}

void GameServer::withArena(const std::function<void(Arena&)>& fn) {
  if (!impl_) return;
  std::promise<void> done;
  asio::post(impl_->io, [&] {
    fn(impl_->arena);
    done.set_value();
  });
  done.get_future().wait();
}

AdmissionCounts GameServer::admissionCounts() const {
  AdmissionCounts c;
  if (!impl_) return c;
  c.refusedFull = impl_->counters.refusedFull;
  c.refusedPending = impl_->counters.refusedPending;
  c.refusedPerAddress = impl_->counters.refusedPerAddress;
  c.refusedDraining = impl_->counters.refusedDraining;
  c.handshakeTimeouts = impl_->counters.handshakeTimeouts;
  c.slowReaders = impl_->counters.slowReaders;
  c.silent = impl_->counters.silent;
  c.evicted = impl_->counters.evicted;
  return c;
}

void GameServer::drain() {
  if (impl_) impl_->draining = true;
}

const LiveFigures* GameServer::live() const { return impl_ ? &impl_->live : nullptr; }

void GameServer::tickNow() {
  if (!impl_) return;
  std::promise<void> done;
  asio::post(impl_->io, [&] {
    impl_->tick();
    done.set_value();
  });
  done.get_future().wait();
}

GameServerStats GameServer::stats() {
  GameServerStats st;
  withArena([&](Arena& arena) {
    const Core& c = *impl_;
    for (const auto& s : c.sessions)
      st.players += s->state == Session::State::Playing || s->state == Session::State::Dead;
    st.connections = int(c.sessions.size());
    st.capacity = c.cfg.maxClients;
    for (const auto& o : arena.snakes()) st.bots += o->bot && !o->dead;
    st.refused = c.counters.refusedFull + c.counters.refusedPending + c.counters.refusedPerAddress +
                 c.counters.refusedDraining;
    st.bytesIn = c.bytesIn;
    st.bytesOut = c.bytesOut;
    st.tickP50Ms = c.tickTimes.percentile(50);
    st.tickP99Ms = c.tickTimes.percentile(99);
    st.uptimeMs = c.now();
  });
  return st;
}

size_t GameServer::sessionCount() {
  size_t n = 0;
  withArena([&](Arena&) { n = impl_->sessions.size(); });
  return n;
}

}  // namespace server

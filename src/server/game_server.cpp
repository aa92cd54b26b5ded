// One game server on its own thread: accepting clients, the handshake, the arena's steps and each
// player's message stream.
//
//   Session            one client: framing, the handshake states, what it sends us, its queue
//   Impl::login        a checked login packet becomes a snake and the setup message
//   Impl::tick         one arena step, deaths, views, the leaderboard, time-outs
//   Impl::record       today's longest snake and its owner's message
#include "server/game_server.h"

#include <algorithm>
#include <asio.hpp>
#include <chrono>
#include <cmath>
#include <fstream>
#include <future>
#include <random>
#include <thread>

#include "proto/challenge.h"
#include "proto/constants.h"
#include "proto/frame.h"
#include "proto/messages.h"
#include "rules/constants.h"
#include "server/day_scores.h"
#include "server/event_log.h"
#include "server/interval_stamps.h"
#include "server/views.h"
#include "server/views_messages.h"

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
// A client that lets this much of its stream pile up unread is dropped.
constexpr size_t kMaxQueued = size_t(8) << 20;
constexpr double kLeaderboardEveryMs = 1000;
constexpr int kLeaderboardRows = 10;
constexpr int kTickReportMs = 10000;
constexpr uint64_t kRefreshEvery = 4;

// A fullness as the client reads it back: at most a whole part (the field holds no more), in the
// field's steps. Scores worked out from it are the ones the clients show.
double sentFraction(double fam) { return std::round(std::clamp(fam, 0.0, 1.0) * 16777215) / 16777215; }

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

  Session(Core& srv, tcp::socket s, double now) : started_(now), srv_(srv), socket_(std::move(s)) {
    std::error_code ec;
    auto ep = socket_.remote_endpoint(ec);
    peer_ = ec ? std::string("?") : ep.address().to_string() + ":" + std::to_string(ep.port());
    socket_.set_option(tcp::no_delay(true), ec);
  }

  void start() { read(); }
  void close(const char* why);
  void flushNow() { flush(); }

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
  uint64_t serial = 0;

 private:
  void read();
  void handle(Bytes&& f);
  void handleGame(const Bytes& f);
  void flush();

  Core& srv_;
  tcp::socket socket_;
  std::array<uint8_t, 4096> buf_{};
  proto::FrameAssembler frames_;
  Bytes challenge_;
  Bytes queued_, inflight_;
  bool writing_ = false;
  IntervalStamps stamps_;
  double tokens_ = kFloodBurst, tokensAt_ = 0;
};

class Core {
 public:
  GameServerConfig cfg;
  asio::io_context io;
  tcp::acceptor acceptor{io};
  asio::steady_timer timer{io};
  std::thread thread;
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
  uint64_t bytesIn = 0, bytesOut = 0, refused = 0;

  explicit Core(const GameServerConfig& c) : cfg(c), arena(c.arena, c.seed) {
    arena.setBotNames(c.botNames);
    cfg.arena = arena.params();  // with the radius the arena settled on, for "a"
  }

  double now() const {
    if (cfg.clock) return cfg.clock();
    return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count();
  }

  void accept() {
    acceptor.async_accept([this](std::error_code ec, tcp::socket s) {
      if (!acceptor.is_open()) return;
      if (!ec && int(sessions.size()) >= cfg.maxClients) {
        logEvent("connection_refused").kv("server", cfg.port).kv("why", "full").kv("clients", sessions.size());
        std::error_code ignored;
        s.close(ignored);
        ++refused;
      } else if (!ec) {
        auto session = std::make_shared<Session>(*this, std::move(s), now());
        session->serial = ++sessionSerial;
        sessions.push_back(session);
        session->start();
      }
      accept();
    });
  }

  void schedule() {
    if (cfg.clock) return;  // a test's clock: the test calls for each tick
    timer.expires_after(std::chrono::milliseconds(cfg.tickMs));
    timer.async_wait([this](std::error_code ec) {
      if (ec) return;
      const auto began = std::chrono::steady_clock::now();
      tick();
      tickTimes.add(std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - began).count());
      schedule();
    });
  }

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
    s.view = std::make_unique<View>(cfg.protocol, &viewIndex);
    s.send(msg::setup(cfg.arena, cfg.protocol), t);
    // the client reads every frame after "a" with 2-byte headers, and writes them so
    if (cfg.protocol >= proto::kShortHeaderFromVersion) s.outWidth = s.inWidth = 2;
    logEvent("login").kv("server", cfg.port).kv("peer", s.peer_).kv("snake", s.snakeId).kv("nick", s.nick);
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
    logEvent("died").kv("server", cfg.port).kv("peer", s.peer_).kv("snake", s.snakeId).kv("length", score);
  }

  void victoryMessage(Session& s, const std::string& text) {
    if (!s.mayLeaveMessage || s.messageStored) {
      logEvent("message_ignored").kv("server", cfg.port).kv("peer", s.peer_)
          .kv("why", "may not leave a victory message");
      return;
    }
    s.messageStored = true;
    const double t = now();
    // the record may have passed to someone else meanwhile (or to a new day)
    if (today().owner == s.serial && record.message.empty()) record.message = text.substr(0, kMaxVictoryMessage);
    s.send(msg::death(2), t);
    broadcastRecord(t);
  }

  // The arena's snakes by score, worked out once a tick for every board sent in it.
  std::vector<const ArenaSnake*> ranked;
  std::unordered_map<int, int> rankOf;  // snake id → place, from 1
  std::vector<msg::LeaderRow> topRows;
  double rankedAt = -1;

  void rank(double t) {
    if (rankedAt == t) return;
    rankedAt = t;
    ranked.clear();
    for (const auto& o : arena.snakes())
      if (!o->dead) ranked.push_back(o.get());
    // ranked by the scores the clients will work out from the rows, so the board reads in order
    std::vector<std::pair<int, size_t>> scored(ranked.size());
    for (size_t i = 0; i < ranked.size(); ++i)
      scored[i] = {arena.lengthScore(ranked[i]->sct, sentFraction(ranked[i]->fam)), i};
    std::stable_sort(scored.begin(), scored.end(), [](const auto& a, const auto& b) { return a.first > b.first; });
    std::vector<const ArenaSnake*> order(ranked.size());
    for (size_t k = 0; k < scored.size(); ++k) order[k] = ranked[scored[k].second];
    ranked.swap(order);
    rankOf.clear();
    topRows.clear();
    for (size_t k = 0; k < ranked.size(); ++k) {
      const ArenaSnake& o = *ranked[k];
      if (!o.bot) rankOf[o.id] = int(k) + 1;
      if (k < size_t(kLeaderboardRows)) topRows.push_back({o.sct, sentFraction(o.fam), msg::skinColour(o.skin), o.nick});
    }
  }

  void sendLeaderboard(Session& s, double t) {
    s.lastLeaderboard = t;
    rank(t);
    int ownRow = 0, place = 0;
    if (s.state == Session::State::Playing) {
      auto it = rankOf.find(s.snakeId);
      if (it != rankOf.end()) place = it->second;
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
        .kv("p99_ms", tickTimes.percentile(99)).kv("ticks", uint64_t(tickTimes.count()))
        .kv("clients", uint64_t(sessions.size())).kv("players", players).kv("bots", bots)
        .kv("pellets", uint64_t(arena.foodCount()));
  }

  std::vector<View*> concerned;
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
      // each event only to the views that hold what it is about, in order
      for (const ArenaEvent& e : events) {
        const auto* holders = viewIndex.concerned(arena, e);
        if (!holders || holders->empty()) continue;
        concerned.assign(holders->begin(), holders->end());  // a view may let go while it is told
        for (View* v : concerned) v->apply(arena, e, v->outbox);
      }
      std::vector<msg::Bytes> out;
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
        for (const auto& m : out) s->send(m, t);
        out.clear();
      }
    }
    if (simTime + 4 * cfg.tickMs < t) simTime = t - cfg.tickMs;  // too far behind: let it go
    for (auto& s : sessions) {
      switch (s->state) {
        case Session::State::Hello:
        case Session::State::Answer:
        case Session::State::Login:
          if (t - s->started_ > cfg.handshakeTimeoutMs) s->close("handshake timed out");
          break;
        case Session::State::Playing:
          if (t - s->lastLeaderboard >= kLeaderboardEveryMs) sendLeaderboard(*s, t);
          break;
        case Session::State::Dead:
          if (t - s->deadAt > (s->mayLeaveMessage && !s->messageStored ? cfg.victoryTimeoutMs : cfg.deadTimeoutMs))
            s->close("dead and idle");
          break;
        case Session::State::Closed:
          break;
      }
    }
    batching = false;
    for (auto& s : sessions) s->flushNow();
    std::erase_if(sessions, [](const std::shared_ptr<Session>& s) { return s->state == Session::State::Closed; });
    reportTicks();
  }

  void dropSnakeOf(Session& s) {
    if (s.snakeId && s.state == Session::State::Playing) arena.removeSnake(s.snakeId);
  }
};

struct GameServer::Impl : Core {
  using Core::Core;
};

void Session::close(const char* why) {
  if (state == State::Closed) return;
  logEvent("closing").kv("server", srv_.cfg.port).kv("peer", peer_).kv("why", why);
  srv_.dropSnakeOf(*this);
  state = State::Closed;
  view.reset();  // out of the server's index of views at once
  std::error_code ec;
  socket_.shutdown(tcp::socket::shutdown_both, ec);
  socket_.close(ec);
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
    frames_.append(buf_.data(), n);
    auto result = frames_.drain([this] { return inWidth; },
                                [this](Bytes&& f) {
                                  if (state != State::Closed) handle(std::move(f));
                                },
                                kMaxInboundFrame);
    if (state == State::Closed) return;
    if (result == proto::FrameAssembler::Result::Oversize) {
      logEvent("oversize_frame").kv("server", srv_.cfg.port).kv("peer", peer_).kv("bytes", frames_.oversizeLength());
      close("oversize frame");
      return;
    }
    read();
  });
}

void Session::handle(Bytes&& f) {
  const double t = srv_.now();
  tokens_ = std::min(kFloodBurst, tokens_ + (t - tokensAt_) * kFloodRate / 1000);
  tokensAt_ = t;
  if ((tokens_ -= 1) < 0) {
    close("flooding");
    return;
  }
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
      nick = login.nick.substr(0, kMaxNick);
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
  logEvent("unknown_message").kv("server", srv_.cfg.port).kv("peer", peer_).kv("bytes", f.size())
      .kv("first", int(f[0]));
  close("malformed message");
}

void Session::send(const Bytes& m, double now) {
  if (state == State::Closed) return;
  const size_t n = m.size() + 2;
  if (outWidth < 4 && n >= (size_t(1) << (8 * outWidth))) {
    logEvent("message_too_long").kv("server", srv_.cfg.port).kv("bytes", n).kv("header_bytes", outWidth);
    return;
  }
  const uint32_t stamp = stamps_.next(now);
  for (int i = outWidth - 1; i >= 0; --i) queued_.push_back(uint8_t(uint64_t(n) >> (8 * i)));
  queued_.push_back(uint8_t(stamp >> 8));
  queued_.push_back(uint8_t(stamp));
  queued_.insert(queued_.end(), m.begin(), m.end());
  if (!srv_.batching) flush();  // a tick writes each client's messages in one go, at its end
}

void Session::sendRaw(const Bytes& payload) {
  Bytes frame = proto::encodeFrame(payload, outWidth);
  queued_.insert(queued_.end(), frame.begin(), frame.end());
  flush();
}

void Session::flush() {
  if (writing_ || queued_.empty() || state == State::Closed) return;
  if (queued_.size() > kMaxQueued) {
    close("not reading its stream");
    return;
  }
  // everything queued goes out in one write; what comes meanwhile waits for the next
  inflight_.swap(queued_);
  queued_.clear();
  srv_.bytesOut += inflight_.size();
  writing_ = true;
  auto self = shared_from_this();
  asio::async_write(socket_, asio::buffer(inflight_), [this, self](std::error_code ec, size_t) {
    writing_ = false;
    inflight_.clear();
    if (state == State::Closed) return;
    if (ec) {
      close(ec.message().c_str());
      return;
    }
    flush();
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
  tcp::endpoint ep(addr, uint16_t(cfg_.port));
  auto& a = impl_->acceptor;
  a.open(ep.protocol(), ec);
  if (!ec) a.set_option(asio::socket_base::reuse_address(true), ec);
  if (!ec) a.bind(ep, ec);
  if (!ec) a.listen(asio::socket_base::max_listen_connections, ec);
  if (ec) {
    logEvent("listen_failed").kv("address", cfg_.host).kv("port", cfg_.port).kv("why", ec.message());
    impl_.reset();
    return false;
  }
  port_ = a.local_endpoint().port();
  impl_->cfg.port = port_;
  impl_->accept();
  impl_->schedule();
  impl_->thread = std::thread([this] { impl_->io.run(); });
  return true;
}

void GameServer::stop() {
  if (!impl_) return;
  withArena([this](Arena&) {
    std::error_code ec;
    impl_->acceptor.close(ec);
    impl_->timer.cancel();
    for (auto& s : impl_->sessions) s->close("server stopping");
    impl_->sessions.clear();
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
    st.refused = c.refused;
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

// wrendal-loadtest's clients, speaking through the shared message codecs of proto/messages.h. All
// of them share one thread and one io_context:
//
//   Client          one protocol client: connect, handshake, the stream it holds, what it sends
//   Run::pulse      every 25 ms: pings, steering, boosting, reconnects, trial caps
//   Run::measure    the measured stretch: bytes, pongs, the server's CPU and memory
//   Client::steerAsNewcomer  a player's steering: clear of what it holds, towards pellets
#include "loadtest/load_run.h"

#include <asio.hpp>
#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <deque>
#include <fstream>
#include <memory>
#include <random>
#include <sstream>
#include <unistd.h>
#include <unordered_map>
#include <unordered_set>

#include "proto/challenge.h"
#include "proto/constants.h"
#include "proto/frame.h"
#include "proto/messages.h"
#include "proto/wire.h"
#include "rules/constants.h"
#include "loadtest/ws_client.h"

namespace loadtest {

namespace {

using tcp = asio::ip::tcp;
using Bytes = std::vector<uint8_t>;
using Clock = std::chrono::steady_clock;

constexpr double kPingEveryMs = 300;  // as the game client does, one outstanding at a time
constexpr double kWindowMs = 10000;   // what a newcomer sees in its first 10 s
// The bound handed to FrameAssembler::drain in read(), where a result other than Ok drops the
// connection.
constexpr size_t kMaxFrame = size_t(1) << 16;

// A value of -1 means it could not be read; runLoad works out a CPU percentage only when both of
// its samples have cpuS >= 0.
struct ProcSample {
  double cpuS = -1, rssMb = -1, peakMb = -1;
};

// Reads Linux's /proc. A pid of 0 or less, or a process that has gone, leaves the figures at -1
// and is not treated as an error.
ProcSample sampleProcess(int pid) {
  ProcSample s;
  if (pid <= 0) return s;
  std::ifstream st("/proc/" + std::to_string(pid) + "/stat");
  std::string line;
  if (std::getline(st, line)) {
    // fields after the command name, which is in brackets and may hold spaces
    auto close = line.rfind(')');
    if (close != std::string::npos) {
      std::istringstream in(line.substr(close + 2));
      std::string f;
      std::vector<std::string> fields;
      while (in >> f) fields.push_back(f);
      // fields[0] is the state letter, the third field of the stat line, so fields[11] and
      // fields[12] are the 14th and 15th: user and system time in clock ticks. With 100 ticks a
      // second, 250 and 50 make 3.0 s.
      if (fields.size() > 13) {
        double ticks = double(sysconf(_SC_CLK_TCK));
        s.cpuS = (std::stod(fields[11]) + std::stod(fields[12])) / ticks;
      }
    }
  }
  std::ifstream status("/proc/" + std::to_string(pid) + "/status");
  while (std::getline(status, line)) {
    long kb = 0;
    // VmRSS is the memory resident now, VmHWM its highest so far. Both patterns are tried on each
    // line, and a line that matches neither changes nothing.
    if (std::sscanf(line.c_str(), "VmRSS: %ld kB", &kb) == 1) s.rssMb = kb / 1024.0;
    if (std::sscanf(line.c_str(), "VmHWM: %ld kB", &kb) == 1) s.peakMb = kb / 1024.0;
  }
  return s;
}

class Run;

// Owned through shared_ptr: each asynchronous handler captures `self`, so the object outlives the
// operations still pending on its socket and buffers.
class Client : public std::enable_shared_from_this<Client> {
 public:
  // Idle waits for reconnectAt, Hello lasts from the TCP connection to the decoded setup message,
  // and Gone is final. pulse() starts connections from Idle only, and read handlers that come back
  // in Idle or Gone do nothing.
  enum class State { Idle, Connecting, Hello, Playing, Gone };

  Client(Run& run, int index, uint64_t seed, bool newcomer)
      : run_(run), index_(index), newcomer_(newcomer), rng_(seed), socket_(ioOf(run)) {}

  void connect();
  void pulse(double now);
  void finish();
  State state() const { return state_; }
  // Earliest time, in ms on Run's clock, at which pulse() may connect this client. runLoad sets
  // the first one to stagger the arrivals.
  double reconnectAt = 0;

 private:
  // Run is still incomplete here, so the constructor reaches its io_context through this function,
  // defined after Run.
  static asio::io_context& ioOf(Run& r);
  void read();
  void handle(const Bytes& f);
  void handleGame(const uint8_t* body, size_t n);
  void send(Bytes payload);
  void flush();
  void endGame(bool died);
  void lostConnection();
  // Packs the sector's column and row the way the 'w' message is looked up. With sectors of 480,
  // the place (1000, 500) is in column 2, row 1, which gives 0x20001.
  uint32_t sectorKey(int x, int y) const {
    return uint32_t(x / sectorSize_) << 16 | uint32_t(y / sectorSize_);
  }
  void addPellet(int x, int y);
  void steerAsNewcomer();
  double random() { return std::uniform_real_distribution<double>(0, 1)(rng_); }

  Run& run_;
  int index_;
  bool newcomer_;
  std::mt19937_64 rng_;
  tcp::socket socket_;
  State state_ = State::Idle;
  // --ws: the stream rides in WebSocket messages; "c" waits for the handshake's answer
  std::unique_ptr<WsClient> ws_;
  // wsStream_ holds the protocol bytes unpacked from the latest read; wsWire_ collects what the
  // WebSocket layer wants sent until queueWire moves it to out_.
  Bytes wsStream_, wsWire_;
  void queueWire();
  std::array<uint8_t, 16384> buf_{};
  proto::FrameAssembler frames_;
  // Frame header length, used for both reading and writing. connect() puts it back to the default,
  // since the short header only starts after the setup message.
  int hbc_ = proto::kDefaultHeaderBytes;
  // Tells the two frames of the Hello state apart: the challenge comes first, the setup message
  // after it.
  bool challenged_ = false;
  // Encoded bytes waiting to be sent. While writing_ is set, the front entry is being read by
  // async_write and has to stay in place; appending to a deque does not move it.
  std::deque<Bytes> out_;
  bool writing_ = false;
  // the game
  int protocol_ = 2, sectorSize_ = 480;
  double radius_ = 16384;
  // Times in ms on Run's clock. loginAt_ is -1 while no game is being counted, pingAt_ is -1 while
  // no ping is outstanding.
  double loginAt_ = -1, pingAt_ = -1, nextPing_ = 0, nextSteer_ = 0, nextBoost_ = 0;
  double wang_ = 0;
  bool boosting_ = false;
  int ownId_ = -1;
  double ownX_ = 0, ownY_ = 0;
  std::unordered_set<int> snakes_;
  proto::SnakeMessage snake_;       // decoded in place, message after message
  proto::FoodBatchMessage batch_;
  std::unordered_map<uint32_t, int> pellets_;                 // place (x << 16 | y) → how many lie there
  // The places told of in each sector. Eaten pellets are not taken out and a place can be listed
  // twice, so a reader has to look each one up in pellets_.
  std::unordered_map<uint32_t, std::vector<uint32_t>> bySector_;
  // The sum of the counts in pellets_, kept alongside so that the maximum needs no walk through
  // the map.
  size_t pelletCount_ = 0;
  int maxSnakes_ = 0, maxPellets_ = 0;
  // a newcomer's picture of the bodies it holds, tail first, its own among them
  std::unordered_map<int, std::deque<proto::Point>> bodies_;
};

// Shared by the clients through a reference. Everything runs on the thread that runs `io`, so the
// report and the clients need no locks.
class Run {
 public:
  Run(const LoadConfig& c, LoadReport& r) : cfg(c), report(r), t0(Clock::now()) {}

  double now() const { return std::chrono::duration<double, std::milli>(Clock::now() - t0).count(); }
  // Half open: a byte or pong at exactly measureUntil no longer counts.
  bool measuring(double t) const { return t >= measureFrom && t < measureUntil; }

  // The clients go first, so a game that ends in this beat already counts in the check for the end
  // below. The timer is armed again only after the work, so a beat is 25 ms plus the time the work
  // took.
  void pulse() {
    const double t = now();
    for (auto& c : clients) c->pulse(t);
    if (!started && t >= measureFrom) {
      started = true;
      before = sampleProcess(cfg.serverPid);
    }
    // With trials the number of finished games decides and the clock is not consulted; otherwise
    // the end of the measured stretch does. Stopping `io` also ends the loop in runLoad.
    if (cfg.trials > 0 ? int(report.games) >= cfg.trials : t >= measureUntil) {
      if (started) after = sampleProcess(cfg.serverPid);
      io.stop();
      return;
    }
    timer.expires_after(std::chrono::milliseconds(25));
    timer.async_wait([this](std::error_code ec) {
      if (!ec) pulse();
    });
  }

  LoadConfig cfg;
  LoadReport& report;
  Clock::time_point t0;
  // Stands before the timer, which is built from it, and so is also destroyed after it.
  asio::io_context io;
  asio::steady_timer timer{io};
  tcp::endpoint server;
  std::vector<std::shared_ptr<Client>> clients;
  double measureFrom = 0, measureUntil = 0;
  bool started = false;
  ProcSample before, after;
};

asio::io_context& Client::ioOf(Run& r) { return r.io; }

// Adds what a game still running at the end has seen, provided its first 10 s are complete. It
// counts neither a game nor a survival time, so the seen lists can be longer than the survival
// lists. A game closed by endGame has loginAt_ at -1 and is not added twice.
void Client::finish() {
  if (state_ == State::Playing && loginAt_ >= 0 && run_.now() - loginAt_ >= kWindowMs) {
    run_.report.seenSnakes.push_back(maxSnakes_);
    run_.report.seenPellets.push_back(maxPellets_);
  }
}

// Resets what belongs to one connection or one game, because the same Client object plays again
// and again. A leftover pellet or snake would distort the seen maxima, and a leftover header
// length would misread the first frames.
void Client::connect() {
  state_ = State::Connecting;
  bodies_.clear();
  socket_ = tcp::socket(run_.io);
  frames_ = proto::FrameAssembler();
  hbc_ = proto::kDefaultHeaderBytes;
  challenged_ = false;
  out_.clear();
  writing_ = false;
  loginAt_ = pingAt_ = -1;
  ownId_ = -1;
  snakes_.clear();
  pellets_.clear();
  bySector_.clear();
  pelletCount_ = 0;
  maxSnakes_ = maxPellets_ = 0;
  boosting_ = false;
  ws_.reset();
  auto self = shared_from_this();
  // A refused connection arrives in lostConnection with loginAt_ at -1, so it counts as a failed
  // login and is tried again after a second.
  socket_.async_connect(run_.server, [this, self](std::error_code ec) {
    if (ec) {
      lostConnection();
      return;
    }
    std::error_code ignored;
    // Pings and headings are tiny writes; with Nagle's algorithm on they could be held back, and
    // the pong times would include that wait. A failure to set the option is not worth losing the
    // connection.
    socket_.set_option(tcp::no_delay(true), ignored);
    state_ = State::Hello;
    // Over WebSocket the hello has to wait for the handshake to finish, so read() sends it; over
    // plain TCP it goes out at once.
    if (run_.cfg.webSocket) {
      const std::string uri = "ws://" + run_.cfg.host + ":" + std::to_string(run_.cfg.port) + "/";
      ws_ = std::make_unique<WsClient>(uri, wsWire_);
      queueWire();
    } else {
      send(proto::encode(proto::HelloMessage{}, protocol_));
    }
    read();
  });
}

// Keeps one read outstanding and asks for the next only after this one's bytes are handled, so
// buf_ is not overwritten while in use.
void Client::read() {
  auto self = shared_from_this();
  socket_.async_read_some(asio::buffer(buf_), [this, self](std::error_code ec, size_t n) {
    // pulse() or a death may have closed the socket meanwhile. That ending is already counted, so
    // the aborted read must not go on to lostConnection.
    if (state_ == State::Idle || state_ == State::Gone) return;
    if (ec) {
      lostConnection();
      return;
    }
    // Counts raw socket bytes, with frame headers and any WebSocket framing included.
    if (run_.measuring(run_.now())) run_.report.bytesIn += n;
    const uint8_t* data = buf_.data();
    if (ws_) {
      // Remembered before feeding, so that the hello goes out exactly once, on the read that
      // completes the handshake.
      const bool wasOpen = ws_->open();
      wsStream_.clear();
      const bool live = ws_->feed(data, n, wsStream_, wsWire_);
      queueWire();
      if (!live) {
        lostConnection();
        return;
      }
      if (!wasOpen && ws_->open()) send(proto::encode(proto::HelloMessage{}, protocol_));
      data = wsStream_.data();
      n = wsStream_.size();
    }
    frames_.append(data, n);
    // The header length is passed as a function because handling the setup message can change hbc_
    // in the middle of a drain, and the frames behind it in the same read already have the short
    // header.
    auto result = frames_.drain([this] { return hbc_; }, [this](Bytes&& f) { handle(f); }, kMaxFrame);
    // A death message handled during the drain closes the socket; without this check another read
    // would be started on it.
    if (state_ == State::Idle || state_ == State::Gone) return;
    if (result != proto::FrameAssembler::Result::Ok) {
      lostConnection();
      return;
    }
    read();
  });
}

void Client::send(Bytes payload) {
  if (ws_) {
    const Bytes f = proto::encodeFrame(payload, hbc_);
    ws_->send(f.data(), f.size(), wsWire_);
    queueWire();
    return;
  }
  out_.push_back(proto::encodeFrame(payload, hbc_));
  flush();
}

// What the WebSocket layer wrote (its handshake, pongs, messages) goes out in order.
void Client::queueWire() {
  if (wsWire_.empty()) return;
  // A moved-from vector is valid but its contents are unspecified, hence the explicit clear before
  // wsWire_ is filled again.
  out_.push_back(std::move(wsWire_));
  wsWire_.clear();
  flush();
}

// One write at a time: overlapping async_write calls on a socket could interleave their bytes. The
// completion handler calls flush() again until out_ is empty.
void Client::flush() {
  if (writing_ || out_.empty()) return;
  writing_ = true;
  auto self = shared_from_this();
  asio::async_write(socket_, asio::buffer(out_.front()), [this, self](std::error_code ec, size_t n) {
    writing_ = false;
    if (ec) return;  // the read side notices the lost connection
    if (run_.measuring(run_.now())) run_.report.bytesOut += n;
    if (!out_.empty()) out_.pop_front();
    flush();
  });
}

// The state check makes a second report of the same loss harmless. A loss before the setup message
// is a failed login; one after it ends the game without counting a death.
void Client::lostConnection() {
  if (state_ == State::Idle || state_ == State::Gone) return;
  if (loginAt_ < 0) ++run_.report.failedLogins;
  else endGame(false);
  std::error_code ec;
  socket_.close(ec);
  state_ = State::Idle;
  reconnectAt = run_.now() + 1000;
}

// Closes the books on one game. Clearing loginAt_ makes a repeated call a no-op. Unlike finish(),
// it also records what was seen in games shorter than 10 s.
void Client::endGame(bool died) {
  if (loginAt_ < 0) return;
  const double t = run_.now();
  ++run_.report.games;
  if (died) ++run_.report.deaths;
  (newcomer_ ? run_.report.newcomerSurvivalS : run_.report.survivalS).push_back((t - loginAt_) / 1000);
  run_.report.seenSnakes.push_back(maxSnakes_);
  run_.report.seenPellets.push_back(maxPellets_);
  loginAt_ = -1;
}

// Both coordinates must fit into 16 bits, or the packed key would mix them: (1000, 500) becomes
// 1000 * 65536 + 500 = 65536500. Two pellets on one place give a count of 2 and two entries in the
// sector's list.
void Client::addPellet(int x, int y) {
  uint32_t k = uint32_t(x) << 16 | uint32_t(y);
  ++pellets_[k];
  bySector_[sectorKey(x, y)].push_back(k);
  ++pelletCount_;
}

// Walks the handshake by state: the first frame of at least 4 bytes is answered as the challenge,
// with the login sent right behind, and later ones are tried as the setup message until one
// decodes. After that, frames go to handleGame.
void Client::handle(const Bytes& f) {
  if (state_ == State::Hello && !challenged_) {
    if (f.size() < 4) return;  // not the challenge yet
    challenged_ = true;
    std::string answer = proto::challengeAnswer(f.data(), f.size(), uint32_t(rng_()));
    send(Bytes(answer.begin(), answer.end()));
    proto::LoginMessage login;
    login.skin = int(rng_() % 9);
    login.nick = run_.cfg.nickPrefix + std::to_string(index_);
    send(proto::encode(login, protocol_));
    return;
  }
  if (f.size() < 3) return;
  // the body: the type letter and the payload, after the 2-byte interval stamp
  const uint8_t* body = f.data() + 2;
  const size_t n = f.size() - 2;
  if (state_ == State::Hello) {
    proto::SetupMessage a;
    if (!proto::decode(body, n, 0, a)) return;
    radius_ = a.gameRadius;
    // At least 1, because sectorKey divides by it.
    sectorSize_ = std::max<int>(1, int(a.sectorSize));
    protocol_ = a.version >= 0 ? a.version : 2;
    // every frame after "a" has the short header, both ways
    if (protocol_ >= proto::kShortHeaderFromVersion) hbc_ = 2;
    state_ = State::Playing;
    loginAt_ = run_.now();
    nextPing_ = loginAt_;
    // Random first delays, 200 to 500 ms for steering and 1 to 4 s for boosting, keep clients that
    // logged in together from sending in step.
    nextSteer_ = loginAt_ + 200 + random() * 300;
    nextBoost_ = loginAt_ + 1000 + random() * 3000;
    wang_ = random() * rules::pi2;
    return;
  }
  if (state_ == State::Playing) handleGame(body, n);
}

// Applies one message to this client's picture of the arena. A message that does not decode
// changes nothing. Unless the game ended, the maxima of the first 10 s are then brought up to
// date.
void Client::handleGame(const uint8_t* body, size_t n) {
  switch (char(body[0])) {
    case 's':
      if (proto::decode(body, n, protocol_, snake_)) {
        if (snake_.removal) {
          // Being told to remove a snake that was never announced, or was already removed, is
          // counted for the report.
          if (!snakes_.erase(snake_.id)) ++run_.report.unknownSnakes;
          bodies_.erase(snake_.id);
        } else {
          snakes_.insert(snake_.id);
          if (newcomer_) {
            auto& body = bodies_[snake_.id];
            // The head is appended behind the message's points, so back() is the newest point and
            // a move can pop the tail at the front.
            body.assign(snake_.pts.begin(), snake_.pts.end());
            body.push_back({snake_.x, snake_.y});
          }
          if (ownId_ < 0) ownId_ = snake_.id;  // the first snake after "a" is our own
          if (snake_.id == ownId_) {
            ownX_ = snake_.x;
            ownY_ = snake_.y;
          }
        }
      }
      break;
    case 'g': case 'n': case 'G': case 'N': {
      proto::MoveMessage m;
      if (!proto::decode(body, n, protocol_, m)) break;
      if (m.id == ownId_) {
        // A relative step is added to the rounded position: from 1000.4 a step of 12 leads to
        // 1012. An absolute move replaces it.
        ownX_ = m.relative ? std::round(ownX_) + m.x : m.x;
        ownY_ = m.relative ? std::round(ownY_) + m.y : m.y;
      }
      if (auto it = bodies_.find(m.id); it != bodies_.end() && !it->second.empty()) {
        auto& pts = it->second;
        // a relative step is from the newest point; a move without growth loses the tail
        const proto::Point last = pts.back();
        pts.push_back(m.relative ? proto::Point{last.x + m.x, last.y + m.y} : proto::Point{m.x, m.y});
        if (!m.grew && pts.size() > 1) pts.pop_front();
      }
      break;
    }
    case 'r': {
      proto::TailMessage m;
      if (!proto::decode(body, n, protocol_, m)) break;
      // The last point is kept, so a body that has been announced never becomes empty.
      if (auto it = bodies_.find(m.id); it != bodies_.end() && it->second.size() > 1) it->second.pop_front();
      break;
    }
    case 'F':
      if (proto::decode(body, n, protocol_, batch_))
        for (const auto& p : batch_.pellets) addPellet(p.x, p.y);
      break;
    case 'b': case 'f': {
      proto::FoodMessage m;
      if (proto::decode(body, n, protocol_, m) && m.pellet) addPellet(m.pellet->x, m.pellet->y);
      break;
    }
    case 'c': {
      proto::FoodEatenMessage m;
      if (!proto::decode(body, n, protocol_, m)) break;
      // Takes one pellet off the place and forgets the place when none is left. Its entry in
      // bySector_ stays behind. A place that is not held is ignored.
      auto it = pellets_.find(uint32_t(m.x) << 16 | uint32_t(m.y));
      if (it != pellets_.end()) {
        --pelletCount_;
        if (--it->second == 0) pellets_.erase(it);
      }
      if (m.eater && !snakes_.count(*m.eater)) ++run_.report.unknownEaters;
      break;
    }
    case 'w': {
      proto::SectorDropMessage m;
      if (!proto::decode(body, n, protocol_, m) || m.mode == 1) break;
      auto it = bySector_.find(uint32_t(m.sx) << 16 | uint32_t(m.sy));
      if (it == bySector_.end()) break;
      // A place with two pellets is listed twice: the first entry subtracts both and erases it,
      // the second finds nothing. Places eaten earlier are skipped the same way.
      for (uint32_t k : it->second) {
        auto q = pellets_.find(k);
        if (q == pellets_.end()) continue;
        pelletCount_ -= size_t(q->second);
        pellets_.erase(q);
      }
      bySector_.erase(it);
      break;
    }
    case 'p': {
      proto::PongMessage m;
      // A pong without an outstanding ping is ignored. Clearing pingAt_ is what allows pulse() to
      // send the next ping.
      if (proto::decode(body, n, protocol_, m) && pingAt_ >= 0) {
        const double t = run_.now();
        if (run_.measuring(t)) run_.report.pongMs.push_back(t - pingAt_);
        pingAt_ = -1;
      }
      break;
    }
    case 'v': {
      proto::DeathMessage m;
      // A message with value 2 does not end the game. For other values the socket is closed here,
      // and the client may come back after 300 ms.
      if (proto::decode(body, n, protocol_, m) && m.value != 2) {
        endGame(true);
        std::error_code ec;
        socket_.close(ec);
        state_ = State::Idle;
        reconnectAt = run_.now() + 300;
      }
      return;
    }
  }
  // Kept only for the first 10 s of a game, after each message, so short peaks count. The client's
  // own snake is subtracted once it is known.
  if (loginAt_ >= 0 && run_.now() - loginAt_ <= kWindowMs) {
    maxSnakes_ = std::max(maxSnakes_, int(snakes_.size()) - (ownId_ >= 0 ? 1 : 0));
    maxPellets_ = std::max(maxPellets_, int(pelletCount_));
  }
}

// One beat of a client, called from Run::pulse. Reconnecting and the cap come before the pings,
// and an idle client still pings but neither steers nor boosts.
void Client::pulse(double now) {
  const LoadConfig& cfg = run_.cfg;
  if (state_ == State::Idle) {
    bool more = cfg.trials > 0 ? int(run_.report.games) < cfg.trials : cfg.respawn || run_.report.games == 0;
    // a newcomer comes into a full arena, and only for a game that can run its whole cap
    if (newcomer_) more = now + 3000 + cfg.trialCapS * 1000 <= run_.measureUntil;
    // A newcomer joins only once measuring has begun. With a cap of 60 s and the stretch ending at
    // 100000 ms, it may start up to 37000 ms; after that it is Gone.
    if (more && now >= reconnectAt && (!newcomer_ || now >= run_.measureFrom)) connect();
    else if (!more) state_ = State::Gone;
    return;
  }
  if (state_ != State::Playing) return;
  if ((cfg.trials > 0 || newcomer_) && now - loginAt_ > cfg.trialCapS * 1000) {
    // outlived the cap: counted at the cap
    loginAt_ = now - cfg.trialCapS * 1000;
    endGame(false);
    std::error_code ec;
    socket_.close(ec);
    state_ = State::Idle;
    reconnectAt = now + 300;
    return;
  }
  // Pings start at least 300 ms apart, and a late pong delays the next one further.
  if (pingAt_ < 0 && now >= nextPing_) {
    pingAt_ = now;
    nextPing_ = now + kPingEveryMs;
    send(proto::encode(proto::PingMessage{}, protocol_));
  }
  if (cfg.idle) return;
  if (newcomer_) {
    // a player looks and reacts about ten times a second
    if (now >= nextSteer_) {
      nextSteer_ = now + 100;
      steerAsNewcomer();
    }
    return;
  }
  if (now >= nextSteer_) {
    nextSteer_ = now + 150 + random() * 350;
    // The arena's centre is at (radius_, radius_), not at the origin. With a radius of 16384, a
    // client more than about 9830 from it turns back.
    const double dx = ownX_ - radius_, dy = ownY_ - radius_;
    if (dx * dx + dy * dy > 0.6 * 0.6 * radius_ * radius_) {
      wang_ = std::atan2(-dy, -dx) + (random() - 0.5);  // back towards the middle
    } else {
      wang_ += (random() - 0.5) * 1.6;
    }
    // The inner fmod leaves a value between -2pi and 2pi, adding 2pi makes it positive and the
    // outer one brings it below 2pi: -0.5 becomes about 5.78.
    wang_ = std::fmod(std::fmod(wang_, rules::pi2) + rules::pi2, rules::pi2);
    proto::HeadingMessage h;
    h.steps = proto::quantiseHeading(wang_, protocol_);
    send(proto::encode(h, protocol_));
  }
  if (now >= nextBoost_) {
    // Toggles: a running boost always ends here, and a new one starts half of the time. Boosts
    // last 300 to 1200 ms and the pauses 1.5 to 5.5 s.
    boosting_ = !boosting_ && random() < 0.5;
    nextBoost_ = now + (boosting_ ? 300 + random() * 900 : 1500 + random() * 4000);
    proto::BoostMessage b;
    b.on = boosting_;
    send(proto::encode(b, protocol_));
  }
}

// Tries 25 headings around the present one, scores each by how far it is free and how close it is
// to the wish, and sends the best. It needs two points of its own body, because the heading is
// taken from the last two.
void Client::steerAsNewcomer() {
  auto own = bodies_.find(ownId_);
  if (own == bodies_.end() || own->second.size() < 2) return;
  const proto::Point head = own->second.back(), before = own->second[own->second.size() - 2];
  const double heading = std::atan2(head.y - before.y, head.x - before.x);
  constexpr double kLook = 700, kClear = 90;  // how far ahead it looks; how wide a berth it gives
  // what lies within sight: every body point, and the way just ahead of every other head
  std::vector<proto::Point> near;
  for (const auto& [id, pts] : bodies_) {
    if (id == ownId_) continue;
    for (const auto& q : pts)
      if (std::fabs(q.x - head.x) < kLook + kClear && std::fabs(q.y - head.y) < kLook + kClear) near.push_back(q);
    if (pts.size() >= 2) {
      const proto::Point h = pts.back(), p = pts[pts.size() - 2];
      // The lower bound of 1 avoids dividing by zero when the last two points coincide. The loop
      // below adds six points along the snake's direction, up to 300 units ahead, so that crossing
      // just in front of it also looks blocked.
      const double d = std::max(1.0, std::hypot(h.x - p.x, h.y - p.y));
      for (int k = 1; k <= 6; ++k) near.push_back({h.x + (h.x - p.x) / d * 50 * k, h.y + (h.y - p.y) / d * 50 * k});
    }
  }
  // how far each way is free, the rim counting as a wall
  auto freeWay = [&](double a) {
    const double ux = std::cos(a), uy = std::sin(a);
    double free = kLook;
    for (const auto& q : near) {
      // `along` is the distance in the tried direction; the cross product below is the distance to
      // the side. Looking along +x, a point at (300, 50) cuts the free way to 300, while one at
      // (300, 120) leaves it at 700. Points more than kClear behind do not count.
      const double rx = q.x - head.x, ry = q.y - head.y, along = rx * ux + ry * uy;
      if (along < -kClear || along > free) continue;
      if (std::fabs(ry * ux - rx * uy) < kClear) free = std::max(0.0, along);
    }
    const double cx = head.x - radius_, cy = head.y - radius_, b = cx * ux + cy * uy;
    // Solves for where the ray leaves a circle of 0.9 times the radius. From the centre of a 16384
    // arena that is 14745.6, so kLook decides. From outside the circle, a heading outwards gives a
    // negative result and counts as 0, while one pointing back in stays open.
    const double toRim = -b + std::sqrt(std::max(0.0, b * b - (cx * cx + cy * cy - 0.9 * 0.9 * radius_ * radius_)));
    return std::min(free, std::max(0.0, toRim));
  };
  // where it would like to go: back in from the rim, else the nearest pellet in sight, else on
  double want = wang_;
  // A squared distance: pellets 500 or more units away do not attract it.
  double best = 500 * 500;
  const double ox = head.x - radius_, oy = head.y - radius_;
  if (ox * ox + oy * oy > 0.75 * 0.75 * radius_ * radius_) {
    want = std::atan2(-oy, -ox);
    // No squared distance is below 0, so no pellet can override the wish to return from the rim.
    best = 0;
  }
  for (const auto& [k, count] : pellets_) {
    const double dx = double(k >> 16) - head.x, dy = double(k & 0xffff) - head.y, d = dx * dx + dy * dy;
    // Pellets within 30 units are passed over; aiming at something that close would swing the wish
    // about.
    if (d < best && d > 30 * 30) {
      best = d;
      want = std::atan2(dy, dx);
    }
  }
  // the free way nearest its wish; with none free, the freest
  double chosen = heading, chosenScore = -1e9;
  // Covers 2.4 radians to either side in steps of 0.2.
  for (int k = -12; k <= 12; ++k) {
    const double a = heading + k * 0.2;
    const double free = freeWay(a);
    // Being off the wish costs 40 a radian, at most about 126. A fully free heading therefore
    // scores at least 874 and beats a blocked one, which stays below 700. The remainder takes the
    // shorter way round the circle.
    const double score = (free >= kLook ? 1000 : free) - 40 * std::fabs(std::remainder(a - want, rules::pi2));
    if (score > chosenScore) {
      chosenScore = score;
      chosen = a;
    }
  }
  wang_ = std::fmod(std::fmod(chosen, rules::pi2) + rules::pi2, rules::pi2);
  proto::HeadingMessage h;
  h.steps = proto::quantiseHeading(wang_, protocol_);
  send(proto::encode(h, protocol_));
}

bool isLoopback(const asio::ip::address& a) { return a.is_loopback(); }

}  // namespace

double percentile(std::vector<double> v, double p) {
  if (v.empty()) return 0;
  std::sort(v.begin(), v.end());
  double r = std::clamp(p, 0.0, 100.0) / 100 * double(v.size() - 1);
  size_t i = size_t(r);
  double f = r - double(i);
  return i + 1 < v.size() ? v[i] * (1 - f) + v[i + 1] * f : v[i];
}

// Returns false with `error` set, and `out` untouched, when the configuration is refused.
// Otherwise it blocks until the run is over and returns true, even if logins failed; those are in
// the report.
bool runLoad(const LoadConfig& cfg, LoadReport& out, std::string& error) {
  std::error_code ec;
  auto addr = asio::ip::make_address(cfg.host, ec);
  if (ec || !isLoopback(addr)) {
    error = "the load tool only plays against a loopback address, not " + cfg.host;
    return false;
  }
  // Written as !(x > 0), the tests for seconds and trialCapS also turn away NaN, which x <= 0
  // would let through.
  if (cfg.port < 1 || cfg.port > 65535 || cfg.clients < 1 || cfg.clients > 5000 ||
      cfg.newcomers < 0 || cfg.newcomers > cfg.clients || !(cfg.seconds > 0) ||
      cfg.seconds > 3600 || cfg.rampSeconds < 0 || cfg.rampSeconds > 600 || cfg.trials < 0 || cfg.trials > 1000 ||
      !(cfg.trialCapS > 0) || cfg.trialCapS > 3600) {
    error = "a number is out of its bounds (see --help)";
    return false;
  }
  out = LoadReport{};
  Run run(cfg, out);
  run.server = tcp::endpoint(addr, uint16_t(cfg.port));
  const int n = cfg.trials > 0 ? 1 : cfg.clients;
  out.clients = n;
  for (int i = 0; i < n; ++i) {
    // Each client gets its own seed. With at most 5000 clients, the factor 7919 keeps the ranges
    // of neighbouring run seeds apart. The first `newcomers` indices are the newcomers.
    auto c = std::make_shared<Client>(run, i, cfg.seed * 7919 + uint64_t(i), i < cfg.newcomers);
    // Spreads the arrivals evenly: five clients over 10 s start at 0, 2.5, 5, 7.5 and 10 s. A
    // single client starts at once, which also avoids dividing by n - 1 = 0.
    c->reconnectAt = n > 1 ? cfg.rampSeconds * 1000 * i / (n - 1) : 0;
    run.clients.push_back(c);
  }
  // the measured stretch begins once everyone has had a moment to settle in
  run.measureFrom = cfg.trials > 0 ? 0 : cfg.rampSeconds * 1000 + 2000;
  // A ramp of 10 s and 30 s of measuring give a stretch from 12000 to 42000 ms.
  run.measureUntil = cfg.trials > 0 ? 1e18 : run.measureFrom + cfg.seconds * 1000;
  // trials run until done, but never past a bound of their own
  const double hardStopMs = cfg.trials > 0 ? cfg.trials * (cfg.trialCapS + 5) * 1000 : run.measureUntil + 5000;
  // The first beat is called directly and arms the timer; without that pending work the io_context
  // would run out at once. Running it in 200 ms slices lets the loop notice the hard stop, which
  // for 3 trials with a cap of 60 s is 195000 ms.
  run.pulse();
  while (!run.io.stopped() && run.now() < hardStopMs) run.io.run_for(std::chrono::milliseconds(200));
  const double end = std::min(run.now(), run.measureUntil);
  // games still going have had their first 10 s: what they saw counts
  for (auto& c : run.clients) c->finish();
  // Clamped at 0 for a run that stopped before measuring began; the divisions below are then
  // skipped.
  out.seconds = std::max(0.0, (end - run.measureFrom) / 1000);
  if (out.seconds > 0) out.bytesPerClientSecond = double(out.bytesIn) / n / out.seconds;
  // Needs both samples, so without a readable process the field keeps its default. One fully busy
  // core is 100: 3 s of CPU time over 30 s give 10.
  if (run.before.cpuS >= 0 && run.after.cpuS >= 0 && out.seconds > 0)
    out.serverCpuPercent = 100 * (run.after.cpuS - run.before.cpuS) / out.seconds;
  out.serverRssMb = run.after.rssMb;
  out.serverPeakRssMb = run.after.peakMb;
  return true;
}

// Builds one JSON object in two steps: the single figures through a fixed buffer, then the lists
// appended to the string, so that their length is not limited by the buffer.
std::string reportJson(const LoadConfig& cfg, const LoadReport& r) {
  std::vector<double> snakes(r.seenSnakes.begin(), r.seenSnakes.end());
  std::vector<double> pellets(r.seenPellets.begin(), r.seenPellets.end());
  char b[2048];
  std::snprintf(b, sizeof b,
                "{\"clients\": %d, \"seconds\": %.1f, \"idle\": %s, \"websocket\": %s, \"bytes_per_client_s\": %.0f, "
                "\"bytes_out_per_client_s\": %.0f, \"pong_p50_ms\": %.2f, \"pong_p99_ms\": %.2f, \"pongs\": %zu, "
                "\"games\": %llu, \"deaths\": %llu, \"failed_logins\": %llu, \"survival_median_s\": %.1f, "
                "\"survival_min_s\": %.1f, \"seen_snakes_median\": %.0f, \"seen_snakes_min\": %.0f, "
                "\"seen_pellets_median\": %.0f, \"seen_pellets_min\": %.0f, \"unknown_eaters\": %llu, "
                "\"unknown_snakes\": %llu, \"server_cpu_percent\": %.1f, \"server_rss_mb\": %.1f, "
                "\"server_peak_rss_mb\": %.1f}",
                r.clients, r.seconds, cfg.idle ? "true" : "false", cfg.webSocket ? "true" : "false", r.bytesPerClientSecond,
                r.seconds > 0 ? double(r.bytesOut) / r.clients / r.seconds : 0.0, percentile(r.pongMs, 50),
                percentile(r.pongMs, 99), r.pongMs.size(), (unsigned long long)r.games,
                (unsigned long long)r.deaths, (unsigned long long)r.failedLogins, percentile(r.survivalS, 50),
                percentile(r.survivalS, 0), percentile(snakes, 50), percentile(snakes, 0), percentile(pellets, 50),
                percentile(pellets, 0), (unsigned long long)r.unknownEaters, (unsigned long long)r.unknownSnakes,
                r.serverCpuPercent, r.serverRssMb, r.serverPeakRssMb);
  std::string j = b;
  // Takes off the closing brace so that the lists can follow as further members of the same
  // object; the return statement closes it again.
  j.pop_back();
  j += ", \"survival_s\": [";
  for (size_t i = 0; i < r.survivalS.size(); ++i) {
    std::snprintf(b, sizeof b, "%s%.1f", i ? ", " : "", r.survivalS[i]);
    j += b;
  }
  // what each game saw in its first 10 s, in the order the games ended
  std::snprintf(b, sizeof b, "], \"newcomer_survival_median_s\": %.1f, \"newcomer_survival_s\": [",
                percentile(r.newcomerSurvivalS, 50));
  j += b;
  for (size_t i = 0; i < r.newcomerSurvivalS.size(); ++i) {
    std::snprintf(b, sizeof b, "%s%.1f", i ? ", " : "", r.newcomerSurvivalS[i]);
    j += b;
  }
  j += "], \"seen_snakes\": [";
  for (size_t i = 0; i < r.seenSnakes.size(); ++i) j += (i ? ", " : "") + std::to_string(r.seenSnakes[i]);
  j += "], \"seen_pellets\": [";
  for (size_t i = 0; i < r.seenPellets.size(); ++i) j += (i ? ", " : "") + std::to_string(r.seenPellets[i]);
  return j + "]}";
}

}  // namespace loadtest

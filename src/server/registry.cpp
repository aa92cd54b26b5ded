/*
 * Keeps a mutex-guarded table of game servers keyed by address and port, and turns outside text
 * into data for it: JSON registration bodies, lines of a servers file and CIDR lists. The parsers
 * are free functions that share no state with the table, and both server parsers rewrite the
 * address in one spelling so that one server meets one key. Expiry has no timer: updating or
 * reading the table with the current time drops what has run out. The public methods take the lock
 * themselves, so none may be called with it held.
 */
#include "server/registry.h"

#include <cmath>
#include <nlohmann/json.hpp>
#include <set>
#include <sstream>

#include "server/event_log.h"

namespace server {

using nlohmann::json;

const char* sourceName(ServerRegistry::Source s) {
  switch (s) {
    case ServerRegistry::Source::Local: return "local";
    case ServerRegistry::Source::Registered: return "registered";
    case ServerRegistry::Source::Static: return "static";
    case ServerRegistry::Source::Shared: return "etcd";
  }
  // Reached only by a value outside the enum. With no default label, a compiler that checks
  // switches can point out an enumerator left out above.
  return "?";
}

// A capacity of 0 never counts as full, so a server whose capacity is not known keeps its place in
// the list.
bool isFull(const GameServerStats& s) { return s.capacity > 0 && s.players >= s.capacity; }

// The keys here are the ones parseRegistration reads. Renaming an optional one on this side alone
// raises no error there; the figure just falls back to its default.
json statusJson(const ServerStatus& s) {
  const GameServerStats& g = s.stats;
  return json{{"address", s.address},
              {"port", s.port},
              {"cluster", s.cluster},
              {"players", g.players},
              {"capacity", g.capacity},
              {"connections", g.connections},
              {"bots", g.bots},
              {"refused", g.refused},
              {"tick_p50_ms", g.tickP50Ms},
              {"tick_p99_ms", g.tickP99Ms},
              {"bytes_in_per_s", s.rate.inPerSec},
              {"bytes_out_per_s", s.rate.outPerSec},
              {"uptime_s", g.uptimeMs / 1000}};
}

// The interval travels with the status because the receiver works out the expiry from it:
// parseRegistration hands it back and update() multiplies it by kMissedBeats.
std::string registrationBody(const ServerStatus& s, int intervalMs) {
  json j = statusJson(s);
  j["interval_ms"] = intervalMs;
  return j.dump();
}

namespace {

// A whole number within [lo, hi] under key; missing gives def when optional.
bool intAt(const json& j, const char* key, int64_t lo, int64_t hi, bool required, int64_t& out, std::string& error) {
  // When an optional key is missing, out is left as it was, so the caller's initial value is the
  // default.
  auto it = j.find(key);
  if (it == j.end()) {
    if (required) error = std::string("missing \"") + key + "\"";
    return !required;
  }
  // A number written with a fraction or exponent, such as 8500.0, is held as a float and is
  // refused here.
  if (!it->is_number_integer() && !it->is_number_unsigned()) {
    error = std::string("\"") + key + "\" is not a whole number";
    return false;
  }
  // Unsigned values above hi are caught before the cast, because one past the int64_t range would
  // turn negative and could be misjudged by the comparisons that follow.
  const bool big = it->is_number_unsigned() && it->get<uint64_t>() > uint64_t(hi);
  const int64_t v = big ? hi : it->is_number_unsigned() ? int64_t(it->get<uint64_t>()) : it->get<int64_t>();
  if (big || v < lo || v > hi) {
    error = std::string("\"") + key + "\" is out of range";
    return false;
  }
  out = v;
  return true;
}

// A non-negative finite figure under key; missing gives 0.
bool figureAt(const json& j, const char* key, double hi, double& out, std::string& error) {
  auto it = j.find(key);
  if (it == j.end()) return true;
  if (!it->is_number()) {
    error = std::string("\"") + key + "\" is not a number";
    return false;
  }
  const double v = it->get<double>();
  if (!std::isfinite(v) || v < 0 || v > hi) {
    error = std::string("\"") + key + "\" is out of range";
    return false;
  }
  out = v;
  return true;
}

}  // namespace

std::optional<ServerStatus> parseRegistration(const std::string& body, const std::string& peer, int& intervalMs,
                                              std::string& error) {
  // With exceptions turned off, bad JSON gives a discarded value instead of throwing, and the next
  // test catches it.
  json j = json::parse(body, nullptr, false);
  if (j.is_discarded() || !j.is_object()) {
    error = "not a JSON object";
    return std::nullopt;
  }
  ServerStatus s;
  auto addr = j.find("address");
  if (addr != j.end() && !addr->is_string()) {
    error = "\"address\" is not a text";
    return std::nullopt;
  }
  s.address = addr == j.end() ? "" : addr->get<std::string>();
  // "any address" in whatever spelling ("0.0.0.0", "00.0.0.0") means: list me where I came from
  if (auto given = proto::parseAddress(s.address, false); given && proto::formatAddress(given->data(), false) == "0.0.0.0")
    s.address.clear();
  // Covers both the missing address and the any-address that was just cleared.
  if (s.address.empty()) {
    // a web host listening on both families sees IPv4 senders as ::ffff:a.b.c.d
    const std::string mapped = "::ffff:";
    s.address = peer.compare(0, mapped.size(), mapped) == 0 ? peer.substr(mapped.size()) : peer;
  }
  // only addresses the client's list can hold, written the way the list decodes them
  auto bytes = proto::parseAddress(s.address, false);
  if (!bytes) {
    error = "\"address\" is not an IPv4 address";
    return std::nullopt;
  }
  // The address is half of the table's key, so two spellings of it would otherwise make two
  // entries for one server.
  s.address = proto::formatAddress(bytes->data(), false);
  // These initial values are the defaults for the optional keys; a sender that names no interval
  // is taken to beat every 3000 ms.
  int64_t port = 0, cluster = 0, players = 0, capacity = 0, conns = 0, bots = 0, refused = 0, interval = 3000;
  GameServerStats& g = s.stats;
  double uptimeS = 0;
  // The chain stops at the first field that fails, so error names that one. Port, cluster, players
  // and capacity must be present, and capacity must be at least 1.
  if (!intAt(j, "port", 11, 65535, true, port, error) || !intAt(j, "cluster", 0, 255, true, cluster, error) ||
      !intAt(j, "players", 0, 1000000, true, players, error) ||
      !intAt(j, "capacity", 1, 1000000, true, capacity, error) ||
      !intAt(j, "connections", 0, 1000000, false, conns, error) || !intAt(j, "bots", 0, 1000000, false, bots, error) ||
      !intAt(j, "refused", 0, int64_t(1) << 62, false, refused, error) ||
      !intAt(j, "interval_ms", 200, 60000, false, interval, error) ||
      !figureAt(j, "tick_p50_ms", 1e6, g.tickP50Ms, error) || !figureAt(j, "tick_p99_ms", 1e6, g.tickP99Ms, error) ||
      !figureAt(j, "bytes_in_per_s", 1e12, s.rate.inPerSec, error) ||
      !figureAt(j, "bytes_out_per_s", 1e12, s.rate.outPerSec, error) ||
      !figureAt(j, "uptime_s", 1e10, uptimeS, error))
    return std::nullopt;
  s.port = int(port);
  s.cluster = int(cluster);
  g.players = int(players);
  g.capacity = int(capacity);
  g.connections = int(conns);
  g.bots = int(bots);
  g.refused = uint64_t(refused);
  g.uptimeMs = uptimeS * 1000;
  // Written only on success; after a nullopt the caller's value is unchanged.
  intervalMs = int(interval);
  return s;
}

// Calls fn for blank and comment-only lines too, so that n matches the line in the file. fn must
// therefore expect to find no words.
void forEachFileLine(const std::string& text, const std::function<void(int n, std::istringstream& words)>& fn) {
  std::istringstream in(text);
  std::string line;
  int n = 0;
  while (std::getline(in, line)) {
    ++n;
    // The cut is made at the first # wherever it stands, even inside a word.
    if (auto hash = line.find('#'); hash != std::string::npos) line.erase(hash);
    std::istringstream words(line);
    fn(n, words);
  }
}

std::vector<ServerStatus> parseStaticServers(const std::string& text, const std::string& fileName) {
  std::vector<ServerStatus> out;
  forEachFileLine(text, [&](int n, std::istringstream& words) {
    std::string address, extra;
    long port = 0, cluster = 0;
    if (!(words >> address)) return;  // blank or comment
    const bool ok = bool(words >> port >> cluster) && !(words >> extra) && port >= 11 && port <= 65535 &&
                    cluster >= 0 && cluster <= 255 && proto::parseAddress(address, false);
    if (!ok) {
      logEvent("static_server_skipped").kv("file", fileName).kv("line", n).kv("why", "want: address port cluster");
      return;
    }
    ServerStatus s;
    // The same text has just parsed as part of ok, so the result can be dereferenced without
    // another test.
    s.address = proto::formatAddress(proto::parseAddress(address, false)->data(), false);
    s.port = int(port);
    s.cluster = int(cluster);
    out.push_back(s);
  });
  return out;
}

bool Cidr::contains(const std::string& address) const {
  auto b = proto::parseAddress(address, false);
  if (!b) return false;
  const uint8_t* p = b->data();
  const uint32_t a = uint32_t(p[0]) << 24 | uint32_t(p[1]) << 16 | uint32_t(p[2]) << 8 | p[3];
  return (a & mask) == net;
}

std::optional<std::vector<Cidr>> parseCidrs(const std::string& text) {
  std::vector<Cidr> out;
  std::istringstream in(text);
  std::string one;
  while (std::getline(in, one, ',')) {
    const size_t slash = one.find('/');
    const std::string addr = one.substr(0, slash);
    int bits = 32;
    if (slash != std::string::npos) {
      const std::string b = one.substr(slash + 1);
      // At most two digits and nothing else reach stoi, so it cannot throw; a value from 33 to 99
      // is refused just after.
      if (b.empty() || b.size() > 2 || b.find_first_not_of("0123456789") != std::string::npos) return std::nullopt;
      bits = std::stoi(b);
      if (bits > 32) return std::nullopt;
    }
    auto bytes = proto::parseAddress(addr, false);
    if (!bytes) return std::nullopt;
    const uint8_t* p = bytes->data();
    Cidr c;
    // Shifting a 32-bit value by 32 is undefined, so /0 is handled apart. For /8 the shift is 24
    // and the mask 0xFF000000.
    c.mask = bits == 0 ? 0 : ~uint32_t(0) << (32 - bits);
    c.net = (uint32_t(p[0]) << 24 | uint32_t(p[1]) << 16 | uint32_t(p[2]) << 8 | p[3]) & c.mask;
    out.push_back(c);
  }
  if (out.empty()) return std::nullopt;
  return out;
}

// Entries already in the table are not checked again. One that is now outside is refused its
// renewals and runs out, if it has an expiry at all.
void ServerRegistry::allowOnly(std::vector<Cidr> networks) {
  std::lock_guard lock(mu_);
  allowed_ = std::move(networks);
}

bool ServerRegistry::allows(const std::string& address) const {
  std::lock_guard lock(mu_);
  if (allowed_.empty()) return true;
  for (const Cidr& c : allowed_)
    if (c.contains(address)) return true;
  return false;
}

// Works in two steps: shared entries missing from servers are erased under one lock, then each
// server is added or renewed under its own. Another thread can see the table in between. An empty
// list removes every shared entry; entries of other sources stay.
void ServerRegistry::replaceShared(const std::vector<ServerStatus>& servers, double nowMs) {
  std::set<std::pair<std::string, int>> keep;
  for (const auto& s : servers) keep.insert({s.address, s.port});
  {
    std::lock_guard lock(mu_);
    for (auto it = entries_.begin(); it != entries_.end();) {
      if (it->second.source == Source::Shared && !keep.count(it->first)) {
        logEvent("server_removed").kv("address", it->first.first).kv("port", it->first.second)
            .kv("why", "gone from etcd");
        it = entries_.erase(it);
      } else {
        ++it;
      }
    }
  }
  // Must run after the lock above is released, since update() locks the same non-recursive mutex.
  // The interval of 0 is not used for shared servers.
  for (const auto& s : servers) update(s, Source::Shared, nowMs, 0);
}

bool ServerRegistry::update(const ServerStatus& s, Source src, double nowMs, double intervalMs) {
  // Asked before locking, because allows() takes the mutex too.
  if (!allows(s.address)) return false;
  std::lock_guard lock(mu_);
  // Clearing out first lets a dead entry free its slot before the table's size is tested.
  expire(nowMs);
  const auto key = std::make_pair(s.address, s.port);
  auto it = entries_.find(key);
  if (it == entries_.end()) {
    // Only a new key is turned away; servers already in the table can renew while it is full.
    if (entries_.size() >= kMaxEntries) return false;
    it = entries_.emplace(key, Entry{}).first;
    logEvent("server_added").kv("source", sourceName(src)).kv("address", s.address).kv("port", s.port)
        .kv("cluster", s.cluster).kv("capacity", s.stats.capacity);
  } else if (it->second.source == Source::Static && src != Source::Static) {
    // a listed server that also registers: its live figures take over
  } else if (it->second.source != Source::Static && src == Source::Static) {
    // The static line is ignored in favour of the live entry, and the answer is true because the
    // server is in the table.
    return true;
  }
  // The entry takes on the new source and its expiry rule, so a static one taken over by a
  // registration can now run out. Seen at 10000 with an interval of 3000, it expires at 10000 + 3
  // * 3000 = 19000.
  Entry& e = it->second;
  e.status = s;
  e.source = src;
  e.seenMs = nowMs;
  // etcd ends a shared server's lease itself, and says so
  e.expiresMs = src == Source::Static || src == Source::Shared ? INFINITY : nowMs + kMissedBeats * intervalMs;
  return true;
}

bool ServerRegistry::remove(const std::string& address, int port, const char* why) {
  std::lock_guard lock(mu_);
  auto it = entries_.find({address, port});
  if (it == entries_.end()) return false;
  logEvent("server_removed").kv("address", address).kv("port", port).kv("why", why);
  entries_.erase(it);
  return true;
}

// The caller must hold mu_. The test is strict, so an entry lasts through the very moment of its
// expiry, and INFINITY is never below nowMs.
void ServerRegistry::expire(double nowMs) {
  for (auto it = entries_.begin(); it != entries_.end();) {
    if (it->second.expiresMs < nowMs) {
      logEvent("server_removed").kv("address", it->first.first).kv("port", it->first.second)
          .kv("why", "missed its beats").kv("silent_ms", int64_t(nowMs - it->second.seenMs));
      it = entries_.erase(it);
    } else {
      ++it;
    }
  }
}

// Returns copies, so callers can go through them without the lock while other threads change the
// table.
std::vector<ServerRegistry::Entry> ServerRegistry::live(double nowMs) {
  std::lock_guard lock(mu_);
  expire(nowMs);
  std::vector<Entry> out;
  for (const auto& [key, e] : entries_) out.push_back(e);
  return out;
}

std::vector<proto::ServerListRecord> ServerRegistry::listed(double nowMs) {
  std::vector<proto::ServerListRecord> out;
  for (const Entry& e : live(nowMs)) {
    if (isFull(e.status.stats)) continue;
    proto::ServerListRecord r;
    r.ip = e.status.address;
    r.po = e.status.port;
    r.ac = e.status.stats.players;
    r.clu = e.status.cluster;
    out.push_back(r);
  }
  return out;
}

}  // namespace server

/*
 * Lets game servers announce themselves and sign off over HTTP POST, and shows the live registry
 * as JSON or as an HTML page. Both POST routes go through one shared check, which settles who sent
 * the request, then whether its body parses, then whether its address is allowed, before the
 * registry is changed. A refusal sets the answer, raises a counter and is logged at a limited
 * rate. The two status views are rendered from the same JSON document, and the times given to the
 * registry come from one steady clock.
 */
#include "server/web_operator.h"

#include <chrono>
#include <cstdio>
#include <mutex>
#include <httplib.h>
#include <nlohmann/json.hpp>

#include "server/event_log.h"
#include "server/registration_keys.h"
#include "server/metrics.h"

namespace server {

using nlohmann::json;

// Zero is the moment of the first call, which fixes start for the rest of the process. Changes to
// the wall clock do not move it, so ages worked out from it stay right.
double registryNowMs() {
  static const auto start = std::chrono::steady_clock::now();
  return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
}

bool tokenMatches(const std::string& header, const std::string& token) {
  const std::string prefix = "Bearer ";
  // Without the empty-token test, a bare "Bearer " would match a host that has no token set.
  if (token.empty() || header.compare(0, prefix.size(), prefix) != 0) return false;
  const std::string_view given = std::string_view(header).substr(prefix.size());
  // A wrong length is only noted here, so the loop still runs over the whole token. With token
  // "abc", a given "abcd" matches in all three bytes compared but fails on this 1; a given "ab"
  // has its missing third byte compared as 0.
  unsigned diff = given.size() == token.size() ? 0 : 1;
  for (size_t i = 0; i < token.size(); ++i)
    diff |= unsigned(uint8_t(token[i]) ^ uint8_t(i < given.size() ? given[i] : 0));
  return diff == 0;
}

namespace {

json statusDocument(ServerRegistry& registry, double nowMs) {
  json servers = json::array();
  int players = 0, capacity = 0;
  for (const auto& e : registry.live(nowMs)) {
    json s = statusJson(e.status);
    s["source"] = sourceName(e.source);
    // A full server still appears on the status page, only marked as not listed.
    s["listed"] = !isFull(e.status.stats);
    s["seen_ms_ago"] = int64_t(nowMs - e.seenMs);
    players += e.status.stats.players;
    capacity += e.status.stats.capacity;
    servers.push_back(std::move(s));
  }
  return json{{"uptime_s", nowMs / 1000}, {"players", players}, {"capacity", capacity}, {"servers", servers}};
}

// Works byte by byte; the bytes of multi-byte UTF-8 characters are none of these four, so they
// pass through unchanged.
std::string escapeHtml(const std::string& s) {
  std::string out;
  for (char c : s) {
    switch (c) {
      case '<': out += "&lt;"; break;
      case '>': out += "&gt;"; break;
      case '&': out += "&amp;"; break;
      case '"': out += "&quot;"; break;
      default: out += c;
    }
  }
  return out;
}

// Fractions get one decimal (12.34 becomes "12.3"), strings lose their JSON quotes, and integers
// and booleans appear as JSON writes them. Text is escaped here, so callers insert the result as
// it is.
std::string cell(const json& v) {
  if (v.is_number_float()) {
    char buf[32];
    std::snprintf(buf, sizeof buf, "%.1f", v.get<double>());
    return buf;
  }
  return escapeHtml(v.is_string() ? v.get<std::string>() : v.dump());
}

void refuse(httplib::Response& res, int status, const std::string& why, const httplib::Request& req) {
  res.status = status;
  res.set_content(why + "\n", "text/plain");
  // Any status but 403 and 400 is counted as "full", so a new kind of refusal needs a label of its
  // own here.
  const char* cause = status == 403 ? "cause=\"token\"" : status == 400 ? "cause=\"body\"" : "cause=\"full\"";
  counter("wrendal_registrations_refused_total", "registrations and sign-offs this web host refused", cause).inc();
  // anyone can knock: at most one line a second, with how many went unwritten before it
  static std::mutex mu;
  // So far in the past that the first refusal is written at once.
  static double lastMs = -1e18;
  static uint64_t unwritten = 0;
  std::lock_guard lock(mu);
  const double now = registryNowMs();
  // One window serves all peers and causes. Refusals at 5000, 5200, 5900 and 6100 ms write the
  // first and the last, the last with unwritten_before 2.
  if (now - lastMs < 1000) {
    ++unwritten;
    return;
  }
  lastMs = now;
  logEvent("registration_refused").kv("peer", req.remote_addr).kv("path", req.path).kv("why", why)
      .kv("unwritten_before", unwritten);
  unwritten = 0;
}

}  // namespace

std::string statusJsonText(ServerRegistry& registry, double nowMs) { return statusDocument(registry, nowMs).dump(2); }

std::string statusHtml(ServerRegistry& registry, double nowMs) {
  const json doc = statusDocument(registry, nowMs);
  // Each name must be a key that statusJson or statusDocument sets: the rows are const, and
  // reading a missing key from a const json object is undefined.
  static const char* columns[] = {"address", "port", "cluster", "source", "players", "capacity", "bots",
                                  "connections", "refused", "tick_p50_ms", "tick_p99_ms", "bytes_in_per_s",
                                  "bytes_out_per_s", "uptime_s", "listed"};
  std::string h =
      "<!DOCTYPE html>\n<html><head><meta charset=\"utf-8\"><meta http-equiv=\"refresh\" content=\"5\">"
      "<title>Wrendal status</title><style>body{font-family:sans-serif}td,th{padding:2px 8px;text-align:right}"
      "</style></head><body>\n<h1>Wrendal</h1>\n<p>" +
      std::to_string(doc["servers"].size()) + " game servers, " + std::to_string(doc["players"].get<int>()) +
      " players, room for " + std::to_string(doc["capacity"].get<int>()) + "; web host up " +
      cell(doc["uptime_s"]) + " s</p>\n<table>\n<tr>";
  for (const char* c : columns) h += std::string("<th>") + c + "</th>";
  h += "</tr>\n";
  for (const auto& s : doc["servers"]) {
    h += "<tr>";
    for (const char* c : columns) h += "<td>" + cell(s[c]) + "</td>";
    h += "</tr>\n";
  }
  return h + "</table>\n</body></html>\n";
}

// The handlers hold the shared pointer by value, so the registry lives as long as they do.
void addStatusRoutes(httplib::Server& http, std::shared_ptr<ServerRegistry> registry) {
  http.Get(kStatusJsonPath, [registry](const httplib::Request&, httplib::Response& res) {
    res.set_content(statusJsonText(*registry, registryNowMs()), "application/json");
  });
  http.Get(kStatusPath, [registry](const httplib::Request&, httplib::Response& res) {
    res.set_content(statusHtml(*registry, registryNowMs()), "text/html; charset=utf-8");
  });
}

void addOperatorRoutes(httplib::Server& http, std::shared_ptr<ServerRegistry> registry, std::string token,
                       std::shared_ptr<const Keyring> keys) {
  // Only a log line: the routes are added all the same and answer every POST with 403.
  if (token.empty() && (!keys || keys->size() == 0)) logEvent("registration_off").kv("why", "no token and no keys in the config");
  // who sent it (its signature, or the token), then the body: a server announcing or signing off
  auto checked = [token, keys, registry](const httplib::Request& req, httplib::Response& res, int& intervalMs) {
    // Returned empty on failure, when refuse has already filled in the response and the caller
    // must just return.
    std::optional<ServerStatus> s;
    const RegistrationKey* key = nullptr;
    // The header alone picks the way in: a request with a bad signature is refused even if it also
    // carries the right token.
    if (req.has_header(kSignatureHeader)) {
      const std::string id = req.get_header_value(kKeyHeader);
      const auto check = keys ? keys->verify(id, req.get_header_value(kTimeHeader), req.get_header_value(kSignatureHeader),
                                             req.path, req.body, unixNowS())
                              : Keyring::Check::UnknownKey;
      if (check != Keyring::Check::Good) {
        refuse(res, 403, checkName(check), req);
        return s;
      }
      // Stays null for a token request, which is therefore bound to no networks of a key.
      key = keys->find(id);
    } else if (!tokenMatches(req.get_header_value("Authorization"), token)) {
      refuse(res, 403, "bad token", req);
      return s;
    }
    std::string error;
    // Reached only once the sender is accepted, so a stranger's body is not parsed.
    s = parseRegistration(req.body, req.remote_addr, intervalMs, error);
    if (!s) {
      refuse(res, 400, error, req);
      return s;
    }
    // a key speaks for the networks it was given, and the web host lists only what it allows
    bool keyAllows = !key || key->networks.empty();
    // One matching network is enough. A key without networks starts out allowed, and without a key
    // the loop has nothing to go through.
    for (const Cidr& c : key ? key->networks : std::vector<Cidr>{}) keyAllows = keyAllows || c.contains(s->address);
    if (!keyAllows || !registry->allows(s->address)) {
      refuse(res, 403, keyAllows ? "address outside --allow-advertise" : "address outside this key's networks", req);
      // The body did parse, so s must be emptied for the caller to see the refusal.
      s.reset();
    }
    return s;
  };
  http.Post(kRegisterPath, [registry, checked](const httplib::Request& req, httplib::Response& res) {
    int intervalMs = 0;
    auto s = checked(req, res, intervalMs);
    if (!s) return;
    if (!registry->update(*s, ServerRegistry::Source::Registered, registryNowMs(), intervalMs))
      return refuse(res, 503, "too many servers registered", req);
    res.set_content("ok\n", "text/plain");
  });
  http.Post(kUnregisterPath, [registry, checked](const httplib::Request& req, httplib::Response& res) {
    int intervalMs = 0;
    auto s = checked(req, res, intervalMs);
    if (!s) return;
    // Sign-off passes the same address checks as registration; the interval parsed with it goes
    // unused.
    registry->remove(s->address, s->port);
    res.set_content("ok\n", "text/plain");
  });
}

}  // namespace server

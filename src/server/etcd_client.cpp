/*
 * Turns calls for leases, keys and watches into JSON POSTs to an etcd cluster and reads the
 * answers back. Short requests go through call(), which starts at the member in current_, gets its
 * login from headers() and moves on to the next member when one is away. A watch is one long
 * stream from a single member, and a failed start moves current_ on for whatever comes next. The
 * way a call ended stays in outcome_, while a returned JSON object may still be a refusal, so the
 * callers look for its "error" field.
 */
#include "server/etcd_client.h"

#include <cstdlib>

#include "server/event_log.h"

namespace server {

using nlohmann::json;

// Splits at commas and checks each piece as host:port. A wrong scheme leaves endpoints untouched,
// but a bad later piece returns false with the earlier ones already in it, so the list counts only
// on true.
bool parseEtcdUrl(const std::string& url, std::vector<std::string>& endpoints) {
  const std::string scheme = "etcd://";
  if (url.compare(0, scheme.size(), scheme) != 0) return false;
  endpoints.clear();
  size_t at = scheme.size();
  while (at <= url.size()) {
    const size_t comma = std::min(url.find(',', at), url.size());
    const std::string one = url.substr(at, comma - at);
    // The last colon parts off the port, so a bracketed IPv6 host keeps its own colons.
    const size_t colon = one.rfind(':');
    if (colon == std::string::npos || colon == 0) return false;
    const std::string port = one.substr(colon + 1);
    // Must come before std::stoi, which throws on text without digits or on overflow; five digits
    // always fit.
    if (port.empty() || port.size() > 5 || port.find_first_not_of("0123456789") != std::string::npos) return false;
    if (std::stoi(port) < 1 || std::stoi(port) > 65535) return false;
    if (one.find_first_of("/?#@ ") != std::string::npos) return false;
    endpoints.push_back(one);
    at = comma + 1;
  }
  return !endpoints.empty();
}

namespace {

const char kAlphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";

// A whole number the gateway writes as text (int64 fields) or as a number.
std::optional<int64_t> int64At(const json& j, const char* key) {
  auto it = j.find(key);
  if (it == j.end()) return std::nullopt;
  if (it->is_number_integer()) return it->get<int64_t>();
  if (!it->is_string()) return std::nullopt;
  const std::string t = it->get<std::string>();
  char* end = nullptr;
  // strtoll sets errno on overflow but does not clear it, so an older error would spoil a good
  // number.
  errno = 0;
  const long long v = std::strtoll(t.c_str(), &end, 10);
  // *end must be the closing zero, so "12x" is refused and not read as 12.
  if (t.empty() || errno || *end) return std::nullopt;
  return int64_t(v);
}

// A missing field gives an empty string, while one of another type or with bad base64 gives
// nullopt: callers can tell empty from broken.
std::optional<std::string> bytesAt(const json& j, const char* key) {
  auto it = j.find(key);
  if (it == j.end()) return std::string();  // the gateway leaves out empty fields
  if (!it->is_string()) return std::nullopt;
  return base64Decode(it->get<std::string>());
}

// An empty value is valid, an empty key is not.
std::optional<EtcdClient::Kv> kvOf(const json& j) {
  if (!j.is_object()) return std::nullopt;
  auto key = bytesAt(j, "key");
  auto value = bytesAt(j, "value");
  if (!key || !value || key->empty()) return std::nullopt;
  return EtcdClient::Kv{*key, *value};
}

}  // namespace

// Three bytes make 24 bits, written as four characters of 6 bits, with '=' for bytes that are not
// there. "M" is 77: its upper six bits give 19, 'T', the other two with four zero bits give 16,
// 'Q', so the text is "TQ==".
std::string base64Encode(const std::string& bytes) {
  std::string out;
  out.reserve((bytes.size() + 2) / 3 * 4);
  for (size_t i = 0; i < bytes.size(); i += 3) {
    // Through uint8_t first: a byte above 127 in a signed char would otherwise spread ones over
    // the upper bits.
    uint32_t v = uint32_t(uint8_t(bytes[i])) << 16;
    if (i + 1 < bytes.size()) v |= uint32_t(uint8_t(bytes[i + 1])) << 8;
    if (i + 2 < bytes.size()) v |= uint8_t(bytes[i + 2]);
    out += kAlphabet[(v >> 18) & 63];
    out += kAlphabet[(v >> 12) & 63];
    out += i + 1 < bytes.size() ? kAlphabet[(v >> 6) & 63] : '=';
    out += i + 2 < bytes.size() ? kAlphabet[v & 63] : '=';
  }
  return out;
}

// Undoes base64Encode in groups of four characters. "TQ==" gives 19 and 16, then two zeros for the
// padding; the top byte of the 24 bits is 77, "M", and pad = 2 holds back the other two. Empty
// text gives an empty string.
std::optional<std::string> base64Decode(const std::string& text) {
  if (text.size() % 4 != 0) return std::nullopt;
  std::string out;
  out.reserve(text.size() / 4 * 3);
  for (size_t i = 0; i < text.size(); i += 4) {
    uint32_t v = 0;
    int pad = 0;
    for (size_t k = 0; k < 4; ++k) {
      const char c = text[i + k];
      int d = 0;
      // '=' may stand only in the last two places of the last group; elsewhere it goes to the
      // alphabet lookup, which does not have it.
      if (c == '=' && i + 4 == text.size() && k >= 2) {
        ++pad;
      } else {
        // Once padding has begun no letter may follow, so "TQ=A" is refused.
        const char* at = pad ? nullptr : std::strchr(kAlphabet, c);
        // strchr also finds the closing zero of kAlphabet, so a zero byte in the text needs its
        // own check.
        if (!at || c == 0) return std::nullopt;
        d = int(at - kAlphabet);
      }
      v = v << 6 | uint32_t(d);
    }
    if (pad == 1 && text[text.size() - 2] == '=') return std::nullopt;
    out += char(v >> 16);
    if (pad < 2) out += char(v >> 8 & 255);
    if (pad < 1) out += char(v & 255);
  }
  return out;
}

// Raises the last byte by one: "a/" ends at "a0", since '0' follows '/'. A byte of 255 cannot be
// raised, so it is dropped and the one before it raised: "a" with a 255 byte after it ends at "b".
std::string prefixEnd(std::string prefix) {
  while (!prefix.empty()) {
    if (uint8_t(prefix.back()) != 255) {
      prefix.back() = char(uint8_t(prefix.back()) + 1);
      return prefix;
    }
    prefix.pop_back();
  }
  return std::string(1, '\0');  // every key
}

EtcdClient::EtcdClient(EtcdSettings settings) : s_(std::move(settings)) {}

std::string EtcdClient::endpoint() const {
  return s_.endpoints.empty() ? "" : s_.endpoints[current_ % s_.endpoints.size()];
}

// The TLS settings hold for the whole cluster, so its members are reached either all by https or
// all by http.
HttpPeer EtcdClient::peer(size_t i) const {
  HttpPeer p;
  const bool tls = !s_.caFile.empty() || !s_.certFile.empty();
  p.base = (tls ? "https://" : "http://") + s_.endpoints[i];
  p.caFile = s_.caFile;
  p.certFile = s_.certFile;
  p.keyFile = s_.keyFile;
  return p;
}

const char* EtcdClient::outcomeName(Outcome o) {
  switch (o) {
    case Outcome::Done: return "done";
    case Outcome::Unreachable: return "unreachable";
    case Outcome::BadLogin: return "bad_login";
    case Outcome::NotAllowed: return "not_allowed";
    case Outcome::Refused: return "refused";
    case Outcome::TlsFailed: return "tls";
  }
  return "refused";
}

// Gives status and body of any answer, refusals included. error is set in every case and may still
// be Read when a rescued refusal is returned, so whether there was an answer is told by the
// result, not by error.
std::optional<std::pair<int, std::string>> EtcdClient::post(size_t i, const std::string& path,
                                                            const httplib::Headers& headers, const std::string& body,
                                                            Clock::time_point deadline, httplib::Error& error) {
  httplib::Response partial;
  auto res = call_.post(peer(i), path, headers, body, deadline, partial);
  error = res.error();
  if (res) return std::make_pair(res->status, res->body);
  // a refusal whose JSON body came whole; anything cut short is no answer
  if (res.error() == httplib::Error::Read && partial.status >= 400 && partial.status < 500 &&
      json::accept(partial.body))
    return std::make_pair(partial.status, partial.body);
  return std::nullopt;
}

// Empty headers mean "send without a token", nullopt means "do not send". authMu_ stays locked
// during the login request, so post() must not take it.
std::optional<httplib::Headers> EtcdClient::headers(size_t i, Clock::time_point deadline) {
  if (s_.user.empty()) return httplib::Headers{};
  std::lock_guard lock(authMu_);
  // A token is kept for one member only, so moving to another member logs in anew.
  if (tokenFrom_ == i && !token_.empty()) return httplib::Headers{{"Authorization", token_}};
  token_.clear();
  // a refused login is not tried again at every call: etcd would only refuse it again
  if (loginRefused_ && Clock::now() - loginRefusedAt_ < kLoginBackoff) return std::nullopt;
  const json body{{"name", s_.user}, {"password", s_.password}};
  httplib::Error error;
  auto res = post(i, "/v3/auth/authenticate", {}, body.dump(), deadline, error);
  // Empty headers let call() go on to its own request, whose failure then leads to the next
  // member; nullopt would end the call as a refused login.
  if (!res) return httplib::Headers{};  // not reached: the call itself finds out
  // A 200 without a text token falls through and counts as a refused login.
  if (res->first == 200) {
    json j = json::parse(res->second, nullptr, false);
    if (j.is_object() && j.contains("token") && j["token"].is_string()) {
      token_ = j["token"].get<std::string>();
      tokenFrom_ = i;
      // Written only when a login works again after a refusal; ordinary logins stay out of the
      // log.
      if (loginRefused_) logEvent("etcd_login").kv("endpoint", s_.endpoints[i]).kv("user", s_.user);
      loginRefused_ = false;
      return httplib::Headers{{"Authorization", token_}};
    }
  }
  // the password is never written; etcd's own words say what was wrong
  json j = json::parse(res->second, nullptr, false);
  const std::string said =
      j.is_object() && j.contains("error") && j["error"].is_string() ? j["error"].get<std::string>() : "";
  logEvent("etcd_login_refused").level(LogLevel::Error).kv("endpoint", s_.endpoints[i]).kv("user", s_.user)
      .kv("status", res->first).kv("etcd", said);
  // Starts the pause of kLoginBackoff, and makes the next successful login be logged.
  loginRefused_ = true;
  loginRefusedAt_ = Clock::now();
  return std::nullopt;
}

// Asks the members in turn, under one deadline for all: of three with current_ 2 the order is 2,
// 0, 1. nullopt means no usable answer or a refused login. Without endpoints the loop never runs
// and the outcome is Unreachable. A member whose connection drops may have carried out the request
// already, so what is sent here can take effect more than once.
std::optional<json> EtcdClient::call(const std::string& path, const json& body, Clock::time_point deadline) {
  const size_t n = s_.endpoints.size();
  const std::string text = body.dump();
  bool tls = false;  // some member was reached, but not trusted
  for (size_t attempt = 0; attempt < n && Clock::now() < deadline; ++attempt) {
    const size_t i = (current_ + attempt) % n;
    // The second round serves only the retry after a 401; every other path leaves this loop in the
    // first.
    for (int auth = 0; auth < 2; ++auth) {
      auto h = headers(i, deadline);
      if (!h) {
        // Ends the whole call, as etcd's users are the same on every member.
        outcome_ = Outcome::BadLogin;
        return std::nullopt;
      }
      httplib::Error error;
      auto res = post(i, path, *h, text, deadline, error);
      // Either cut() was called or the deadline has passed, and the next member would fare no
      // better.
      if (error == httplib::Error::Canceled) {
        outcome_ = Outcome::Unreachable;
        return std::nullopt;
      }
      // Remembered across members, so that the outcome can name TLS when no later member answers.
      tls = tls || error == httplib::Error::SSLServerVerification || error == httplib::Error::SSLConnection ||
            error == httplib::Error::SSLLoadingCerts;
      if (!res || res->first >= 500) break;  // away, or without a leader: the next member
      if (res->first == 401 && !s_.user.empty() && auth == 0) {
        // the token ran out or came from another member: log in again, once
        std::lock_guard lock(authMu_);
        // headers() would hand out the same token again if it were not cleared. A second 401 gets
        // past this branch and ends as BadLogin.
        token_.clear();
        continue;
      }
      json j = json::parse(res->second, nullptr, false);
      if (!j.is_object()) break;
      // A refusing member is kept as well: it is up and answering, so the next call begins with
      // it.
      current_ = i;
      if (res->first == 200) {
        outcome_ = Outcome::Done;
        return j;
      }
      // a refusal: every member would say the same
      outcome_ = res->first == 403 ? Outcome::NotAllowed : res->first == 401 ? Outcome::BadLogin : Outcome::Refused;
      return j;
    }
  }
  outcome_ = tls ? Outcome::TlsFailed : Outcome::Unreachable;
  return std::nullopt;
}

// The TTL goes out as text, as the gateway writes int64 fields; int64At() reads the id in either
// form.
std::optional<int64_t> EtcdClient::grant(int ttlS, Clock::time_point deadline) {
  auto j = call("/v3/lease/grant", json{{"TTL", std::to_string(ttlS)}}, deadline);
  if (!j || j->contains("error")) return std::nullopt;
  return int64At(*j, "ID");
}

// Keep-alive is a stream in etcd, so its answer comes wrapped in "result".
std::optional<int64_t> EtcdClient::keepAlive(int64_t lease, Clock::time_point deadline) {
  auto j = call("/v3/lease/keepalive", json{{"ID", std::to_string(lease)}}, deadline);
  if (!j) return std::nullopt;
  auto result = j->find("result");
  // An error answer counts as a lease that is gone, which makes EtcdAnnounceChannel::announce
  // grant a new one. An answer with neither field says nothing about the lease and gives nullopt.
  if (result == j->end() || !result->is_object()) return j->contains("error") ? std::optional<int64_t>(0) : std::nullopt;
  return int64At(*result, "TTL").value_or(0);  // no TTL: the lease is gone
}

bool EtcdClient::put(const std::string& key, const std::string& value, int64_t lease, Clock::time_point deadline) {
  json body{{"key", base64Encode(key)}, {"value", base64Encode(value)}};
  // Lease 0 stands for none: the field is left out and the key stays until it is removed.
  if (lease) body["lease"] = std::to_string(lease);
  auto j = call("/v3/kv/put", body, deadline);
  return j && !j->contains("error");
}

bool EtcdClient::revoke(int64_t lease, Clock::time_point deadline) {
  auto j = call("/v3/lease/revoke", json{{"ID", std::to_string(lease)}}, deadline);
  return j && !j->contains("error");
}

// Without a range_end just this one key is deleted. The number of deleted keys is not looked at,
// so true does not say that the key was there.
bool EtcdClient::remove(const std::string& key, Clock::time_point deadline) {
  auto j = call("/v3/kv/deleterange", json{{"key", base64Encode(key)}}, deadline);
  return j && !j->contains("error");
}

// The revision ties the list to a later watch: one started at revision + 1 continues where this
// read ended.
std::optional<std::pair<std::vector<EtcdClient::Kv>, int64_t>> EtcdClient::range(const std::string& prefix,
                                                                                   Clock::time_point deadline) {
  auto j = call("/v3/kv/range", json{{"key", base64Encode(prefix)}, {"range_end", base64Encode(prefixEnd(prefix))}},
                deadline);
  if (!j || j->contains("error") || !j->contains("header") || !(*j)["header"].is_object()) return std::nullopt;
  auto revision = int64At((*j)["header"], "revision");
  if (!revision) return std::nullopt;
  std::vector<Kv> kvs;
  // etcd leaves out "kvs" when nothing matches, so that gives an empty list, not a failure. An
  // entry that cannot be decoded is dropped and the others kept.
  if (auto it = j->find("kvs"); it != j->end() && it->is_array())
    for (const auto& one : *it)
      if (auto kv = kvOf(one)) kvs.push_back(*kv);
  return std::make_pair(std::move(kvs), *revision);
}

// Blocks until the stream is over, calling onEvent on the caller's thread, so a slow handler holds
// up the reading. etcd counts start_revision itself in: after a range() at revision 41, from
// should be 42. Changes already handed over stay so even when the stream then fails.
bool EtcdClient::watch(const std::string& prefix, int64_t from, std::chrono::milliseconds idle,
                       const std::function<void(const Event&)>& onEvent) {
  if (s_.endpoints.empty()) return false;
  // One member for the whole stream; there is no failover within a watch.
  const size_t i = current_ % s_.endpoints.size();
  const json body{{"create_request",
                   {{"key", base64Encode(prefix)},
                    {"range_end", base64Encode(prefixEnd(prefix))},
                    {"start_revision", std::to_string(from)}}}};
  bool created = false;
  // Pieces of the stream end anywhere, so half a line waits here for the rest, while one piece may
  // also bring several lines.
  std::string pending;
  // one JSON object a line; a message that never ends is not held without a limit
  constexpr size_t kMaxMessage = 4 << 20;
  // Returning false makes httplib end the stream, and with it the watch.
  auto receive = [&](const char* data, size_t n) {
    pending.append(data, n);
    size_t nl;
    while ((nl = pending.find('\n')) != std::string::npos) {
      json j = json::parse(pending.substr(0, nl), nullptr, false);
      pending.erase(0, nl + 1);
      if (!j.is_object() || j.contains("error")) return false;
      auto r = j.find("result");
      if (r == j.end() || !r->is_object()) return false;
      // etcd confirms a watch with this before its events; it alone decides what watch() returns.
      if (r->value("created", false)) created = true;
      // cancelled or compacted away: the caller reads everything again
      if (r->value("canceled", false) || r->contains("compact_revision")) return false;
      if (auto events = r->find("events"); events != r->end() && events->is_array()) {
        for (const auto& e : *events) {
          if (!e.is_object() || !e.contains("kv")) continue;
          Event ev;
          // The gateway leaves out fields with their default value and PUT is the default, so a
          // missing type means a put.
          ev.deleted = e.value("type", "") == "DELETE";
          const auto key = bytesAt(e["kv"], "key");
          // A deletion carries no value, which bytesAt() reads as an empty string, so the event
          // still passes the check below.
          const auto value = bytesAt(e["kv"], "value");
          if (!key || !value || key->empty()) continue;
          ev.kv = {*key, *value};
          onEvent(ev);
        }
      }
    }
    // Whole lines are gone by now, so the limit of 4 MiB applies to the unfinished one alone.
    return pending.size() <= kMaxMessage;
  };
  // A watch has no deadline of its own, so a login it needs gets twice kConnectCap, one second.
  auto h = headers(i, Clock::now() + BoundedCall::kConnectCap * 2);
  if (!h) {
    outcome_ = Outcome::BadLogin;
    return false;
  }
  call_.stream(peer(i), "/v3/watch", *h, body.dump(), idle, receive);
  // A stream that never got going moves on to the next member, for calls and watches alike. One
  // that ran and then broke off leaves current_ alone.
  if (!created) current_ = (i + 1) % s_.endpoints.size();
  return created;
}

}  // namespace server

#pragma once
// The operator's side of the web host: game servers registering and signing off (on the public
// port), and the status page (/status, HTML that refreshes itself, and /status.json), which lists
// every server with its figures and so is served on the admin port only.
#include <memory>
#include <string>

#include "server/registry.h"

namespace httplib {
class Server;
}

namespace server {

inline constexpr const char* kRegisterPath = "/register";
inline constexpr const char* kUnregisterPath = "/unregister";
inline constexpr const char* kStatusPath = "/status";
inline constexpr const char* kStatusJsonPath = "/status.json";

// Milliseconds on the steady clock since the process started: the registry's time.
double registryNowMs();

// True when the request's "Authorization: Bearer ..." header holds the token. An empty token
// accepts nobody. Compared in constant time, so its bytes cannot be guessed one by one.
bool tokenMatches(const std::string& header, const std::string& token);

// The status page's content at nowMs.
std::string statusJsonText(ServerRegistry& registry, double nowMs);
std::string statusHtml(ServerRegistry& registry, double nowMs);

// /register and /unregister.
class Keyring;
// Registration and sign-off: a signature by a key of keys, or the shared token (either may be
// missing; with neither, nobody registers).
void addOperatorRoutes(httplib::Server& http, std::shared_ptr<ServerRegistry> registry, std::string token,
                       std::shared_ptr<const Keyring> keys = nullptr);
// /status and /status.json.
void addStatusRoutes(httplib::Server& http, std::shared_ptr<ServerRegistry> registry);

}  // namespace server

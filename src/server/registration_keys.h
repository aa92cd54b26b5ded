#pragma once
// Signed registrations: each game server has a key of its own (an id and a secret), and signs
// every registration with an HMAC-SHA256 over its time, path and body. The web host holds every
// server's key, and may bind a key to the networks its server may list. A signature older or
// newer than kWindowS is refused, so a captured registration cannot be played back later.
//
// Key files: one key a line, "ID SECRET [CIDR,...]"; "#" starts a comment. A game server's file
// holds its own key; the web host's holds them all.
#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "server/registry.h"

namespace server {

inline constexpr const char* kKeyHeader = "X-Wrendal-Key";
inline constexpr const char* kTimeHeader = "X-Wrendal-Time";
inline constexpr const char* kSignatureHeader = "X-Wrendal-Signature";

struct RegistrationKey {
  std::string id, secret;
  std::vector<Cidr> networks;  // empty: any address
};

class Keyring {
 public:
  static constexpr int64_t kWindowS = 30;
  static constexpr size_t kMinSecret = 16;

  // The keys of a file's text; lines that do not parse are skipped with a line in the log (which
  // never holds the secret).
  static Keyring parse(const std::string& text, const std::string& fileName);
  const RegistrationKey* find(const std::string& id) const;
  const RegistrationKey* first() const { return keys_.empty() ? nullptr : &keys_.begin()->second; }
  size_t size() const { return keys_.size(); }

  enum class Check { Good, UnknownKey, OutOfWindow, BadSignature };
  // Checks a signature made at timeS (seconds since 1970) against the clock's nowS.
  Check verify(const std::string& id, const std::string& timeS, const std::string& signature, const std::string& path,
               const std::string& body, int64_t nowS) const;

 private:
  std::map<std::string, RegistrationKey> keys_;
};

// Hex HMAC-SHA256 of "id\ntime\npath\nbody" under the key's secret.
std::string signRegistration(const RegistrationKey& key, const std::string& timeS, const std::string& path,
                             const std::string& body);
int64_t unixNowS();
const char* checkName(Keyring::Check c);

}  // namespace server

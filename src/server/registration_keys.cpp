/*
 * Loads keys from text, signs registrations and checks the signatures that arrive. Signing and
 * checking share signRegistration, so both sides must pass the same id, time, path and body, byte
 * for byte. A loaded ring is only read by find and verify.
 */
#include "server/registration_keys.h"

#include <openssl/crypto.h>
#include <openssl/evp.h>
#include <openssl/hmac.h>

#include <chrono>
#include <cstdlib>
#include <sstream>

#include "server/event_log.h"

namespace server {

int64_t unixNowS() {
  return std::chrono::duration_cast<std::chrono::seconds>(std::chrono::system_clock::now().time_since_epoch())
      .count();
}

const char* checkName(Keyring::Check c) {
  switch (c) {
    case Keyring::Check::Good: return "good";
    case Keyring::Check::UnknownKey: return "unknown key";
    case Keyring::Check::OutOfWindow: return "signed too long ago or ahead (clocks apart?)";
    case Keyring::Check::BadSignature: return "bad signature";
  }
  return "?";
}

std::string signRegistration(const RegistrationKey& key, const std::string& timeS, const std::string& path,
                             const std::string& body) {
  // The time goes in as text, not as a number: "0100" and "100" give different signatures.
  const std::string text = key.id + "\n" + timeS + "\n" + path + "\n" + body;
  unsigned char mac[EVP_MAX_MD_SIZE];
  unsigned len = 0;
  HMAC(EVP_sha256(), key.secret.data(), int(key.secret.size()), reinterpret_cast<const unsigned char*>(text.data()),
       text.size(), mac, &len);
  static const char hex[] = "0123456789abcdef";
  std::string out;
  // High half first, two digits a byte: 0xa7 becomes "a7", and the 32 bytes make 64 characters.
  for (unsigned i = 0; i < len; ++i) {
    out += hex[mac[i] >> 4];
    out += hex[mac[i] & 15];
  }
  return out;
}

Keyring Keyring::parse(const std::string& text, const std::string& fileName) {
  Keyring ring;
  forEachFileLine(text, [&](int n, std::istringstream& words) {
    RegistrationKey k;
    std::string nets, extra;
    if (!(words >> k.id)) return;
    auto skip = [&](const char* why) {
      logEvent("key_skipped").kv("file", fileName).kv("line", n).kv("why", why);
    };
    // The networks are optional, but a fourth word rejects the line. Returning skip leaves this
    // line's callback alone, so later lines still load.
    if (!(words >> k.secret) || (words >> nets && words >> extra)) return skip("want: id secret [cidr,...]");
    if (k.secret.size() < kMinSecret) return skip("the secret is shorter than 16 characters");
    if (!nets.empty()) {
      auto parsed = parseCidrs(nets);
      if (!parsed) return skip("the networks are not CIDRs");
      k.networks = *parsed;
    }
    // The first key of an id stays.
    if (ring.keys_.count(k.id)) return skip("a second key of that id");
    // std::move is just a cast here: k.id is read for the lookup before the assignment empties k.
    ring.keys_[k.id] = std::move(k);
  });
  return ring;
}

const RegistrationKey* Keyring::find(const std::string& id) const {
  auto it = keys_.find(id);
  return it == keys_.end() ? nullptr : &it->second;
}

Keyring::Check Keyring::verify(const std::string& id, const std::string& timeS, const std::string& signature,
                               const std::string& path, const std::string& body, int64_t nowS) const {
  const RegistrationKey* key = find(id);
  if (!key) return Check::UnknownKey;
  char* end = nullptr;
  // strtoll sets errno on overflow but never clears it, so an old error would refuse a good time.
  errno = 0;
  const long long t = std::strtoll(timeS.c_str(), &end, 10);
  // Both ends count: at nowS 1000, times 970 to 1030 pass. *end refuses trailing characters such
  // as "1000x".
  if (timeS.empty() || timeS.size() > 12 || errno || *end || t < nowS - kWindowS || t > nowS + kWindowS)
    return Check::OutOfWindow;
  const std::string want = signRegistration(*key, timeS, path, body);
  // Sizes are compared first because CRYPTO_memcmp reads want.size() bytes from both; its running
  // time does not show where they differ. Uppercase hex does not match.
  if (signature.size() != want.size() || CRYPTO_memcmp(signature.data(), want.data(), want.size()) != 0)
    return Check::BadSignature;
  return Check::Good;
}

}  // namespace server

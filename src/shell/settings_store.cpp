#include "shell/settings_store.h"

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <sstream>
#include <unistd.h>

#include "base/log.h"
#include "shell/main.h"

namespace wrendal {

namespace fs = std::filesystem;

std::unique_ptr<SettingsStore> SettingsStore::open(const std::string& dir, const std::string& name) {
  if (dir.empty()) return nullptr;
  std::error_code ec;
  fs::create_directories(dir, ec);
  if (!fs::is_directory(dir, ec)) {
    base::logf("settings: folder %s cannot be used", dir.c_str());
    return nullptr;
  }
  std::unique_ptr<SettingsStore> store(new SettingsStore((fs::path(dir) / (name + ".json")).string()));
  std::ifstream in(store->path_, std::ios::binary);
  if (!in) return store;  // first run
  std::stringstream text;
  text << in.rdbuf();
  auto doc = nlohmann::json::parse(text.str(), nullptr, /*allow_exceptions=*/false);
  if (!doc.is_object()) {
    // Keep the damaged file for whoever wants to look at it; the game starts like a fresh install.
    std::string aside = store->path_ + ".damaged";
    fs::rename(store->path_, aside, ec);
    base::logf("settings: %s is damaged; moved aside to %s", store->path_.c_str(), aside.c_str());
    return store;
  }
  for (auto it = doc.begin(); it != doc.end(); ++it) {
    // Only strings are values; anything else reads as missing.
    if (it.value().is_string()) store->values_[it.key()] = it.value().get<std::string>();
  }
  return store;
}

std::optional<std::string> SettingsStore::get(const std::string& key) const {
  auto it = values_.find(key);
  if (it == values_.end()) return std::nullopt;
  return it->second;
}

void SettingsStore::set(const std::string& key, const std::string& value) { values_[key] = value; }

bool SettingsStore::save() {
  nlohmann::json doc = nlohmann::json::object();
  for (auto& [k, v] : values_) doc[k] = v;
  std::string text = doc.dump(2, ' ', false, nlohmann::json::error_handler_t::replace) + "\n";
  // Write a temporary file next to the store and rename it over the old one: a crash in the
  // middle leaves either the old file or the new one, never half of each.
  std::string tmp = path_ + ".tmp";
  FILE* f = std::fopen(tmp.c_str(), "wb");
  if (!f) {
    base::logf("settings: cannot write %s", tmp.c_str());
    return false;
  }
  bool ok = std::fwrite(text.data(), 1, text.size(), f) == text.size();
  ok = std::fflush(f) == 0 && ok;
  ok = ::fsync(fileno(f)) == 0 && ok;
  ok = std::fclose(f) == 0 && ok;
  std::error_code ec;
  if (ok) fs::rename(tmp, path_, ec);
  if (!ok || ec) {
    fs::remove(tmp, ec);
    base::logf("settings: saving %s failed", path_.c_str());
    return false;
  }
  return true;
}

bool isPlainDecimal(const std::string& s) { return plainDecimal(s).has_value(); }

std::optional<long long> plainDecimal(const std::string& s) {
  // What survives text -> number -> text unchanged: an optional minus, then "0" or digits without a
  // leading zero, short enough to be exact in a double. "-0" turns into "0" and fails.
  size_t i = 0;
  if (i < s.size() && s[i] == '-') ++i;
  size_t digits = s.size() - i;
  if (digits == 0 || digits > 15) return std::nullopt;
  for (size_t k = i; k < s.size(); ++k)
    if (s[k] < '0' || s[k] > '9') return std::nullopt;
  if (s[i] == '0' && (digits > 1 || i == 1)) return std::nullopt;
  long long v = 0;
  for (size_t k = i; k < s.size(); ++k) v = v * 10 + (s[k] - '0');
  return i ? -v : v;
}

std::string Main::getSo(const std::string& key) {
  if (!sso) return "";
  try {
    auto v = sso->get(key);
    return v ? *v : "";
  } catch (...) {
    return "";
  }
}

void Main::setSo(const std::string& key, const std::string& value) {
  if (!sso) return;
  try {
    sso->set(key, value);
    if (sso_lsmtm == -1) sso_lsmtm = stg.nowMs();
  } catch (...) {
    // a write that fails is dropped; the game goes on with what it has in memory
  }
}

bool Main::storedNumber(const std::string& key, long long& out) {
  auto v = plainDecimal(getSo(key));
  if (v) out = *v;
  return v.has_value();
}

void Main::saveSettingsIfDue() {
  if (sso_lsmtm == -1 || currentTime - sso_lsmtm <= 1000) return;
  // A failed save keeps the values in memory; the next write's save retries.
  if (sso) sso->save();
  sso_lsmtm = -1;
}

}  // namespace wrendal

#pragma once
// The settings store "game": string values by key, kept in memory and saved to one JSON file.
// Saving writes a temporary file and renames it over the old one, so a crash mid-save never loses
// the values that were there before.
#include <map>
#include <memory>
#include <optional>
#include <string>

namespace wrendal {

class SettingsStore {
 public:
  // Opens (or creates) the store NAME in folder DIR. Null when the folder cannot be used.
  static std::unique_ptr<SettingsStore> open(const std::string& dir, const std::string& name);

  std::optional<std::string> get(const std::string& key) const;
  void set(const std::string& key, const std::string& value);
  // Writes the values to disk; false (values kept in memory) when that fails.
  bool save();
  const std::string& path() const { return path_; }
  const std::map<std::string, std::string>& values() const { return values_; }

 private:
  explicit SettingsStore(std::string path) : path_(std::move(path)) {}
  std::string path_;
  std::map<std::string, std::string> values_;
};

// The values of a settings file's text (a JSON object; only string values count); none when the
// text is no JSON object at all.
std::optional<std::map<std::string, std::string>> decodeSettingsFile(const std::string& text);

// The plain decimal form test: s is accepted only if number -> text gives s back ("38" yes; "038",
// " 38", "38.0", "3e1", "" no).
bool isPlainDecimal(const std::string& s);
// The value of s if it passes the plain decimal test.
std::optional<long long> plainDecimal(const std::string& s);

}  // namespace wrendal

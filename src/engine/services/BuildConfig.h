#pragma once

#include <filesystem>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

namespace engine {

// Build settings (server addresses, store links, ad ids, the payload key): a JSON object of
// settings by name, assembled from layers where each later layer replaces the earlier values key
// by key: the default file installed with the game, the user's file in the config folder, an
// explicit --config file, then CRITTER_<key> environment variables.
// Values are never logged: some of them are secrets.
class BuildConfig {
 public:
  struct Layers {
    std::filesystem::path defaultFile = DefaultFile();  // must exist
    std::filesystem::path userFile = UserFile();        // optional; empty = none
    std::filesystem::path explicitFile;                 // must exist when given
    bool environment = true;
  };

  // config/default.json of the source tree this build came from.
  static std::filesystem::path DefaultFile();
  // $XDG_CONFIG_HOME/critterstack/config.json, else ~/.config/critterstack/config.json.
  static std::filesystem::path UserFile();

  static BuildConfig& Instance();
  static void SetInstance(BuildConfig config);

  // Reads every layer in order. On the first failure returns false; error() then names the file
  // or variable at fault and the settings must not be used.
  bool Load(const Layers& layers);

  bool MergeFile(const std::filesystem::path& file, bool mustExist);
  // sourceName appears in error messages in place of a file name.
  bool MergeText(const std::string& text, const std::string& sourceName);
  // Overrides settings already present from a CRITTER_<key> variable, converted to the type of
  // the current value. Unknown keys are left alone, so unrelated CRITTER_ variables do no harm.
  bool MergeEnvironment();

  const std::string& error() const { return error_; }
  // Files that contributed, in order.
  const std::vector<std::filesystem::path>& sources() const { return sources_; }

  bool Has(const std::string& key) const;
  // A missing key or a value of another type gives the default.
  std::string GetString(const std::string& key, const std::string& defaultValue = "") const;
  int GetInt(const std::string& key, int defaultValue = 0) const;
  bool GetBool(const std::string& key, bool defaultValue = false) const;

  const nlohmann::json& values() const { return values_; }

 private:
  bool Fail(std::string message);

  nlohmann::json values_ = nlohmann::json::object();
  std::vector<std::filesystem::path> sources_;
  std::string error_;
};

}  // namespace engine

/*
 * Merges layers of settings into one table and answers typed lookups from it. Load takes the
 * default file, the user file, an explicit file and then the environment, so a later layer
 * overrides an earlier one key by key. The first failure ends the load with its message in error_,
 * while layers merged before it stay in values_. Lookups do not fail: a missing key quietly gives
 * the caller's default, and a value of the wrong type gives it with a warning.
 */
#include "engine/services/BuildConfig.h"

#include <charconv>
#include <cstdlib>
#include <fstream>
#include <limits>
#include <sstream>

#include "engine/core/Runtime.h"
#include "engine/services/InstallPaths.h"
#include "engine/services/Log.h"

namespace engine {
namespace {

// Unset and empty variables look the same to the caller.
std::string EnvValue(const char* name) {
  const char* value = std::getenv(name);
  return value ? value : "";
}

// Where a parse failed, as line and column; the text there is not quoted because a
// configuration file may hold secrets.
std::string Position(const std::string& text, size_t byte) {
  size_t line = 1, column = 1;
  for (size_t i = 0; i + 1 < byte && i < text.size(); ++i) {
    if (text[i] == '\n') {
      ++line;
      column = 1;
    } else {
      ++column;
    }
  }
  return "line " + std::to_string(line) + ", column " + std::to_string(column);
}

}  // namespace

std::filesystem::path BuildConfig::DefaultFile() {
  return std::filesystem::path(InstallPaths::ConfigDir()) / "default.json";
}

std::filesystem::path BuildConfig::UserFile() {
  // The XDG rules ignore a relative XDG_CONFIG_HOME.
  std::filesystem::path base = EnvValue("XDG_CONFIG_HOME");
  if (base.empty() || base.is_relative()) {
    std::string home = EnvValue("HOME");
    // Load skips the user layer when its path is empty.
    if (home.empty()) return {};
    base = std::filesystem::path(home) / ".config";
  }
  return base / "critterstack" / "config.json";
}

BuildConfig& BuildConfig::Instance() { return Runtime::Current().config(); }

void BuildConfig::SetInstance(BuildConfig config) { Runtime::Current().config() = std::move(config); }

// Returns false so that a caller can record the error and leave in one statement.
bool BuildConfig::Fail(std::string message) {
  error_ = std::move(message);
  return false;
}

bool BuildConfig::Load(const Layers& layers) {
  if (!MergeFile(layers.defaultFile, true)) return false;
  if (!layers.userFile.empty() && !MergeFile(layers.userFile, false)) return false;
  if (!layers.explicitFile.empty() && !MergeFile(layers.explicitFile, true)) return false;
  // Has to come last, because the environment can only override keys that the files have put in
  // values_.
  if (layers.environment && !MergeEnvironment()) return false;
  return true;
}

bool BuildConfig::MergeFile(const std::filesystem::path& file, bool mustExist) {
  std::error_code ec;
  if (!std::filesystem::exists(file, ec)) {
    if (!mustExist) return true;
    return Fail("configuration file " + file.string() + " not found");
  }
  std::ifstream in(file, std::ios::binary);
  // On some platforms a directory opens as a stream without an error, hence the separate check.
  if (!in.is_open() || std::filesystem::is_directory(file, ec)) {
    return Fail("configuration file " + file.string() + " cannot be read");
  }
  std::ostringstream text;
  text << in.rdbuf();
  if (!MergeText(text.str(), "configuration file " + file.string())) return false;
  sources_.push_back(file);
  return true;
}

bool BuildConfig::MergeText(const std::string& text, const std::string& sourceName) {
  nlohmann::json layer;
  try {
    layer = nlohmann::json::parse(text);
  } catch (const nlohmann::json::parse_error& e) {
    // The exception's own text is left out, as it can quote the input.
    return Fail(sourceName + " is not valid JSON (" + Position(text, e.byte) + ")");
  }
  if (!layer.is_object()) return Fail(sourceName + " must hold a JSON object of settings");
  // Replaces whole top-level values: {"a": {"x": 1, "y": 2}} followed by {"a": {"x": 3}} leaves
  // "a" without "y".
  for (auto& [key, value] : layer.items()) values_[key] = value;
  return true;
}

bool BuildConfig::MergeEnvironment() {
  // Goes through the known keys, so a variable for a key no file has is ignored. The key's case is
  // kept ("retries" reads CRITTER_retries), and the type of the present value decides how the text
  // is read.
  for (auto& [key, value] : values_.items()) {
    std::string name = "CRITTER_" + key;
    const char* raw = std::getenv(name.c_str());
    if (!raw) continue;
    std::string text = raw;
    if (value.is_boolean()) {
      if (text == "true" || text == "1") value = true;
      else if (text == "false" || text == "0") value = false;
      else return Fail("environment variable " + name + " must be true or false");
    } else if (value.is_number_integer()) {
      long long n = 0;
      auto result = std::from_chars(text.data(), text.data() + text.size(), n);
      // The end pointer check rejects trailing text: "12x" parses as 12 but stops at the x. Empty
      // text and numbers too large for long long set ec.
      if (result.ec != std::errc() || result.ptr != text.data() + text.size()) {
        return Fail("environment variable " + name + " must be a whole number");
      }
      // A null in a file thus declares a key that the environment can fill with text.
      value = n;
    } else if (value.is_string() || value.is_null()) {
      value = text;
    } else {
      // Reached for fractional numbers, arrays and objects.
      return Fail("environment variable " + name + " cannot replace a setting of this kind");
    }
  }
  return true;
}

// True for a null value as well, though the typed getters then fall back to the default.
bool BuildConfig::Has(const std::string& key) const { return values_.contains(key); }

std::string BuildConfig::GetString(const std::string& key, const std::string& defaultValue) const {
  auto it = values_.find(key);
  if (it == values_.end()) return defaultValue;
  if (!it->is_string()) {
    Log::Warning("Build setting \"" + key + "\" is not a string; the default is used");
    return defaultValue;
  }
  return it->get<std::string>();
}

int BuildConfig::GetInt(const std::string& key, int defaultValue) const {
  auto it = values_.find(key);
  if (it == values_.end()) return defaultValue;
  // The range is checked before narrowing: 3000000000 is a valid JSON integer but above the int
  // limit of 2147483647, so the default is returned.
  if (!it->is_number_integer() || it->get<long long>() < std::numeric_limits<int>::min() ||
      it->get<long long>() > std::numeric_limits<int>::max()) {
    Log::Warning("Build setting \"" + key + "\" is not a whole number; the default is used");
    return defaultValue;
  }
  return static_cast<int>(it->get<long long>());
}

bool BuildConfig::GetBool(const std::string& key, bool defaultValue) const {
  auto it = values_.find(key);
  if (it == values_.end()) return defaultValue;
  // Nothing is converted here: 1 or "true" in a file is not a boolean, although the environment
  // may set an existing boolean with "1".
  if (!it->is_boolean()) {
    Log::Warning("Build setting \"" + key + "\" is not true or false; the default is used");
    return defaultValue;
  }
  return it->get<bool>();
}

}  // namespace engine

#pragma once

#include <string>

#include <nlohmann/json.hpp>

namespace critter_server {

// Reading checked values out of a JSON configuration file.
class ConfigValues {
 public:
  // The integer under `key`, `fallback` when absent; throws ConfigError naming the file and the
  // key when the value is not an integer from min to max.
  static int Int(const nlohmann::json& doc, const char* key, int fallback, int min, int max,
                 const std::string& source);
};

}  // namespace critter_server

#pragma once

#include <nlohmann/json.hpp>

#include <string>

#include "server/ads/HouseAdSettings.h"

namespace critter_server {

// Reads the "houseAds" section of the server's configuration. Picture files are read relative to
// the configuration file's folder. Throws ConfigError naming the file and the offending entry.
class HouseAdSettingsParser {
 public:
  static HouseAdSettings Parse(const nlohmann::json& section, const std::string& sourceName,
                               const std::string& baseFolder);
};

}  // namespace critter_server

#pragma once

#include <nlohmann/json_fwd.hpp>

#include <string>
#include <vector>

namespace critter_server {

// Whether a statistic's board starts over at each UTC calendar month.
enum class StatisticRestart { Never, Monthly };

// One statistic players post to. Every statistic keeps a player's highest value.
struct StatisticDefinition {
  std::string name;
  StatisticRestart restart = StatisticRestart::Never;
};

// The player service's part of the server configuration.
struct PlayerConfig {
  std::string titleId = "critterstack-local";  // the one title this server answers logins for
  int sessionTicketLifetimeHours = 24;
  int maxSessionsPerPlayer = 8;  // older tickets of a player are forgotten beyond this many
  std::vector<StatisticDefinition> statistics = DefaultStatistics();

  // The eight boards of the game: height and count, normal and small ground, all time and month.
  static std::vector<StatisticDefinition> DefaultStatistics();
  // Reads the keys it knows from the configuration object; throws ConfigError.
  static PlayerConfig Parse(const nlohmann::json& doc, const std::string& sourceName);
};

}  // namespace critter_server

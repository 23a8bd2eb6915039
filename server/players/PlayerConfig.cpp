/*
 * Turns the player section of a parsed JSON configuration into a PlayerConfig, starting from the
 * defaults and overwriting just the keys that are present. Parse checks each known key as it meets
 * it and hands the entries of "statistics" to ParseStatistic one at a time. The first bad value
 * throws a ConfigError whose text begins with the source name, so no half-read configuration is
 * returned. Keys it does not look for pass without complaint.
 */
#include "server/players/PlayerConfig.h"

#include <nlohmann/json.hpp>

#include <set>

#include "server/ServerConfig.h"
#include "server/players/PlayerFieldRules.h"

namespace critter_server {
namespace {

// Builds one definition from one array entry; where, such as "server.json: statistics[2]", leads
// each error so the operator can find the entry.
StatisticDefinition ParseStatistic(const nlohmann::json& item, const std::string& where) {
  if (!item.is_object()) throw ConfigError(where + " must be an object");
  const auto name = item.find("name");
  if (name == item.end() || !name->is_string() ||
      !PlayerFieldRules::IsStatisticName(name->get_ref<const std::string&>())) {
    throw ConfigError(where + ": \"name\" must be 1-64 letters, digits or underscores");
  }
  // "keep" is checked but not stored, because the highest value is the one rule there is; leaving
  // it out means the same.
  const auto keep = item.find("keep");
  if (keep != item.end() && *keep != "highest") {
    throw ConfigError(where + ": \"keep\" can only be \"highest\"");
  }
  StatisticDefinition definition{name->get<std::string>(), StatisticRestart::Never};
  if (const auto restart = item.find("restart"); restart != item.end()) {
    if (*restart == "monthly") {
      definition.restart = StatisticRestart::Monthly;
    } else if (*restart != "never") {
      throw ConfigError(where + ": \"restart\" must be \"never\" or \"monthly\"");
    }
  }
  return definition;
}

}  // namespace

std::vector<StatisticDefinition> PlayerConfig::DefaultStatistics() {
  std::vector<StatisticDefinition> all;
  for (const char* board : {"TowerHeight", "TowerCount", "TowerHeightGroundSmall", "TowerCountGroundSmall"}) {
    all.push_back({std::string(board) + "_All", StatisticRestart::Never});
    all.push_back({std::string(board) + "_Month", StatisticRestart::Monthly});
  }
  return all;
}

PlayerConfig PlayerConfig::Parse(const nlohmann::json& doc, const std::string& sourceName) {
  PlayerConfig config;
  if (const auto title = doc.find("leaderboardTitleId"); title != doc.end()) {
    if (!title->is_string() || title->get_ref<const std::string&>().empty()) {
      throw ConfigError(sourceName + ": \"leaderboardTitleId\" must be a non-empty string");
    }
    config.titleId = title->get<std::string>();
  }
  if (const auto hours = doc.find("sessionTicketLifetimeHours"); hours != doc.end()) {
    if (!hours->is_number_integer() || *hours < 1 || *hours > 24 * 365) {
      throw ConfigError(sourceName + ": \"sessionTicketLifetimeHours\" must be an integer from 1 to 8760");
    }
    config.sessionTicketLifetimeHours = hours->get<int>();
  }
  if (const auto list = doc.find("statistics"); list != doc.end()) {
    if (!list->is_array() || list->empty()) {
      throw ConfigError(sourceName + ": \"statistics\" must be a non-empty array");
    }
    // A given list replaces the default boards instead of adding to them, so the defaults must be
    // dropped before the first entry is appended.
    config.statistics.clear();
    std::set<std::string> seen;
    for (std::size_t i = 0; i < list->size(); ++i) {
      const std::string where = sourceName + ": statistics[" + std::to_string(i) + "]";
      StatisticDefinition definition = ParseStatistic((*list)[i], where);
      // insert reports false in second for a name already in the set. Names are compared with
      // case, so "Height" and "height" count as two statistics.
      if (!seen.insert(definition.name).second) throw ConfigError(where + ": \"" + definition.name + "\" given twice");
      config.statistics.push_back(std::move(definition));
    }
  }
  return config;
}

}  // namespace critter_server

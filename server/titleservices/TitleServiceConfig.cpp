/*
 * Builds the settings from JSON: LoadFile reads the whole file, and Parse checks the text and
 * overrides the struct's defaults.
 */
#include "server/titleservices/TitleServiceConfig.h"

#include <fstream>
#include <iterator>

#include <nlohmann/json.hpp>

#include "server/ConfigValues.h"
#include "server/ServerConfig.h"

namespace critter_server {

TitleServiceConfig TitleServiceConfig::LoadFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) throw ConfigError(path + ": cannot be read");
  const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  return Parse(text, path);
}

TitleServiceConfig TitleServiceConfig::Parse(const std::string& jsonText, const std::string& sourceName) {
  // The false argument makes a syntax error return a discarded value instead of throwing, so it
  // ends in the same ConfigError as a non-object.
  const nlohmann::json doc = nlohmann::json::parse(jsonText, nullptr, false);
  if (doc.is_discarded() || !doc.is_object()) throw ConfigError(sourceName + ": not a JSON object");
  TitleServiceConfig config;
  if (const auto version = doc.find("versionFile"); version != doc.end()) {
    if (!version->is_object()) throw ConfigError(sourceName + ": \"versionFile\" must be a JSON object");
    // The object is serialised again, so spacing and key order may differ from the file. An empty
    // object becomes "{}", which still counts as configured.
    config.versionFileJson = version->dump();
  }
  // The lower bound of 1 matters: with 0, every post would be refused.
  config.feedbackPostsPerWindow =
      ConfigValues::Int(doc, "feedbackPostsPerWindow", config.feedbackPostsPerWindow, 1, 100000, sourceName);
  config.feedbackWindowSeconds =
      ConfigValues::Int(doc, "feedbackWindowSeconds", config.feedbackWindowSeconds, 1, 86400, sourceName);
  config.pushPollSeconds = ConfigValues::Int(doc, "pushPollSeconds", config.pushPollSeconds, 1, 300, sourceName);
  return config;
}

}  // namespace critter_server

/*
 * Builds a ServerConfig from JSON text and reports bad input as ConfigError. LoadFile reads the
 * whole file and hands it to Parse with its path, which then serves both as the name in messages
 * and as the source of the house ads' base folder. Parse requires the payload key, starts from the
 * struct's defaults for the numbers, and leaves the ads and player settings to their own parsers.
 */
#include "server/ServerConfig.h"

#include <nlohmann/json.hpp>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>

#include "protocol/ScorePayloadCipher.h"
#include "server/ads/HouseAdSettingsParser.h"
#include "server/ConfigValues.h"

namespace critter_server {

ServerConfig ServerConfig::LoadFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) throw ConfigError(path + ": cannot be read");
  // The inner parentheses keep this from being read as a function declaration. An empty file gives
  // empty text, which Parse rejects as invalid JSON.
  const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  return Parse(text, path);
}

ServerConfig ServerConfig::Parse(const std::string& jsonText, const std::string& sourceName) {
  nlohmann::json doc;
  try {
    doc = nlohmann::json::parse(jsonText);
  } catch (const nlohmann::json::exception& e) {
    throw ConfigError(sourceName + ": not valid JSON (" + e.what() + ")");
  }
  // Text such as [1] is valid JSON but has no keys, so it is refused here and not reported as a
  // missing key below.
  if (!doc.is_object()) throw ConfigError(sourceName + ": the top level must be an object");

  ServerConfig config;
  const auto key = doc.find("scorePayloadKeyText");
  // The tests run left to right: the iterator is read only when the key exists, and get_ref, which
  // throws on a type mismatch, only when it is a string.
  if (key == doc.end() || !key->is_string() ||
      !ScorePayloadCipher::IsUsableKeyText(key->get_ref<const std::string&>())) {
    throw ConfigError(sourceName + ": \"scorePayloadKeyText\" must be a non-empty string");
  }
  config.scorePayloadKeyText = key->get<std::string>();

  config.passwordHashIterations =
      ConfigValues::Int(doc, "passwordHashIterations", config.passwordHashIterations, 1, 10000000, sourceName);
  config.tokenLifetimeDays = ConfigValues::Int(doc, "tokenLifetimeDays", config.tokenLifetimeDays, 1, 3650, sourceName);
  config.maxTokensPerAccount =
      ConfigValues::Int(doc, "maxTokensPerAccount", config.maxTokensPerAccount, 1, 1000, sourceName);
  config.httpThreads = ConfigValues::Int(doc, "httpThreads", config.httpThreads, 1, 1024, sourceName);
  config.eventThreads = ConfigValues::Int(doc, "eventThreads", config.eventThreads, 1, 256, sourceName);
  config.maxConnections = ConfigValues::Int(doc, "maxConnections", config.maxConnections, 1, 1000000, sourceName);
  config.requestTimeoutSeconds =
      ConfigValues::Int(doc, "requestTimeoutSeconds", config.requestTimeoutSeconds, 1, 3600, sourceName);
  config.idleTimeoutSeconds = ConfigValues::Int(doc, "idleTimeoutSeconds", config.idleTimeoutSeconds, 1, 86400, sourceName);
  // The size fields are cast to int for the helper and back; the upper limit 1 << 20 is 1048576,
  // which int holds.
  config.maxRequestHeaderBytes = static_cast<std::size_t>(ConfigValues::Int(
      doc, "maxRequestHeaderBytes", static_cast<int>(config.maxRequestHeaderBytes), 1024, 1 << 20, sourceName));
  config.maxRequestBodyBytes = static_cast<std::size_t>(ConfigValues::Int(
      doc, "maxRequestBodyBytes", static_cast<int>(config.maxRequestBodyBytes), 256, 1 << 20, sourceName));
  config.bounds.maxHeightScore =
      ConfigValues::Int(doc, "maxHeightScore", config.bounds.maxHeightScore, 0, 10000000, sourceName);
  config.bounds.maxCountScore =
      ConfigValues::Int(doc, "maxCountScore", config.bounds.maxCountScore, 0, 1000000, sourceName);
  config.bounds.maxHeightPerAnimal =
      ConfigValues::Int(doc, "maxHeightPerAnimal", config.bounds.maxHeightPerAnimal, 1, 100000, sourceName);

  if (const auto log = doc.find("accessLog"); log != doc.end()) {
    // No conversion is made: 1 or "true" is refused.
    if (!log->is_boolean()) throw ConfigError(sourceName + ": \"accessLog\" must be true or false");
    config.accessLog = log->get<bool>();
  }
  if (const auto ads = doc.find("houseAds"); ads != doc.end()) {
    // For "/etc/critter-server/server.json" the last argument is "/etc/critter-server"; for a bare
    // "server.json" it is empty.
    config.houseAds = HouseAdSettingsParser::Parse(*ads, sourceName,
                                                   std::filesystem::path(sourceName).parent_path().string());
  }
  config.players = PlayerConfig::Parse(doc, sourceName);
  return config;
}

}  // namespace critter_server

#include "server/ServerConfig.h"

#include <nlohmann/json.hpp>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>

#include "protocol/ScorePayloadCipher.h"
#include "server/ads/HouseAdSettingsParser.h"

namespace critter_server {
namespace {

int ReadInt(const nlohmann::json& doc, const char* key, int fallback, int min, int max,
            const std::string& source) {
  const auto it = doc.find(key);
  if (it == doc.end()) return fallback;
  if (!it->is_number_integer() || it->get<long long>() < min || it->get<long long>() > max) {
    throw ConfigError(source + ": \"" + key + "\" must be an integer from " + std::to_string(min) +
                      " to " + std::to_string(max));
  }
  return it->get<int>();
}

}  // namespace

ServerConfig ServerConfig::LoadFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) throw ConfigError(path + ": cannot be read");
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
  if (!doc.is_object()) throw ConfigError(sourceName + ": the top level must be an object");

  ServerConfig config;
  const auto key = doc.find("scorePayloadKeyText");
  if (key == doc.end() || !key->is_string() ||
      !ScorePayloadCipher::IsUsableKeyText(key->get_ref<const std::string&>())) {
    throw ConfigError(sourceName + ": \"scorePayloadKeyText\" must be a non-empty string");
  }
  config.scorePayloadKeyText = key->get<std::string>();

  config.passwordHashIterations =
      ReadInt(doc, "passwordHashIterations", config.passwordHashIterations, 1, 10000000, sourceName);
  config.tokenLifetimeDays = ReadInt(doc, "tokenLifetimeDays", config.tokenLifetimeDays, 1, 3650, sourceName);
  config.maxTokensPerAccount =
      ReadInt(doc, "maxTokensPerAccount", config.maxTokensPerAccount, 1, 1000, sourceName);
  config.httpThreads = ReadInt(doc, "httpThreads", config.httpThreads, 1, 1024, sourceName);
  config.eventThreads = ReadInt(doc, "eventThreads", config.eventThreads, 1, 256, sourceName);
  config.maxConnections = ReadInt(doc, "maxConnections", config.maxConnections, 1, 1000000, sourceName);
  config.requestTimeoutSeconds =
      ReadInt(doc, "requestTimeoutSeconds", config.requestTimeoutSeconds, 1, 3600, sourceName);
  config.idleTimeoutSeconds = ReadInt(doc, "idleTimeoutSeconds", config.idleTimeoutSeconds, 1, 86400, sourceName);
  config.maxRequestHeaderBytes = static_cast<std::size_t>(ReadInt(
      doc, "maxRequestHeaderBytes", static_cast<int>(config.maxRequestHeaderBytes), 1024, 1 << 20, sourceName));
  config.maxRequestBodyBytes = static_cast<std::size_t>(ReadInt(
      doc, "maxRequestBodyBytes", static_cast<int>(config.maxRequestBodyBytes), 256, 1 << 20, sourceName));
  config.bounds.maxHeightScore =
      ReadInt(doc, "maxHeightScore", config.bounds.maxHeightScore, 0, 10000000, sourceName);
  config.bounds.maxCountScore =
      ReadInt(doc, "maxCountScore", config.bounds.maxCountScore, 0, 1000000, sourceName);
  config.bounds.maxHeightPerAnimal =
      ReadInt(doc, "maxHeightPerAnimal", config.bounds.maxHeightPerAnimal, 1, 100000, sourceName);

  if (const auto log = doc.find("accessLog"); log != doc.end()) {
    if (!log->is_boolean()) throw ConfigError(sourceName + ": \"accessLog\" must be true or false");
    config.accessLog = log->get<bool>();
  }
  if (const auto ads = doc.find("houseAds"); ads != doc.end()) {
    config.houseAds = HouseAdSettingsParser::Parse(*ads, sourceName,
                                                   std::filesystem::path(sourceName).parent_path().string());
  }
  config.players = PlayerConfig::Parse(doc, sourceName);
  return config;
}

}  // namespace critter_server

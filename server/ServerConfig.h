#pragma once

#include <cstddef>
#include <stdexcept>
#include <string>

#include "server/ads/HouseAdSettings.h"
#include "server/players/PlayerConfig.h"

namespace critter_server {

// Largest values a real game can produce, with generous headroom. Anything beyond is
// refused instead of entering the daily ranks.
struct ScoreBounds {
  int maxHeightScore = 100000;   // hundredths of a metre: 1 km
  int maxCountScore = 5000;      // animals
  int maxHeightPerAnimal = 500;  // hundredths of a metre each animal can add, plus one spare
};

class ConfigError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// Settings read from the server's JSON file. Keys the server does not know are ignored, so
// the game's own configuration file can be shared with it.
struct ServerConfig {
  std::string scorePayloadKeyText;
  int passwordHashIterations = 10000;
  int tokenLifetimeDays = 30;
  int maxTokensPerAccount = 8;
  int httpThreads = 32;  // workers for the routes' blocking work (database, hashing)
  int eventThreads = 4;  // threads moving bytes for every connection
  int maxConnections = 20000;
  int requestTimeoutSeconds = 5;  // first byte to last byte of one request
  int idleTimeoutSeconds = 60;    // a kept-alive connection waiting for its next request
  std::size_t maxRequestBodyBytes = 16384;
  std::size_t maxRequestHeaderBytes = 8192;
  bool accessLog = true;
  ScoreBounds bounds;
  HouseAdSettings houseAds;
  PlayerConfig players;

  // Throws ConfigError with a message naming the file and the offending key.
  static ServerConfig LoadFile(const std::string& path);
  static ServerConfig Parse(const std::string& jsonText, const std::string& sourceName);
};

}  // namespace critter_server

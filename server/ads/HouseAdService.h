#pragma once

#include <chrono>
#include <cstdint>
#include <functional>
#include <mutex>
#include <random>
#include <string>

#include "server/ScoreService.h"
#include "server/ads/HouseAdSettings.h"

namespace critter_server {

// The house-ad routes, apart from HTTP: picks a creative that fits the requested format (or no
// fill, at the configured rate), holds the answer back by the configured delay and serves the
// creatives' pictures by id.
class HouseAdService {
 public:
  using Sleep = std::function<void(std::chrono::milliseconds)>;

  explicit HouseAdService(HouseAdSettings settings, std::uint64_t seed = std::random_device{}(),
                          Sleep sleep = nullptr);

  // GET /ads/<format>: 200 with the creative as JSON, 204 when nothing is served this time,
  // 404 for an unknown format.
  ServiceReply Creative(const std::string& format);
  // GET /ads/picture/<id>
  ServiceReply Picture(const std::string& id) const;

 private:
  bool Filled();

  HouseAdSettings settings_;
  Sleep sleep_;
  std::mutex mutex_;  // guards the generator: requests arrive on several threads
  std::mt19937_64 random_;
};

}  // namespace critter_server

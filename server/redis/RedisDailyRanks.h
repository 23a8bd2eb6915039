#pragma once

#include <mutex>
#include <string>

#include "server/DailyRanks.h"
#include "server/ServerConfig.h"
#include "server/redis/RedisConnectionPool.h"

namespace critter_server {

// Daily ranks in Redis, shared by every instance: per day and mode one sorted set of best
// heights and one of best counts, so a rank is two ZCOUNTs, O(log n). Redis holds nothing
// the database does not: a marker key says a day was loaded, and when it is missing (a new
// day, or Redis restarted empty) the sets are rebuilt from the store's daily bests. While
// Redis is down every call throws ServiceUnavailable.
class RedisDailyRanks : public DailyRanks {
 public:
  RedisDailyRanks(std::string host, int port, ScoreStore& store, ScoreBounds bounds);

  void Offer(std::int64_t day, ScoreMode mode, const std::string& zoid, int height, int count) override;
  DailyRankAnswer Rank(std::int64_t day, ScoreMode mode, const std::string& zoid, int height, int count) override;
  void Warm(std::int64_t day, ScoreMode mode) override;

  // Loads the day and mode from the store into Redis and marks it loaded.
  void Rebuild(std::int64_t day, ScoreMode mode);

 private:
  struct Keys {
    std::string heights, counts, loaded;
  };

  static Keys KeysOf(std::int64_t day, ScoreMode mode);
  bool IsLoaded(RedisConnection& redis, const Keys& keys);

  RedisConnectionPool pool_;
  ScoreStore& store_;
  ScoreBounds bounds_;
  std::mutex rebuildMutex_;
};

}  // namespace critter_server

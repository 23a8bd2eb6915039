#pragma once

#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "server/DailyRanks.h"
#include "server/ServerConfig.h"
#include "server/redis/RedisConnection.h"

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
  class Lease;

  static Keys KeysOf(std::int64_t day, ScoreMode mode);
  std::unique_ptr<RedisConnection> Borrow();
  void Return(std::unique_ptr<RedisConnection> connection);
  bool IsLoaded(RedisConnection& redis, const Keys& keys);

  std::string host_;
  int port_;
  ScoreStore& store_;
  ScoreBounds bounds_;
  std::mutex poolMutex_;
  std::vector<std::unique_ptr<RedisConnection>> idle_;
  std::mutex rebuildMutex_;
};

}  // namespace critter_server

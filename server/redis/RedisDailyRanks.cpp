#include "server/redis/RedisDailyRanks.h"

#include <algorithm>

#include "server/http/ServiceUnavailable.h"

namespace critter_server {
namespace {

constexpr const char* kRebuildKeep = "259200";  // three days, in seconds: ranks of older days are never asked for
constexpr std::size_t kRebuildChunk = 2000;

// Raises both bests unless the day was never loaded (then the caller rebuilds it, which
// includes this write: it was committed to the store first).
const char* const kOfferScript = R"lua(
if redis.call('EXISTS', KEYS[3]) == 0 then return 0 end
redis.call('ZADD', KEYS[1], 'GT', ARGV[2], ARGV[1])
redis.call('ZADD', KEYS[2], 'GT', ARGV[3], ARGV[1])
return 1
)lua";

// {others, players strictly higher, players with strictly more}, or {-1} when not loaded.
// The player's own bests count when above the values asked about, and never against them.
const char* const kRankScript = R"lua(
if redis.call('EXISTS', KEYS[3]) == 0 then return {-1} end
local h = tonumber(ARGV[2])
local c = tonumber(ARGV[3])
local others = redis.call('ZCARD', KEYS[1])
local ownHeight = redis.call('ZSCORE', KEYS[1], ARGV[1])
local ownCount = redis.call('ZSCORE', KEYS[2], ARGV[1])
if ownHeight then
  others = others - 1
  if tonumber(ownHeight) > h then h = tonumber(ownHeight) end
end
if ownCount and tonumber(ownCount) > c then c = tonumber(ownCount) end
return {others, redis.call('ZCOUNT', KEYS[1], '(' .. h, '+inf'), redis.call('ZCOUNT', KEYS[2], '(' .. c, '+inf')}
)lua";

}  // namespace

RedisDailyRanks::RedisDailyRanks(std::string host, int port, ScoreStore& store, ScoreBounds bounds)
    : pool_(std::move(host), port), store_(store), bounds_(bounds) {}

RedisDailyRanks::Keys RedisDailyRanks::KeysOf(std::int64_t day, ScoreMode mode) {
  const std::string base = "critter:daily:" + std::to_string(day) + ":" + std::to_string(static_cast<int>(mode));
  return Keys{base + ":height", base + ":count", base + ":loaded"};
}

bool RedisDailyRanks::IsLoaded(RedisConnection& redis, const Keys& keys) {
  return redis.Command({"EXISTS", keys.loaded})->integer == 1;
}

void RedisDailyRanks::Rebuild(std::int64_t day, ScoreMode mode) {
  // One rebuild at a time in this process; another instance may rebuild the same day at
  // once, which is harmless: every write only raises values.
  std::lock_guard rebuilding(rebuildMutex_);
  const Keys keys = KeysOf(day, mode);
  RedisConnectionPool::Lease redis(pool_);
  if (IsLoaded(*redis, keys)) return redis.Done();
  const std::vector<DailyBest> bests = store_.LoadDailyBests(day, mode);
  for (std::size_t start = 0; start < bests.size(); start += kRebuildChunk) {
    const std::size_t end = std::min(bests.size(), start + kRebuildChunk);
    std::vector<std::string> heights{"ZADD", keys.heights, "GT"};
    std::vector<std::string> counts{"ZADD", keys.counts, "GT"};
    for (std::size_t i = start; i < end; ++i) {
      heights.push_back(std::to_string(std::clamp(bests[i].height, 0, bounds_.maxHeightScore)));
      heights.push_back(bests[i].zoid);
      counts.push_back(std::to_string(std::clamp(bests[i].count, 0, bounds_.maxCountScore)));
      counts.push_back(bests[i].zoid);
    }
    redis->Pipeline({heights, counts});
  }
  redis->Pipeline({{"EXPIRE", keys.heights, kRebuildKeep},
                   {"EXPIRE", keys.counts, kRebuildKeep},
                   {"SET", keys.loaded, "1", "EX", kRebuildKeep}});
  redis.Done();
}

void RedisDailyRanks::Warm(std::int64_t day, ScoreMode mode) { Rebuild(day, mode); }

void RedisDailyRanks::Offer(std::int64_t day, ScoreMode mode, const std::string& zoid, int height, int count) {
  const Keys keys = KeysOf(day, mode);
  bool loaded = false;
  {
    RedisConnectionPool::Lease redis(pool_);
    loaded = redis->Command({"EVAL", kOfferScript, "3", keys.heights, keys.counts, keys.loaded, zoid,
                             std::to_string(std::clamp(height, 0, bounds_.maxHeightScore)),
                             std::to_string(std::clamp(count, 0, bounds_.maxCountScore))})->integer == 1;
    redis.Done();
  }
  if (!loaded) Rebuild(day, mode);
}

DailyRankAnswer RedisDailyRanks::Rank(std::int64_t day, ScoreMode mode, const std::string& zoid, int height,
                                      int count) {
  const Keys keys = KeysOf(day, mode);
  // Values below 0 stand for "nothing yet": every player of the day is above them.
  const std::vector<std::string> command{"EVAL", kRankScript, "3", keys.heights, keys.counts, keys.loaded, zoid,
                                         std::to_string(height), std::to_string(count)};
  for (int attempt = 0; attempt < 2; ++attempt) {
    RedisConnectionPool::Lease redis(pool_);
    const RedisReply reply = redis->Command(command);
    redis.Done();
    if (reply.IntAt(0) >= 0) {
      DailyRankAnswer answer;
      answer.totalcount_heightscore = static_cast<int>(reply.IntAt(0));
      answer.totalcount_countscore = answer.totalcount_heightscore;
      answer.heightuserrank = static_cast<int>(reply.IntAt(1));
      answer.countuserrank = static_cast<int>(reply.IntAt(2));
      return answer;
    }
    Rebuild(day, mode);
  }
  throw ServiceUnavailable("redis lost the daily ranks again while they were rebuilt");
}

}  // namespace critter_server

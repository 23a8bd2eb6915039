#pragma once

#include <atomic>
#include <cstdint>
#include <functional>
#include <mutex>
#include <string>
#include <vector>

#include "server/players/Leaderboards.h"
#include "server/players/PlayerStore.h"
#include "server/players/StatisticCatalog.h"
#include "server/redis/RedisConnectionPool.h"

namespace critter_server {

// The boards in Redis, shared by every instance. Each statistic and period is one sorted set:
// the score is the value negated, and the member is the reaching post's sequence number and the
// player's row number as fixed-width hex digits, so Redis' own order (score, then member bytes)
// is the board's order and a position is one ZRANK, O(log n). A hash per board finds a player's
// member; one hash holds every player's id and name for the listings; a set holds the banned.
//
// Redis holds nothing the store does not. A marker per board says it was loaded, and a marker
// for the whole says the directory and the bans were; when one is missing (a new month, or Redis
// restarted empty) it is loaded again from the store. Loading merges, so posts that arrive
// meanwhile are kept. When an update fails after the store committed it, everything is loaded
// again at the next request. While Redis is down the calls throw ServiceUnavailable.
class RedisLeaderboards : public Leaderboards {
 public:
  using Clock = std::function<std::int64_t()>;

  RedisLeaderboards(std::string host, int port, PlayerStore& store, const StatisticCatalog& catalog, Clock clock);

  void Warm() override;
  void SyncModeration() override;
  // A failure only marks the boards for loading again: a login does not need them.
  void AddPlayer(const PlayerRecord& player) override;
  void SetDisplayName(std::int64_t player, const std::string& displayName) override;
  void Offer(const std::vector<StoredStatistic>& stored) override;

  std::vector<LeaderboardEntry> Top(std::size_t statistic, std::int64_t start, std::size_t max) override;
  std::vector<LeaderboardEntry> Around(std::size_t statistic, std::int64_t player, std::size_t max) override;
  std::optional<std::int64_t> PositionOf(std::size_t statistic, std::int64_t player) override;
  std::size_t PlayersOn(std::size_t statistic) override;

  // Loads the directory, the bans and every current board from the store, merged into what
  // Redis holds.
  void Rebuild();

 private:
  using Command = std::vector<std::string>;

  Command Script(const char* script, std::size_t statistic, std::int64_t period) const;
  // Runs a script of the current board, loading the board when the script finds it unloaded.
  RedisReply Query(std::size_t statistic, const char* script, const std::vector<std::string>& args);
  std::vector<LeaderboardEntry> Page(std::size_t statistic, const std::vector<std::string>& args);
  // Runs a write the store has already made durable; a failure marks everything for loading.
  void AfterDurableWrite(const std::function<void()>& write);
  // A reader does not queue behind a load (a million rows take seconds): it answers 503 while
  // one runs, and the workers stay free. A writer waits, its post must reach the board.
  enum class Waits { Yes, No };
  std::unique_lock<std::mutex> LockForLoading(Waits waits);
  void RecoverIfStale(Waits waits);
  void EnsureLoaded(std::size_t statistic, std::int64_t period, Waits waits);
  void RebuildAll(RedisConnection& redis);
  void LoadDirectory(RedisConnection& redis);
  void LoadBoard(RedisConnection& redis, std::size_t statistic, std::int64_t period);
  // Offers store rows to their current boards; "check" skips unloaded boards and reports them.
  std::vector<std::pair<std::size_t, std::int64_t>> OfferRows(RedisConnection& redis,
                                                              const std::vector<StoredStatistic>& stored,
                                                              bool check);
  void RemoveFromBoards(RedisConnection& redis, const std::vector<std::string>& players);

  RedisConnectionPool pool_;
  PlayerStore& store_;
  const StatisticCatalog& catalog_;
  Clock clock_;
  std::mutex rebuildMutex_;
  std::atomic<bool> stale_{false};
  std::atomic<std::int64_t> seenRevision_{-1};
};

}  // namespace critter_server

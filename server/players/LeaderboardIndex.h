#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <shared_mutex>
#include <string>
#include <unordered_set>
#include <vector>

#include "server/players/LeaderboardBoard.h"
#include "server/players/Leaderboards.h"
#include "server/players/PlayerStore.h"
#include "server/players/StatisticCatalog.h"

namespace critter_server {

// Every statistic's board of the current period, with the players' ids and names, in memory.
// Rebuilt from the store at start; kept up to date by the service after each durable write.
// A monthly board starts over when the clock enters a new UTC month. Players banned from the
// boards ("leaderboard_ban" = "true" in their user data) are left out; their values stay in
// the store and come back if the ban is lifted. Thread-safe.
class LeaderboardIndex : public Leaderboards {
 public:
  using Clock = std::function<std::int64_t()>;
  static constexpr const char* kBanKey = "leaderboard_ban";

  LeaderboardIndex(PlayerStore& store, const StatisticCatalog& catalog, Clock clock);

  // Loads every board, the directory of players and the bans from the store.
  void Rebuild();
  void Warm() override { Rebuild(); }
  // The operator's command writes the store from another process; a single read of the store
  // when nothing changed.
  void SyncModeration() override;

  void AddPlayer(const PlayerRecord& player) override;
  void SetDisplayName(std::int64_t player, const std::string& displayName) override;
  void Offer(const std::vector<StoredStatistic>& stored) override;

  std::vector<LeaderboardEntry> Top(std::size_t statistic, std::int64_t start, std::size_t max) override;
  std::vector<LeaderboardEntry> Around(std::size_t statistic, std::int64_t player, std::size_t max) override;
  std::optional<std::int64_t> PositionOf(std::size_t statistic, std::int64_t player) override;
  std::size_t PlayersOn(std::size_t statistic) override;

 private:
  struct Board {
    std::int64_t period = -1;
    LeaderboardBoard rows;
  };
  struct Profile {
    std::uint64_t playerId = 0;  // the 16 hex digits as a number: no string per player
    std::string displayName;
  };

  // Starts over each board whose period the clock has left. Takes the lock itself.
  void FollowClock();
  void LoadBoard(std::size_t statistic, std::int64_t period);  // lock held exclusively
  void Restore(std::int64_t player);                           // lock held exclusively
  std::vector<LeaderboardEntry> Named(const std::vector<BoardRow>& rows) const;
  Profile& ProfileSlot(std::int64_t player);  // lock held exclusively
  static Profile ProfileOf(const PlayerRecord& player);

  PlayerStore& store_;
  const StatisticCatalog& catalog_;
  Clock clock_;
  std::shared_mutex mutex_;
  std::vector<Board> boards_;
  std::vector<Profile> profiles_;  // by the store's dense row number
  std::unordered_set<std::int64_t> banned_;
  std::int64_t moderationRevision_ = -1;
};

}  // namespace critter_server

#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "server/players/PlayerStore.h"

namespace critter_server {

struct LeaderboardEntry {
  std::int64_t position = 0;
  std::string playerId;
  std::string displayName;
  int value = 0;
};

// Where the boards of the current period live: in this process, or shared by every instance.
// Higher values come first; equal values are ordered by the post that first reached them, then
// by the player's row number. Positions count from 0. Every write is called after the store made
// it durable, and only ever raises what a board holds.
class Leaderboards {
 public:
  virtual ~Leaderboards() = default;

  // Loads the boards ahead of the first request.
  virtual void Warm() = 0;
  // Picks up bans set or lifted in the store since the last look.
  virtual void SyncModeration() = 0;

  virtual void AddPlayer(const PlayerRecord& player) = 0;
  virtual void SetDisplayName(std::int64_t player, const std::string& displayName) = 0;
  // What the store holds after a post; entries of another period than the board's are ignored.
  virtual void Offer(const std::vector<StoredStatistic>& stored) = 0;

  // At most max rows from the start position on.
  virtual std::vector<LeaderboardEntry> Top(std::size_t statistic, std::int64_t start, std::size_t max) = 0;
  // At most max rows with the player's row as central as the board allows; the last rows of the
  // board when the player is not on it.
  virtual std::vector<LeaderboardEntry> Around(std::size_t statistic, std::int64_t player, std::size_t max) = 0;
  virtual std::optional<std::int64_t> PositionOf(std::size_t statistic, std::int64_t player) = 0;
  virtual std::size_t PlayersOn(std::size_t statistic) = 0;
};

}  // namespace critter_server

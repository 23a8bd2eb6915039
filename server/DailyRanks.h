#pragma once

#include <cstdint>
#include <string>

#include "server/DailyRankBoard.h"
#include "server/ScoreStore.h"

namespace critter_server {

// Where the daily bests are ranked: in this process, or shared by every instance.
class DailyRanks {
 public:
  virtual ~DailyRanks() = default;

  // Raises the player's bests of that day and mode; called after the store committed them.
  virtual void Offer(std::int64_t day, ScoreMode mode, const std::string& zoid, int height, int count) = 0;
  virtual DailyRankAnswer Rank(std::int64_t day, ScoreMode mode, const std::string& zoid, int height,
                               int count) = 0;
  // Loads a day ahead of its first query.
  virtual void Warm(std::int64_t day, ScoreMode mode) = 0;
};

}  // namespace critter_server

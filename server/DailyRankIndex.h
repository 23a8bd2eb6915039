#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <shared_mutex>
#include <utility>

#include "server/DailyRankBoard.h"
#include "server/DailyRanks.h"
#include "server/ScoreStore.h"
#include "server/ServerConfig.h"

namespace critter_server {

// The in-memory boards of the recent days, rebuilt from the store's daily bests the first time
// a day and mode is asked for. Older days are dropped: nobody asks for their ranks. Right for
// one instance only: another instance's submissions never reach these boards.
class DailyRankIndex : public DailyRanks {
 public:
  DailyRankIndex(ScoreStore& store, ScoreBounds bounds);

  void Offer(std::int64_t day, ScoreMode mode, const std::string& zoid, int height, int count) override;
  DailyRankAnswer Rank(std::int64_t day, ScoreMode mode, const std::string& zoid, int height, int count) override;
  void Warm(std::int64_t day, ScoreMode mode) override { Board(day, mode); }

  std::shared_ptr<DailyRankBoard> Board(std::int64_t day, ScoreMode mode);

 private:
  using Key = std::pair<std::int64_t, int>;
  static constexpr std::int64_t kDaysKept = 2;

  ScoreStore& store_;
  ScoreBounds bounds_;
  std::shared_mutex mutex_;
  std::map<Key, std::shared_ptr<DailyRankBoard>> boards_;
};

}  // namespace critter_server

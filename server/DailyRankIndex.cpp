/*
 * Finds or loads the board of a day and mode, then passes offers and rank queries on to it. The
 * index lock covers only the map of boards; each board has its own lock.
 */
#include "server/DailyRankIndex.h"

#include <mutex>

namespace critter_server {

DailyRankIndex::DailyRankIndex(ScoreStore& store, ScoreBounds bounds)
    : store_(store), bounds_(bounds) {}

void DailyRankIndex::Offer(std::int64_t day, ScoreMode mode, const std::string& zoid, int height, int count) {
  Board(day, mode)->Offer(zoid, height, count);
}

DailyRankAnswer DailyRankIndex::Rank(std::int64_t day, ScoreMode mode, const std::string& zoid, int height,
                                     int count) {
  return Board(day, mode)->Rank(zoid, height, count);
}

std::shared_ptr<DailyRankBoard> DailyRankIndex::Board(std::int64_t day, ScoreMode mode) {
  const Key key{day, static_cast<int>(mode)};
  {
    std::shared_lock lock(mutex_);
    if (const auto it = boards_.find(key); it != boards_.end()) return it->second;
  }
  std::unique_lock lock(mutex_);
  // Another thread may have loaded the board between the two locks.
  if (const auto it = boards_.find(key); it != boards_.end()) return it->second;

  auto board = std::make_shared<DailyRankBoard>(bounds_.maxHeightScore, bounds_.maxCountScore);
  for (const DailyBest& best : store_.LoadDailyBests(day, mode)) {
    board->Offer(best.zoid, best.height, best.count);
  }
  boards_.emplace(key, board);
  // Keep the newest days only; a request for an older day simply reloads it.
  const std::int64_t newest = boards_.rbegin()->first.first;
  for (auto it = boards_.begin(); it != boards_.end() && it->first.first <= newest - kDaysKept;) {
    it = boards_.erase(it);
  }
  // Still valid if the loop just dropped this board, because the shared pointer keeps it alive.
  return board;
}

}  // namespace critter_server

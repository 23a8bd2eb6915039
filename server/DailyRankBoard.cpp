/*
 * Ranks players by counting how many hold each score value. The map keeps each player's bests and
 * the two trees count those same values, so a player is in each tree exactly once. Offer changes
 * map and trees together under the exclusive lock, while Rank reads them under a shared one.
 */
#include "server/DailyRankBoard.h"

#include <algorithm>
#include <mutex>

namespace critter_server {

DailyRankBoard::DailyRankBoard(int maxHeight, int maxCount)
    : maxHeight_(maxHeight), maxCount_(maxCount), heights_(maxHeight), counts_(maxCount) {}

int DailyRankBoard::ClampHeight(int v) const { return std::clamp(v, 0, maxHeight_); }
int DailyRankBoard::ClampCount(int v) const { return std::clamp(v, 0, maxCount_); }

void DailyRankBoard::Offer(const std::string& zoid, int height, int count) {
  // The trees throw for values outside their range, so scores are clamped first; -1 is stored as
  // 0.
  height = ClampHeight(height);
  count = ClampCount(count);
  std::unique_lock lock(mutex_);
  auto [it, inserted] = bests_.try_emplace(zoid, Best{height, count});
  if (inserted) {
    heights_.Add(height, 1);
    counts_.Add(count, 1);
    return;
  }
  Best& best = it->second;
  if (height > best.height) {
    // The old value leaves the tree as the new one enters, keeping the total equal to the number
    // of players.
    heights_.Add(best.height, -1);
    heights_.Add(height, 1);
    best.height = height;
  }
  if (count > best.count) {
    counts_.Add(best.count, -1);
    counts_.Add(count, 1);
    best.count = count;
  }
}

DailyRankAnswer DailyRankBoard::Rank(const std::string& zoid, int height, int count) const {
  std::shared_lock lock(mutex_);
  const auto self = bests_.find(zoid);
  const bool known = self != bests_.end();
  const auto others = static_cast<std::int64_t>(bests_.size()) - (known ? 1 : 0);
  // The player's own entry is never above their effective value, so it is never counted.
  const int effectiveHeight = known ? std::max(height, self->second.height) : height;
  const int effectiveCount = known ? std::max(count, self->second.count) : count;
  DailyRankAnswer answer;
  answer.totalcount_heightscore = static_cast<int>(others);
  answer.totalcount_countscore = static_cast<int>(others);
  // Total minus those at or below leaves the strictly better ones: with heights 10, 20, 20, 30 and
  // a query of 20, 4 - 3 = 1.
  answer.heightuserrank = static_cast<int>(heights_.Total() - heights_.CountAtMost(effectiveHeight));
  answer.countuserrank = static_cast<int>(counts_.Total() - counts_.CountAtMost(effectiveCount));
  return answer;
}

std::size_t DailyRankBoard::Players() const {
  std::shared_lock lock(mutex_);
  return bests_.size();
}

}  // namespace critter_server

#pragma once

#include <shared_mutex>
#include <string>
#include <unordered_map>
#include <vector>

#include "server/FenwickTree.h"
#include "server/ScoreStore.h"

namespace critter_server {

// The daily-rank answer, named as the game reads it.
struct DailyRankAnswer {
  int totalcount_heightscore = 0;
  int totalcount_countscore = 0;
  int heightuserrank = 0;
  int countuserrank = 0;
};

// Every player's best height and count of one day and mode, counted by value so a rank takes
// O(log maxScore) whatever the number of players.
class DailyRankBoard {
 public:
  DailyRankBoard(int maxHeight, int maxCount);

  // Raises the player's bests; lower values change nothing. Idempotent, so replaying a write
  // that a reload already picked up is harmless.
  void Offer(const std::string& zoid, int height, int count);

  // The player's place among the other players of the day, for the given values or their own
  // stored bests if higher: how many others are strictly better (ties share the place) and
  // how many others there are. Values below 0 stand for "nothing yet".
  DailyRankAnswer Rank(const std::string& zoid, int height, int count) const;

  std::size_t Players() const;

 private:
  struct Best {
    int height;
    int count;
  };
  int ClampHeight(int v) const;
  int ClampCount(int v) const;

  int maxHeight_;
  int maxCount_;
  mutable std::shared_mutex mutex_;
  FenwickTree heights_;
  FenwickTree counts_;
  std::unordered_map<std::string, Best> bests_;
};

}  // namespace critter_server

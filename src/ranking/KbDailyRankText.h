#pragma once

#include <string>

#include "core/AppLanguage.h"
#include "ranking/ScoreDailyRank.h"

// The daily-rank texts: the two values beside the tower while playing and the two lines of
// the result screen. The server counts from zero, so every shown number is one more.
class KbDailyRankText {
 public:
  struct Pair {
    std::string height;
    std::string count;
  };

  // "12位 / 40人" in Japanese, "12 / 40" otherwise; both empty when the daily rank is off.
  static Pair InPlay(const ScoreDailyRank& rank, bool dailyRankStopped, AppLanguage language);
  // "今日の順位   12位 / 40人" or "Daily Rank   12 / 40"; both empty when the daily rank is
  // off or no rank arrived during the game (a zero height total).
  static Pair Result(const ScoreDailyRank& rank, bool dailyRankStopped, AppLanguage language);

  static std::string Place(int userRank, int totalCount, AppLanguage language);
};

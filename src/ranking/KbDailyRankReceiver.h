#pragma once

#include "ranking/ScoreDailyRank.h"

// What the game scene's "AnimalGenerator" object offers the score server client: a daily-rank
// answer lands here when it arrives while the game scene is up. The component that shows the
// in-play labels implements it next to engine::Component.
class KbDailyRankReceiver {
 public:
  virtual ~KbDailyRankReceiver();
  virtual void InputDailyRank(ScoreDailyRank dailyRank) = 0;
};

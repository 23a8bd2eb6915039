#pragma once

#include "ranking/ScoreDailyRank.h"

// What a component that asks the score server client for daily ranks offers: the answer lands here
// when it arrives while the asker's scene is still up. The component that shows the in-play labels
// implements it next to engine::Component.
class KbDailyRankReceiver {
 public:
  virtual ~KbDailyRankReceiver();
  virtual void InputDailyRank(ScoreDailyRank dailyRank) = 0;
};

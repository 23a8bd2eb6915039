#pragma once

// What the game scene's director offers the reward director: the loading state of the rewarded
// video, shown in the status lines of the end menu's reward menus.
class RewardAdStatusReceiver {
 public:
  virtual ~RewardAdStatusReceiver();
  virtual void RewardAdChangeStatusAdLoading() = 0;
  virtual void RewardAdChangeStatusLoaded() = 0;
  virtual void RewardAdChangeStatusLoadFailed() = 0;
};

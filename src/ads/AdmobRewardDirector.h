#pragma once

#include <memory>
#include <string>

#include "engine/core/Component.h"
#include "engine/core/Ref.h"
#include "engine/services/FullScreenAd.h"

// Keeps the one rewarded video of the game ready, reports its loading state to the screen that is
// up, shows it from the reward menu and grants five exchanges in each of the next five games when
// the video has run to its end. Lives for the whole run.
class AdmobRewardDirector : public engine::Component {
 public:
  static constexpr int kRewardGames = 5;
  static constexpr float kShowingClearSeconds = 1.0f;

  static engine::Ref<AdmobRewardDirector> mInstance;

  std::shared_ptr<engine::FullScreenAd> rewardedAd;
  bool loadFailed = false;
  bool loadComplete = false;
  bool loadingnow = false;
  bool isOverlay = false;
  bool showingReward = false;

  static AdmobRewardDirector* Instance();

  void Awake() override;
  void OnDestroy() override;

  void FirstSetUp();
  void CreateAndLoadRewardedAd();
  void UserChoseToWatchAd();
  void OffShowingReward();

  // True when a loaded video can be shown now (the continue offer asks this too).
  bool IsReady() const;

  // Shows the ready video with another reward than the change allowance (the continue); false
  // when no video is ready.
  bool ShowForReward(std::function<void()> onEarned);

  void HandleRewardedAdLoaded(std::shared_ptr<engine::FullScreenAd> ad);
  void HandleRewardedAdFailedToLoad(const std::string& error);
  void HandleRewardedAdOpening();
  void HandleRewardedAdClosed();
  void HandleRewardedAdFailedToShow(const std::string& error);
  void HandleUserEarnedReward();

 private:
  enum class Status { Loading, Loaded, LoadFailed };
  static void ReportStatus(Status status);
};

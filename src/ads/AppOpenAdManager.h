#pragma once

#include <memory>

#include "engine/core/Component.h"
#include "engine/core/Ref.h"
#include "engine/services/FullScreenAd.h"

// The full-screen ad shown when the player comes back to the app, kept away from the other
// full-screen ads and from quick app switches. Lives for the whole run.
class AppOpenAdManager : public engine::Component {
 public:
  static constexpr double kAvailableSeconds = 4 * 60 * 60;
  static constexpr double kShortBackgroundSeconds = 10;

  static engine::Ref<AppOpenAdManager> mInstance;

  std::shared_ptr<engine::FullScreenAd> appOpenAd;
  bool isShowingAd = false;
  // Real-clock seconds (engine::Time::realtimeSinceStartup); the earliest time until set.
  double loadTime = -1e300;
  double inBackGroundTime = -1e300;

  static AppOpenAdManager* Instance();

  void Awake() override;
  void OnDestroy() override;
  void OnApplicationPause(bool paused) override;

  bool IsAdAvailable() const;
  void LoadAd();
  void ShowAdIfAvailable();
  bool isBackInShortTime() const;

  void HandleAdDidDismissFullScreenContent();
  void HandleAdFailedToPresentFullScreenContent(const std::string& error);
  void HandleAdDidPresentFullScreenContent();
};

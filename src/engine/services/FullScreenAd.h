#pragma once

#include <functional>
#include <string>

namespace engine {

// A loaded full-screen ad (interstitial, rewarded video or app-open ad). It can be shown once,
// while it has not expired. Events arrive on the game thread.
class FullScreenAd {
 public:
  virtual ~FullScreenAd() = default;

  virtual bool CanShow() const = 0;
  // `onEarnedReward` is called (rewarded videos only) when the video ran to its end, before the
  // closed event.
  virtual void Show(std::function<void()> onEarnedReward = {}) = 0;
  // Frees the ad; an ad on screen is taken away without a closed event.
  virtual void Destroy() = 0;

  std::function<void()> onOpened;
  std::function<void()> onClosed;
  std::function<void(const std::string& error)> onFailedToShow;
};

}  // namespace engine

#pragma once

#include <functional>
#include <memory>
#include <string>

#include "engine/services/BannerAd.h"
#include "engine/services/FullScreenAd.h"

namespace engine {

enum class FullScreenAdFormat { Interstitial, Rewarded, AppOpen };

// The ad network the game earns with: initialisation, banners and full-screen ads. A platform
// binds it; without a binding the network never finishes initialising and every load fails, so
// the game plays on without ads. Every callback runs on the game thread.
class AdNetwork {
 public:
  // Exactly one of the two is set: the loaded ad, or why none came.
  using LoadDone = std::function<void(std::shared_ptr<FullScreenAd> ad, const std::string& error)>;

  // Where a binding that draws its ads in the game's own window puts a full-screen ad and its close
  // button (the bot closes ads through them, as a player would).
  static constexpr const char* kFullScreenObjectName = "HouseFullScreenAd";
  static constexpr const char* kCloseButtonObjectName = "HouseAdCloseButton";

  virtual ~AdNetwork() = default;

  virtual void Initialize(std::function<void()> onComplete) = 0;
  virtual std::shared_ptr<BannerAd> CreateBanner(const std::string& unitId, const BannerPlacement& placement) = 0;
  virtual void LoadFullScreen(FullScreenAdFormat format, const std::string& unitId, LoadDone done) = 0;

  // The app's network (an unavailable one until a platform installs its own).
  static AdNetwork& Current();
  static void SetCurrent(AdNetwork* network);
};

}  // namespace engine

#pragma once

#include <functional>
#include <string>

#include "engine/core/Math.h"

namespace engine {

// Where a banner sits on the screen. Positions and sizes are density-independent units
// (pixels ÷ (dpi ÷ 160)) measured from the top-left corner, as phone ad networks place them.
struct BannerPlacement {
  enum class Anchor { Top, Custom };
  Anchor anchor = Anchor::Top;
  Vec2 positionDp{};  // Custom only: the banner's top-left corner
  // Zero = the adaptive banner: the full screen width, its height chosen by the network.
  Vec2 sizeDp{};

  static BannerPlacement AdaptiveTop() { return {}; }
  static BannerPlacement At(Vec2 positionDp, Vec2 sizeDp) { return {Anchor::Custom, positionDp, sizeDp}; }
};

// One banner of an ad network: created once, loaded, then shown and hidden at will. A banner
// shows itself once loaded unless it was hidden before. Events arrive on the game thread.
class BannerAd {
 public:
  virtual ~BannerAd() = default;

  virtual void Load() = 0;
  virtual void Show() = 0;
  virtual void Hide() = 0;
  // Takes the banner off the screen for good; later calls do nothing.
  virtual void Destroy() = 0;

  std::function<void()> onLoaded;
  std::function<void(const std::string& error)> onFailedToLoad;
};

}  // namespace engine

#pragma once

#include <functional>
#include <memory>

#include "engine/core/Component.h"
#include "engine/core/Math.h"
#include "engine/services/AdNetwork.h"
#include "platform/services/HouseAdCreative.h"

namespace engine {
class GameObject;
}

namespace platform {

// Draws house ads inside the game window: a canvas above every scene's UI, kept across scene
// loads, that holds the banners where the network placed them and the full-screen ads with their
// close button. Banner positions are density-independent units from the top-left corner (points
// on an iPhone), turned into pixels with the device's point scale.
class HouseAdOverlay : public engine::Component {
 public:
  static constexpr int kSortingOrder = 1000;
  // The content column of a full-screen ad, canvas units.
  static constexpr engine::Vec2 kCardSize{640, 1000};
  static constexpr engine::Vec2 kPictureSize{600, 400};
  static constexpr float kInterstitialCloseDelay = 2.0f;  // real seconds before the close is offered
  static constexpr const char* kCloseButtonName = engine::AdNetwork::kCloseButtonObjectName;
  static constexpr const char* kFullScreenName = engine::AdNetwork::kFullScreenObjectName;

  // The overlay of the running engine, made on first use.
  static HouseAdOverlay& Get();

  // Pixel sizes the pictures are decoded at.
  static engine::Vec2 FullScreenPictureSize();
  static engine::Vec2 BannerPictureSize(const engine::BannerPlacement& placement);
  // The banner's rectangle in screen pixels (origin bottom-left).
  static engine::Rect BannerScreenRect(const engine::BannerPlacement& placement);

  // A banner view, inactive until shown.
  engine::GameObject* CreateBanner(const engine::BannerPlacement& placement, const HouseAdCreative& creative);
  // A full-screen view; `onClose(earned)` runs when the player closes it.
  engine::GameObject* CreateFullScreen(engine::FullScreenAdFormat format, const HouseAdCreative& creative,
                                       std::function<void(bool earned)> onClose);

 private:
  static void OpenTarget(const std::string& target);
};

}  // namespace platform

#pragma once

#include <functional>

#include "engine/core/Component.h"
#include "engine/core/Ref.h"
#include "engine/services/AdNetwork.h"

namespace engine {
class GameObject;
class Image;
class Text;
}  // namespace engine

namespace platform {

// The running part of a full-screen house ad: offers the close button (at once, or after a short
// wait for an interstitial), counts a rewarded video down on the real clock and reports whether
// it ran to its end when the player closes it.
class HouseAdFullScreenView : public engine::Component {
 public:
  engine::FullScreenAdFormat format = engine::FullScreenAdFormat::Interstitial;
  float videoSeconds = 15;
  float closeDelay = 0;
  engine::Ref<engine::GameObject> closeButton;
  engine::Ref<engine::Text> countdownText;
  engine::Ref<engine::Image> progressFill;
  float progressWidth = 0;
  std::function<void(bool earned)> onClose;

  void Start() override;
  void Update() override;

  void Close();
  bool finished() const { return finished_; }
  float remainingSeconds() const;

  // "Reward in 12 s" / "Reward earned!"
  static std::string CountdownText(float remaining);

 private:
  double startedAt_ = 0;
  bool finished_ = false;
  bool closed_ = false;
};

}  // namespace platform

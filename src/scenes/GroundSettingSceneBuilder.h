#pragma once

#include "engine/core/Math.h"

namespace engine {
class Scene;
}

// Builds "GroundSettingScene", the zoom screen: the game's camera and platform with a settled
// sample tower and an animal waiting above it, so the zoom looks as it will in a game; a bottom
// card with the zoom slider and the default and decide buttons. Every position and size is here.
class GroundSettingSceneBuilder {
 public:
  static void Build(engine::Scene& scene);

  // World: the tower grows from the game's platform; the waiting animal hangs where a tall
  // tower would put it.
  static constexpr float kWaitingY = 3.5f;
  static constexpr float kCloudY = 5.4f;

  // UI (canvas units).
  static constexpr engine::Vec2 kTitlePos{0, -90};  // from the top centre
  static constexpr engine::Vec2 kTitleSize{700, 90};
  static constexpr float kTitleFontSize = 56;
  static constexpr engine::Vec2 kHintPos{0, -160};
  static constexpr engine::Vec2 kHintSize{700, 50};
  static constexpr engine::Vec2 kCardPos{0, 150};  // from the bottom centre
  static constexpr engine::Vec2 kCardSize{690, 270};
  static constexpr engine::Vec2 kSliderPos{0, 70};  // inside the card, from its centre
  static constexpr engine::Vec2 kSliderSize{520, 70};
  static constexpr engine::Vec2 kNearLabelPos{-300, 70};
  static constexpr engine::Vec2 kFarLabelPos{300, 70};
  static constexpr engine::Vec2 kEndLabelSize{60, 60};
  static constexpr engine::Vec2 kDefaultPos{-150, -55};
  static constexpr engine::Vec2 kDecidePos{150, -55};
  static constexpr engine::Vec2 kButtonSize{270, 100};
};

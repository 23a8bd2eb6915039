#pragma once

#include "engine/core/Math.h"

namespace engine {
class GameObject;
class Button;
}  // namespace engine

class ChangeCountRewardMenu;

// Builds the reward menu: the overlay menu a button opens (with its dimming back panel, over the
// whole screen) or the automatic menu embedded in the end menu. Positions are the menu's own
// canvas units about its centre; the component's default positions belong to this layout.
class RewardMenuBuilder {
 public:
  static constexpr engine::Vec2 kBalloonSize{560, 250};
  static constexpr engine::Vec2 kBalloonTextSize{500, 200};
  static constexpr engine::Vec2 kAnimalSize{190, 190};
  static constexpr engine::Vec3 kAnimalRestPosition{250, -254, 0};
  static constexpr float kAnimalEntranceSeconds = 0.45f;
  static constexpr engine::Vec2 kEmoteSize{100, 84};
  static constexpr engine::Vec2 kCloseSize{84, 84};
  static constexpr engine::Vec2 kClosePosition{270, 165};
  static constexpr engine::Vec2 kClosePosition2{270, 145};
  static constexpr engine::Vec2 kWatchSize{330, 108};
  static constexpr engine::Vec2 kStatusOffset{0, -86};  // below the watch button
  static constexpr engine::Vec2 kStatusSize{360, 44};
  static constexpr float kStatusFontSize = 26;
  // The automatic menu's area, from the top centre of the screen: over the tower, above the result
  // card, a little smaller than the overlay menu.
  static constexpr engine::Vec2 kAutoMenuPosition{0, -240};
  static constexpr engine::Vec2 kAutoMenuSize{750, 480};
  static constexpr float kAutoMenuScale = 0.8f;

  static ChangeCountRewardMenu* BuildOverlay(engine::GameObject* canvas);
  static ChangeCountRewardMenu* BuildAutomatic(engine::GameObject* canvas);

  // The attention animation of a reward-menu button: a gentle endless pulse.
  static void AddAttentionPulse(engine::GameObject* button);

 private:
  static ChangeCountRewardMenu* Build(engine::GameObject* root, bool overlay);
};

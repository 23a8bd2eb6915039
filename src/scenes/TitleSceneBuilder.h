#pragma once

#include "engine/core/Math.h"

namespace engine {
class Scene;
}

// Builds "TitleScene": the sky with drifting clouds, a settled tower on the chosen platform with
// the next animal swaying above it, the two-line title, the ground-mode selector, the play,
// settings and leaderboard buttons, the settings and leaderboard popups and the update alert. Every position and size is here.
class TitleSceneBuilder {
 public:
  static void Build(engine::Scene& scene);

  // World. The camera fits the world band from the platform's foot to above the swaying animal
  // into the canvas band between the selector and the title.
  static constexpr float kCameraZ = -10.0f;
  static constexpr engine::Vec3 kPlatformPosition{0.0f, 0.0f, 0.0f};
  static constexpr float kWorldBottom = -0.75f;
  static constexpr float kWorldTop = 5.4f;
  static constexpr float kBandBottom = 520;  // canvas units above the bottom edge
  static constexpr float kBandTopInset = 400;  // below the top edge
  static constexpr float kMaxUnitsPerWorldUnit = 118;
  static constexpr float kHangingClearance = 0.1f;  // between the built tower's top and the swaying animal
  static constexpr float kSkyAboveHanging = 0.15f;  // kept in the camera's band above it
  static constexpr float kSwayX = 1.3f;
  static constexpr float kSwaySeconds = 2.4f;
  // Room the swaying animal keeps from the reward badge: its attention pulse and a gap.
  static constexpr float kSwayBadgeClearance = 24;

  // Title (from the top centre of the canvas).
  static constexpr engine::Vec2 kTitle1Pos{0, -175};
  static constexpr engine::Vec2 kTitle2Pos{0, -300};
  static constexpr engine::Vec2 kTitleSize{700, 130};
  static constexpr float kTitleFontSize = 120;
  static constexpr float kTitleOutline = 8;
  static constexpr engine::Vec2 kTitleShadow{0, -8};

  // Buttons (from the bottom centre).
  static constexpr engine::Vec2 kSegmentPos{0, 440};
  static constexpr engine::Vec2 kSegmentSize{560, 104};
  static constexpr engine::Vec2 kSegmentButtonSize{266, 84};
  static constexpr float kSegmentButtonX = 135;
  static constexpr float kSegmentFontSize = 40;
  static constexpr engine::Vec2 kPlayPos{0, 275};
  static constexpr engine::Vec2 kPlaySize{440, 150};
  static constexpr float kPlayFontSize = 72;
  static constexpr float kPlayFadeSeconds = 0.8f;
  static constexpr engine::Vec2 kSettingPos{-160, 115};
  static constexpr engine::Vec2 kRewardButtonPos{-140, -430};  // from the top-right corner
  static constexpr engine::Vec2 kRewardButtonSize{250, 84};
  static constexpr engine::Vec2 kSettingSize{300, 96};
  static constexpr engine::Vec2 kLeaderboardPos{160, 115};

  // Settings popup (from the top centre of its card).
  static constexpr engine::Vec2 kCardSize{660, 1010};
  static constexpr engine::Vec2 kHeaderPos{0, -75};
  static constexpr float kHeaderFontSize = 52;
  static constexpr engine::Vec2 kCloseSize{84, 84};
  static constexpr engine::Vec2 kClosePos{-64, -64};    // from the top-right corner
  static constexpr engine::Vec2 kHapticPos{110, -64};   // from the top-left corner
  static constexpr engine::Vec2 kHapticSize{170, 76};
  static constexpr float kHapticFontSize = 30;
  static constexpr float kRowLabelX = -205;
  static constexpr engine::Vec2 kRowLabelSize{190, 60};
  static constexpr float kSliderX = 95;
  static constexpr engine::Vec2 kSliderSize{400, 64};
  static constexpr float kMusicY = -175;
  static constexpr float kSoundY = -265;
  static constexpr float kRotateLabelY = -360;
  static constexpr float kRotateButtonsY = -445;
  static constexpr float kPairX = 140;
  static constexpr engine::Vec2 kPairSize{250, 92};
  static constexpr float kActionsY = -565;
  static constexpr engine::Vec2 kRecordPanelPos{0, -810};
  static constexpr engine::Vec2 kRecordPanelSize{580, 320};
  static constexpr float kRecordTitleY = -680;
  static constexpr float kRecordY = -735;
  static constexpr float kPrevY = -785;
  static constexpr float kTotalTitleY = -850;
  static constexpr float kTotalsY = -905;
  static constexpr float kTotalsX = 130;
  static constexpr engine::Vec2 kInfoSize{540, 56};
  static constexpr float kInfoFontSize = 36;
};

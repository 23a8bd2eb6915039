#pragma once

#include "engine/core/Math.h"

namespace engine {
class GameObject;
}
class PlayfabLeaderboardManager;

// Builds the leaderboard popup on a canvas (the title and the game scene each carry one) and
// registers the "PlayfabCell" row template. Every position and size of the panel is here.
class LeaderboardPanelBuilder {
 public:
  static PlayfabLeaderboardManager* Build(engine::GameObject* canvas);
  static void RegisterCellTemplate();

  // Card, from its top centre.
  static constexpr engine::Vec2 kCardSize{680, 1120};
  static constexpr engine::Vec2 kHeaderPos{0, -72};
  static constexpr float kHeaderFontSize = 52;
  static constexpr engine::Vec2 kCloseSize{84, 84};
  static constexpr engine::Vec2 kClosePos{-64, -64};  // from the top-right corner

  // Selector pairs: ground and score kind in full rows, position and term side by side below.
  static constexpr float kGroundY = -168;
  static constexpr float kKindY = -262;
  static constexpr float kMainPairX = 150;
  static constexpr engine::Vec2 kMainPairSize{284, 76};
  static constexpr float kMainFontSize = 34;
  static constexpr float kSubY = -352;
  static constexpr float kSubPairLeftX = -231;   // position pair
  static constexpr float kSubPairRightX = 81;    // term pair
  static constexpr float kSubPairStep = 150;
  static constexpr engine::Vec2 kSubPairSize{146, 62};
  static constexpr float kSubFontSize = 24;

  // The list.
  static constexpr engine::Vec2 kListPos{0, -694};
  static constexpr engine::Vec2 kListSize{610, 600};
  static constexpr float kListSpacing = 8;
  static constexpr float kCellHeight = 84;
  static constexpr float kCellRankX = 16;      // from the cell's left edge
  static constexpr float kCellRankWidth = 90;
  static constexpr float kCellNameX = 116;
  static constexpr float kCellNameWidth = 290;
  static constexpr float kCellRateWidth = 180;  // from the right edge, inset like the rank
  static constexpr float kCellFontSize = 32;
  static constexpr float kOfflineFontSize = 32;

  // Display name, at the foot.
  static constexpr float kNameY = -1058;
  static constexpr engine::Vec2 kNameLabelPos{-236, kNameY};
  static constexpr engine::Vec2 kNameLabelSize{150, 80};
  static constexpr engine::Vec2 kNameFieldPos{70, kNameY};
  static constexpr engine::Vec2 kNameFieldSize{460, 84};
  static constexpr int kNameCharacterLimit = 25;
};

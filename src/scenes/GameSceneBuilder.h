#pragma once

#include "engine/core/Math.h"

namespace engine {
class Scene;
}

// Builds "GameScene": the camera, the two platforms, the cloud, the controllers and the play UI
// for a phone in portrait. Every position and size of the scene is in the constants below.
class GameSceneBuilder {
 public:
  static void Build(engine::Scene& scene);

  // World (units; 1 unit = 0.9 m).
  static constexpr float kCameraSize = 6.0f;
  static constexpr float kCameraZ = -10.0f;
  static constexpr engine::Vec3 kPlatformPosition{0.0f, -3.0f, 0.0f};
  static constexpr float kGravity = -9.81f;
  static constexpr int kVelocityIterations = 12;
  static constexpr int kPositionIterations = 6;
  static constexpr float kAnimalFriction = 1.6f;
  static constexpr float kPlatformFriction = 1.6f;
  static constexpr float kBounciness = 0.0f;

  // UI (canvas units on the 750 x 1334 reference canvas, y up).
  static constexpr float kTopBandHeight = 260;
  static constexpr float kBottomBandHeight = 250;
  static constexpr float kBandOverhang = 400;  // the touch bands reach this far past the safe edges
  // How far the play buttons travel to leave (and arrive): out of sight below the screen even
  // under a home indicator's inset.
  static constexpr float kControlsDrop = 350;
  static constexpr engine::Vec2 kCountLabelPos{-185, -75};  // from the top centre
  static constexpr engine::Vec2 kHeightLabelPos{185, -75};
  static constexpr engine::Vec2 kScoreLabelSize{330, 90};
  static constexpr float kScoreFontSize = 64;
  static constexpr engine::Vec2 kRankTitleOffset{-75, -62};  // from each score label's column
  static constexpr engine::Vec2 kRankValueOffset{75, -62};
  static constexpr engine::Vec2 kRankLabelSize{160, 44};
  static constexpr float kRankFontSize = 26;
  static constexpr engine::Vec2 kNameLabelPos{0, -215};
  static constexpr engine::Vec2 kNameLabelSize{600, 56};
  static constexpr float kNameFontSize = 36;
  static constexpr engine::Vec2 kRotateButtonPos{165, 125};   // from the bottom-left corner
  static constexpr engine::Vec2 kChangeButtonPos{-165, 125};  // from the bottom-right corner
  static constexpr engine::Vec2 kControlButtonSize{250, 170};
  static constexpr float kRotateCaptionSize = 46;
  static constexpr engine::Vec2 kChangePicturePos{0, 18};  // moved to the centre without a count
  static constexpr engine::Vec2 kChangePictureSize{230, 90};
  static constexpr engine::Vec2 kChangeCountPos{0, -52};
  static constexpr engine::Vec2 kChangeCountSize{160, 50};
  static constexpr float kChangeCountFontSize = 34;
  static constexpr engine::Vec2 kNoticePos{0, 140};  // from the centre of the screen
  static constexpr engine::Vec2 kNoticeSize{520, 120};
  static constexpr float kNoticeFontSize = 50;
  static constexpr float kNoticeSeconds = 0.35f;
  static constexpr float kRecordNoticeDrop = 420;  // slides down from above the screen
  static constexpr float kButtonIntroSeconds = 0.5f;
  static constexpr engine::Vec2 kResultPanelSize{620, 700};  // the continue panel's card

  // End menu. The buttons hang below the screen (anchored at the bottom centre) until the game
  // ends and rise to the director's rest height; the result card waits off to the right.
  static constexpr float kEndButtonHiddenY = -160;
  static constexpr engine::Vec2 kRetryButtonPos{115, -160};
  static constexpr engine::Vec2 kRetryButtonSize{360, 124};
  static constexpr float kRetryFontSize = 52;
  static constexpr engine::Vec2 kBackButtonPos{-205, 110};
  static constexpr engine::Vec2 kBackButtonSize{230, 110};
  static constexpr engine::Vec2 kRewardButtonPos{1200, 270};
  static constexpr engine::Vec2 kRewardButtonSize{300, 100};
  static constexpr float kControlsAwaySeconds = 0.3f;

  // Result card, from its top centre.
  static constexpr engine::Vec2 kResultCardPos{900, 40};  // slides to x = 0
  static constexpr engine::Vec2 kResultCardSize{620, 560};
  static constexpr float kResultBannerHeight = 112;
  static constexpr float kResultTitleSize = 54;
  static constexpr float kResultColumnX = 150;
  static constexpr float kResultColumnWidth = 290;
  static constexpr float kResultCaptionY = -165;
  static constexpr float kResultValueY = -240;
  static constexpr float kResultValueSize = 70;
  static constexpr float kResultRuleY = -312;
  static constexpr float kResultBestCaptionY = -358;
  static constexpr float kResultBestY = -412;
  static constexpr float kResultBestSize = 44;
  static constexpr float kResultRankY = -500;
  static constexpr float kResultRankSize = 23;
  static constexpr engine::Vec2 kLeaderboardButtonPos{0, -632};  // just under the card
  static constexpr engine::Vec2 kLeaderboardButtonSize{320, 84};

  // Clip preview on the end menu (a square that the director stretches to the screen's shape),
  // the large preview popup, the share and review buttons under the result card, the share note.
  static constexpr engine::Vec2 kClipPreviewPos{-70, 300};  // from the bottom-right corner
  static constexpr float kClipPreviewSide = 90;
  static constexpr float kClipOutlineRadius = 8;
  static constexpr float kClipPopupSide = 330;
  static constexpr float kClipPopupEdge = 6;
  static constexpr engine::Vec2 kClipPopupPreviewPos{0, 60};
  static constexpr engine::Vec2 kClipShareButtonPos{0, -420};
  static constexpr engine::Vec2 kClipShareButtonSize{320, 100};
  static constexpr engine::Vec2 kClipCloseButtonPos{285, 590};
  static constexpr engine::Vec2 kClipCloseButtonSize{130, 80};
  static constexpr int kClipCanvasOrder = 10;
  static constexpr engine::Vec2 kShareButtonPos{-150, -730};  // from the result card's top centre, under the leaderboard button
  static constexpr engine::Vec2 kReviewButtonPos{110, -730};
  static constexpr engine::Vec2 kCardButtonSize{240, 84};
  static constexpr engine::Vec2 kShareNotePos{0, -330};  // from the top centre
  static constexpr engine::Vec2 kShareNoteSize{690, 140};
  static constexpr float kShareNoteFontSize = 24;

  // World objects of the end of a game.
  static constexpr engine::Vec3 kBlackHolePosition{0, 1.5f, 0};
  static constexpr float kConfettiAboveCamera = 6.8f;  // over the top edge of the view
  static constexpr int kConfettiBurst = 90;
  static constexpr float kConfettiRate = 60;
  static constexpr float kConfettiSeconds = 1.6f;
  static constexpr float kTitleFadeSeconds = 1.0f;
};

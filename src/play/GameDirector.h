#pragma once

#include <string>
#include <vector>

#include "core/SettingsKeys.h"
#include "ads/RewardAdStatusReceiver.h"
#include "engine/core/Component.h"
#include "engine/core/Ref.h"
#include "ranking/ScoreDailyRank.h"

namespace engine {
class GameObject;
class Text;
}  // namespace engine

class AnimalGenerator;
class ShareNote;
class PlayfabLeaderboardManager;

// The game's director: the rotate button of the chosen mode, the adjustments to the screen's
// shape, the name of the waiting animal, the end of a game with its end menu and records, the
// retry and the way back to the title.
class GameDirector : public engine::Component, public RewardAdStatusReceiver {
 public:
  // Asked of the English rotate captions; their button row shows at the size all its captions fit.
  static constexpr float kLatinCaptionSize = 60;
  static constexpr float kNarrowButtonScale = 0.9f;
  static constexpr float kShortResultScale = 0.85f;
  static constexpr float kShortResultRaise = 100;

  // End menu motion.
  static constexpr float kEndButtonRestY = 110;  // above the safe area's bottom, beside the back button
  static constexpr float kEndButtonSeconds = 0.3f;
  static constexpr float kEndButtonStagger = 0.2f;
  static constexpr float kBackButtonDelay = 0.5f;
  static constexpr float kResultSlideSeconds = 0.6f;
  static constexpr float kShrinkScale = 0.01f;
  static constexpr float kShrinkSeconds = 1.0f;
  static constexpr float kShrinkTurn = 660;
  static constexpr float kBlackHoleSeconds = 0.8f;
  static constexpr float kBlackHoleTurn = 720;
  static constexpr float kRetryDelay = 1.2f;
  static constexpr float kHideButtonsDrop = -730;
  static constexpr float kHideBackShift = -530;
  static constexpr float kHideSeconds = 1.0f;
  static constexpr float kInterstitialDelay = 0.4f;
  static constexpr float kRewardButtonRestX = 313;
  static constexpr float kRewardButtonSlideSeconds = 0.5f;
  // A game needs more animals than this before its end is worth a haptic tick.
  static constexpr int kHapticMinScore = 4;
  // Games with at least these results earn the bright end sound even without a record.
  static constexpr int kKiraCountAbove = 14;
  static constexpr float kKiraHeight = 9.0f;

  bool isGameEnded = false;
  std::vector<engine::Ref<engine::GameObject>> endButtons;
  engine::Ref<engine::GameObject> mainCamera;
  engine::Ref<AnimalGenerator> animalGenerator;
  engine::Ref<engine::GameObject> backButton;
  engine::Ref<engine::GameObject> backButton2;
  engine::Ref<engine::GameObject> RotateButton2;
  engine::Ref<engine::GameObject> RotateButtonLongTap;
  engine::Ref<engine::Text> rotateButtonText2;
  engine::Ref<engine::Text> rotateButtonTextLongTap;
  engine::Ref<engine::GameObject> ChangeAnimalButton;
  engine::Ref<engine::GameObject> ResultObjects;
  engine::Ref<engine::GameObject> showRewardMenuButton;
  engine::Ref<engine::GameObject> RotateButton;
  engine::Ref<engine::GameObject> NotTouchPanel;
  engine::Ref<engine::GameObject> NotTouchPanel2;
  bool showParticle = false;
  engine::Ref<engine::GameObject> rewardMenuObjectAuto;
  ScoreDailyRank scoreDailyRank;
  engine::Ref<engine::Text> animalNameText;
  engine::Ref<engine::Text> ResultScoreText;
  engine::Ref<engine::Text> ResultHeightText;
  engine::Ref<engine::Text> RecordScoreText;
  engine::Ref<engine::Text> RecordHeightText;
  engine::Ref<engine::Text> dailyHeightRankResultText;
  engine::Ref<engine::Text> dailyCountRankResultText;
  // The reward video's status lines of the end menu's two reward menus.
  engine::Ref<engine::Text> adStatusText;
  engine::Ref<engine::Text> adStatusText2;
  // The game scene's leaderboard panel, opened from the end menu.
  engine::Ref<PlayfabLeaderboardManager> playfabLeaderboard;
  // What this game over decided for the ad and review flows, which act on it.
  bool interstitialDue = false;
  bool reviewDue = false;

  // Clip, share and review.
  static constexpr float kClipSecondFrameDelay = 0.4f;
  static constexpr float kStopClipDelay = 0.6f;
  static constexpr float kStopRecordingDelay = 0.1f;
  static constexpr float kPreviewScaleSeconds = 0.1f;
  static constexpr float kShareCaptureWait = 0.5f;
  static constexpr float kAndroidReviewDelay = 0.5f;
  static constexpr float kIosReviewWait = 0.15f;
  static constexpr const char* kShareImageName = "image.png";
  engine::Ref<engine::GameObject> clipPreviewObject;
  engine::Ref<engine::GameObject> clipPreviewObjectOutline;
  engine::Ref<engine::GameObject> endMenu;
  engine::Ref<engine::GameObject> endScorePanel;
  engine::Ref<engine::GameObject> endBestPanel;
  engine::Ref<ShareNote> shareNote;

  void Start() override;
  void Update() override;
  void OnApplicationPause(bool paused) override;

  void RunGameOverAction();
  void ShowEndMenu();
  void HideEndMenu();
  void StopAnimals();
  void ShrinkAnimal(engine::GameObject* ob, bool centerShrink);
  void ActivateBackButton();
  void RetryButtonPressed();
  void ActionAnimalBlackHole();
  void Retry();

  void CallAdmobInterstitial();
  void RewardAdChangeStatusAdLoading() override;
  void RewardAdChangeStatusLoaded() override;
  void RewardAdChangeStatusLoadFailed() override;
  // The automatic reward menu's rule: a tall enough screen and a count of 0, -1, -2 or a negative
  // multiple of 5.
  static bool AutoRewardMenuDue(float screenRatio, int rewardChangeCount);

  void SaveHighScore(int gameScore);
  void SaveHighScoreGroundSmall(int gameScore);
  void InputResultLabels();

  void SendScore(int height, int countscore);
  void InputDailyRankResutl(ScoreDailyRank dailyRank);

  void CaptureClipFrame();
  void StopClip();
  void StopClipRecording();
  void ShareButtonPressed();
  engine::Routine ShareAction();
  void WriteReview();
  engine::Routine ShowRequestReviewAlert();
  void CallShowAndroidReview();
  engine::Routine ShowAndroidReviewCoroutine();
  // The screenshot file that a share sends.
  std::string imagePath() const;

  void BackTitle();
  // The end menu's leaderboard button.
  void ShowLeaderboardButtonPressed();
  bool IsJapanese();
  void RenewAnimalNameText2(const std::string& name);

  // True when the press-and-hold rotate button is the one in play.
  bool UsesLongTapRotate() const;

  // The result label forms: "12 匹" or "12", and "3.45 m".
  static std::string CountResultText(int count, bool japanese);
  static std::string HeightResultText(float metres);

 private:
  static const RecordKeys& KeysOfCurrentMode();

  void SaveRecords(int gameScore, const RecordKeys& keys);
  void CountFinishedGame();
  void OfferRewardOrBanner();
  void SetRewardStatus(const std::string& text);
  void AskForReview();
  void SetShareHiddenObjectsActive(bool active);
};

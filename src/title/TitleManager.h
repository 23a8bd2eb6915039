#pragma once

#include "engine/core/Component.h"
#include "engine/core/GameObject.h"
#include "engine/core/Ref.h"
#include "engine/ui/Text.h"

// The title screen's director: frame rate and log switch when the scene wakes, the start-up
// sequence of the app-wide services, the layout fitted to the screen's shape, the play button
// (an update alert instead while an update is required), the leaderboard button and the Android
// back key.
class TitleManager : public engine::Component {
 public:
  static constexpr float kLaunchWaitSeconds = 0.4f;
  static constexpr float kClipServiceDelay = 0.5f;
  static constexpr int kTargetFrameRate = 60;
  // Screen ratio (height / width) below which the buttons shrink, and below which the title and
  // the ground-mode selector are fitted as well.
  static constexpr float kTabletRatio = 1.55f;
  static constexpr float kShortRatio = 1.4f;
  static constexpr float kTabletButtonScale = 0.9f;
  static constexpr float kShortTitleFontSize = 84;
  static constexpr float kShortTitle1Drop = 35;
  static constexpr float kShortTitle2Drop = 5;
  static constexpr float kShortSegmentScale = 0.88f;
  static constexpr float kShortSegmentRaise = 30;

  static constexpr const char* kUpdateTextJp = "お手数おかけしますが最新版へのアップデートをお願いいたします";
  static constexpr const char* kUpdateTextEn = "Please update to the latest version.";

  engine::Ref<engine::GameObject> titleText1;
  engine::Ref<engine::GameObject> titleText2;
  engine::Ref<engine::GameObject> leaderboardObjects;
  engine::Ref<engine::GameObject> openSettingButton;
  engine::Ref<engine::GameObject> openLeaderBoardButton;
  engine::Ref<engine::GameObject> RewardMenuButton;
  engine::Ref<engine::GameObject> groundModeSegment;
  engine::Ref<engine::GameObject> simpleAlert;
  engine::Ref<engine::Text> testText;
  bool endWaitingLaunch = false;
  bool performingTransition = false;

  void Awake() override;
  void Start() override;
  void Update() override;
  void OnApplicationPause(bool paused) override;

  // The play button.
  void ToGameScene();
  // The leaderboard button.
  void LeanderboardButtonPressed();
  void EndWatingLanuchAction();
  void StartClipService();

 private:
  void LoginScoreServer();
  void FitLayout();
  void ShowAlert();
};

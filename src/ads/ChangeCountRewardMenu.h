#pragma once

#include <string>

#include "engine/core/Component.h"
#include "engine/core/Math.h"
#include "engine/core/Ref.h"

namespace engine {
class GameObject;
class Image;
class StyledText;
class Text;
}  // namespace engine

// The reward menu: an animal hops in, its speech balloon types out the offer of a rewarded video,
// the close and watch buttons slide in, a status line tells how the video's load goes, and after
// the video a completion text and a small emote balloon appear. One component serves the overlay
// menu opened by a button and the automatic menu of the end of a game.
class ChangeCountRewardMenu : public engine::Component {
 public:
  static constexpr float kBackPanelAlpha = 0.84313726f;
  static constexpr float kBackPanelFadeIn = 0.6f;
  static constexpr float kBackPanelFadeOut = 0.3f;
  static constexpr float kJapaneseFontSize = 30;
  static constexpr float kOtherFontSize = 23;
  static constexpr float kTypeDelay = 0.015f;
  static constexpr float kStatusDelay = 2.4f;

  static constexpr const char* kLoadingJp = "読み込み中..";
  static constexpr const char* kLoadingEn = "Loading Ads..";
  static constexpr const char* kLoadedJp = "準備完了";
  static constexpr const char* kLoadedEn = "Loading completed";
  static constexpr const char* kLoadFailedJp = "読み込み失敗";
  static constexpr const char* kLoadFailedEn = "Failed to load Ads";

  engine::Ref<engine::GameObject> backPanel;
  engine::Ref<engine::GameObject> mainContents;
  engine::Ref<engine::GameObject> animal;
  engine::Ref<engine::GameObject> hukidashi;
  engine::Ref<engine::StyledText> hukidashiText;
  engine::Ref<engine::StyledText> completeText;
  engine::Ref<engine::GameObject> animalEmoteHukidashi;
  engine::Ref<engine::Text> adStatusText;
  engine::Vec3 hukidashiStartPos{224, -229, 0};
  engine::Vec3 hudidashiDestinationPos{8, 11, 0};
  engine::Vec3 hudidashiDestinationPos2{8, -9.4f, 0};
  engine::Vec3 animalEmoteHukidashiDestinaitonPos{311, -114, 0};
  engine::Vec3 animalStartPosition{610, -254, 0};
  std::string hukidashiString = "動画を見ると次からの５回のゲームでチェンジをできる回数が５回に増えます！";
  std::string hukidashiEnglishString =
      "Watching the video ad will increase the number of times you can change animals to five in the next five games！";
  std::string completeTextString = "動画の再生が終わりました！次からの５回はチェンジが５回使えるよ！";
  std::string completeTextEnglishString =
      "The video has finished playing.You now have five changes available for the next five plays！";
  engine::Ref<engine::GameObject> closeButton;
  engine::Ref<engine::GameObject> watchButton;
  engine::Ref<engine::GameObject> okButton;
  engine::Vec3 watchButtonDestinationPosition{-72, -271, 0};
  engine::Vec3 watchButtonDestinationPosition2{-90, -239, 0};
  engine::Vec3 watchButtonStartPosition{-884, -271, 0};
  engine::Vec3 watchButtonStartPosition2{-884, -239, 0};
  engine::Ref<engine::GameObject> showRewardMenuButton;
  bool isOverlayViewMode = false;

  void ShowButtonPressed();
  void ShowRewardMenuAuto();
  void WachButtonPressed();
  void CloseButtonPressed();
  void PressedAnimal();
  void CheckAdStatus();
  void ChangeStatusAdLoading();
  void ChangeStatusAdLoaded();
  void ChangeStatusAdLoadFail();
  void CompleteWatchAd();
  void ShowAnimalEmoteHukidashi();

  // Steps of the entrance and of closing, scheduled on the menu itself.
  void ActivateAdStatusText();
  void ShakeAnimail();
  void MoveHukidashi();
  void ShowHukidashiText();
  void ShowCloseAndWatchButton();
  void ActivateAnimalButton();
  void ChangeInActiveBackPanel();
  void ReshowRectangleBanner();

  // The three status texts in the current language.
  static std::string StatusLoadingText();
  static std::string StatusLoadedText();
  static std::string StatusLoadFailedText();

 private:
  void SetFontSizes();
  void ReloadAfterFailure();
  void ResetScene(engine::Vec3 watchStart);
  void OpenContents();
  void PlayEntrance();
  void SetStatus(const std::string& text);
  void TypeOut(engine::StyledText* label, const std::string& japanese, const std::string& english);
  engine::Image* BackPanelImage() const;
};

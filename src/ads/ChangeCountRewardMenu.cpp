/*
 * Plays the reward menu as a timed sequence and keeps its ad status line current.
 * ShowButtonPressed opens it over a fading back panel, ShowRewardMenuAuto without one; both reset
 * the scene and then start delayed calls and tweens. isOverlayViewMode picks between two sets of
 * positions. The status comes from AdmobRewardDirector's flags on opening and from its calls
 * afterwards, and the director calls CompleteWatchAd once the reward is stored.
 */
#include "ads/ChangeCountRewardMenu.h"

#include "scenes/SceneObjectNames.h"
#include "ads/AdmobDirector2.h"
#include "ads/AdmobRewardDirector.h"
#include "core/AppLanguage.h"
#include "core/KbCommonAction.h"
#include "core/LocalizeManager.h"
#include "engine/core/GameObject.h"
#include "engine/core/SceneManager.h"
#include "engine/services/AudioSource.h"
#include "engine/tween/Tween.h"
#include "engine/tween/TweenAnimation.h"
#include "engine/ui/Button.h"
#include "engine/ui/Image.h"
#include "engine/ui/StyledText.h"
#include "engine/ui/Text.h"
#include "engine/ui/TypewriterText.h"

using engine::Color;
using engine::GameObject;
using engine::Tween;
using engine::Vec3;

namespace {

bool Japanese() { return LocalizeManager::Instance()->language == AppLanguage::Japanese; }

void PlayButtonSound() {
  if (GameObject* object = GameObject::Find(SceneObjectNames::ButtonSound)) {
    if (auto* source = object->GetComponent<engine::AudioSource>()) source->Play();
  }
}

void SetActive(const engine::Ref<GameObject>& object, bool active) {
  if (object) object->SetActive(active);
}

void Place(const engine::Ref<GameObject>& object, Vec3 position, Vec3 scale) {
  if (!object) return;
  object->transform().localPosition = position;
  object->transform().localScale = scale;
}

// Zero width and height make an object invisible while it stays active, so a scale tween can bring
// it up.
constexpr Vec3 kHidden{0, 0, 1};
constexpr Vec3 kFull{1, 1, 1};

}  // namespace

// The language is read at each call, so a changed language shows with the next status.
std::string ChangeCountRewardMenu::StatusLoadingText() { return Japanese() ? kLoadingJp : kLoadingEn; }
std::string ChangeCountRewardMenu::StatusLoadedText() { return Japanese() ? kLoadedJp : kLoadedEn; }
std::string ChangeCountRewardMenu::StatusLoadFailedText() { return Japanese() ? kLoadFailedJp : kLoadFailedEn; }

engine::Image* ChangeCountRewardMenu::BackPanelImage() const {
  return backPanel ? backPanel->GetComponent<engine::Image>() : nullptr;
}

void ChangeCountRewardMenu::ShowButtonPressed() {
  AdmobRewardDirector* director = AdmobRewardDirector::Instance();
  // With no ad in hand, the press only starts a load and the menu stays closed.
  if (!director->rewardedAd) {
    director->CreateAndLoadRewardedAd();
    return;
  }
  // Tells HandleUserEarnedReward which of the two menu objects to complete.
  director->isOverlay = true;
  KbCommonAction::Instance()->ButtonPressedHaptic();
  PlayButtonSound();
  if (engine::Image* panel = BackPanelImage()) {
    // The fade starts from the panel's current colour, so it is made transparent first.
    panel->color = Color{1, 1, 1, 0};
    // The tween can outlive the image. Through the Ref, the getter then returns a clear colour and
    // the setter does nothing.
    engine::Ref<engine::Image> image(panel);
    Tween::Fade([image] { return image ? image->color : Color::Clear(); },
                [image](Color c) { if (image) image->color = c; }, kBackPanelAlpha, kBackPanelFadeIn)
        .SetEase(engine::Ease::Linear)
        .SetTarget(&panel->gameObject());
  }
  SetFontSizes();
  // Comes before CheckAdStatus, so the status line reflects the new load and not the old failure.
  ReloadAfterFailure();
  // Done before the contents are activated, so the texts and positions of the last showing are not
  // seen.
  ResetScene(watchButtonStartPosition);
  SetActive(backPanel, true);
  OpenContents();
  CheckAdStatus();
  PlayEntrance();
  // CloseButtonPressed brings the rectangle back when the game scene is active.
  AdmobDirector2::Instance()->HideRectangleBanner();
}

// Opens the menu whether or not an ad is held, and leaves the back panel and the rectangle banner
// as they are.
void ChangeCountRewardMenu::ShowRewardMenuAuto() {
  AdmobRewardDirector::Instance()->isOverlay = false;
  SetFontSizes();
  ReloadAfterFailure();
  ResetScene(isOverlayViewMode ? watchButtonStartPosition : watchButtonStartPosition2);
  OpenContents();
  CheckAdStatus();
  PlayEntrance();
}

void ChangeCountRewardMenu::SetFontSizes() {
  const float size = Japanese() ? kJapaneseFontSize : kOtherFontSize;
  if (hukidashiText) hukidashiText->fontSize = size;
  if (completeText) completeText->fontSize = size;
}

void ChangeCountRewardMenu::ReloadAfterFailure() {
  AdmobRewardDirector* director = AdmobRewardDirector::Instance();
  // A failed load does not matter while an earlier ad can still be shown.
  if (director->loadFailed && !director->IsReady()) director->CreateAndLoadRewardedAd();
}

void ChangeCountRewardMenu::ResetScene(Vec3 watchStart) {
  if (animal) animal->transform().localPosition = animalStartPosition;
  if (hukidashiText) hukidashiText->text.clear();
  if (completeText) completeText->text.clear();
  Place(hukidashi, hukidashiStartPos, kHidden);
  Place(animalEmoteHukidashi, hukidashiStartPos, kHidden);
  if (closeButton) closeButton->transform().localScale = kHidden;
  if (watchButton) watchButton->transform().localPosition = watchStart;
}

void ChangeCountRewardMenu::OpenContents() {
  if (!gameObject().activeSelf()) gameObject().SetActive(true);
  SetActive(mainContents, true);
  SetActive(watchButton, true);
  SetActive(okButton, false);
  if (adStatusText) adStatusText->gameObject().SetActive(false);
  // The line is filled in by CheckAdStatus while it is still hidden and appears after this delay.
  Invoke(&ChangeCountRewardMenu::ActivateAdStatusText, kStatusDelay);
}

// All delays count from the same moment: the animal shakes at 0.1 s, the bubble grows from 0.3 to
// 0.6 s, its text starts at 0.8 s, and the buttons come at 1.7 s. Each step relies on the one
// before having finished, so the times must be changed together.
void ChangeCountRewardMenu::PlayEntrance() {
  if (animal) {
    if (auto* entrance = animal->GetComponent<engine::TweenAnimation>()) entrance->Restart();
  }
  Invoke(&ChangeCountRewardMenu::ShakeAnimail, 0.1f);
  Invoke(&ChangeCountRewardMenu::MoveHukidashi, 0.3f);
  Invoke(&ChangeCountRewardMenu::ShowHukidashiText, 0.8f);
  Invoke(&ChangeCountRewardMenu::ShowCloseAndWatchButton, 1.7f);
}

void ChangeCountRewardMenu::ActivateAdStatusText() {
  if (adStatusText) adStatusText->gameObject().SetActive(true);
}

void ChangeCountRewardMenu::ShakeAnimail() {
  if (animal) Tween::ShakeRotation(animal->transform(), 0.3f, 35, 10, 90, true).SetEase(engine::Ease::Linear);
}

void ChangeCountRewardMenu::MoveHukidashi() {
  if (!hukidashi) return;
  engine::Transform& t = hukidashi->transform();
  Tween::Scale(t, 1.0f, 0.3f).SetEase(engine::Ease::Linear);
  Tween::LocalMove(t, isOverlayViewMode ? hudidashiDestinationPos : hudidashiDestinationPos2, 0.3f)
      .SetEase(engine::Ease::Linear);
}

// Adds the typewriter when the label has none. Japanese text keeps the component's own pace, while
// English sets kTypeDelay, which then stays on the component.
void ChangeCountRewardMenu::TypeOut(engine::StyledText* label, const std::string& japanese,
                                    const std::string& english) {
  if (!label) return;
  auto* typewriter = label->gameObject().GetComponent<engine::TypewriterText>();
  if (!typewriter) typewriter = label->gameObject().AddComponent<engine::TypewriterText>();
  if (Japanese()) {
    typewriter->ShowText(japanese);
    return;
  }
  typewriter->delayPerCharacter = kTypeDelay;
  typewriter->ShowText(english);
}

void ChangeCountRewardMenu::ShowHukidashiText() {
  TypeOut(hukidashiText.get(), hukidashiString, hukidashiEnglishString);
}

void ChangeCountRewardMenu::ShowCloseAndWatchButton() {
  if (closeButton) Tween::Scale(closeButton->transform(), 1.0f, 0.3f).SetEase(engine::Ease::Linear);
  if (watchButton) {
    Tween::LocalMove(watchButton->transform(),
                     isOverlayViewMode ? watchButtonDestinationPosition : watchButtonDestinationPosition2, 0.4f)
        .SetEase(engine::Ease::Linear);
  }
}

// The order matters: an ad that can be shown reads as loaded whatever the flags say, and a running
// load comes before older results. With no ad held, the line is left as it is.
void ChangeCountRewardMenu::CheckAdStatus() {
  const AdmobRewardDirector* director = AdmobRewardDirector::Instance();
  if (!director->rewardedAd) return;
  if (director->IsReady()) SetStatus(StatusLoadedText());
  else if (director->loadingnow) SetStatus(StatusLoadingText());
  else if (director->loadComplete) SetStatus(StatusLoadedText());
  else if (director->loadFailed) SetStatus(StatusLoadFailedText());
  else SetStatus("");
}

void ChangeCountRewardMenu::SetStatus(const std::string& text) {
  if (adStatusText) adStatusText->text = text;
}

void ChangeCountRewardMenu::ChangeStatusAdLoading() { SetStatus(StatusLoadingText()); }
void ChangeCountRewardMenu::ChangeStatusAdLoaded() { SetStatus(StatusLoadedText()); }
void ChangeCountRewardMenu::ChangeStatusAdLoadFail() { SetStatus(StatusLoadFailedText()); }

void ChangeCountRewardMenu::WachButtonPressed() {
  KbCommonAction::Instance()->ButtonPressedHaptic();
  AdmobRewardDirector* director = AdmobRewardDirector::Instance();
  // After a failed load the button acts as a retry: the press loads an ad and shows none, and the
  // player has to press again.
  if (director->loadFailed) {
    director->CreateAndLoadRewardedAd();
    return;
  }
  director->UserChoseToWatchAd();
}

void ChangeCountRewardMenu::CloseButtonPressed() {
  PlayButtonSound();
  if (engine::Image* panel = BackPanelImage()) {
    engine::Ref<engine::Image> image(panel);
    Tween::Fade([image] { return image ? image->color : Color::Clear(); },
                [image](Color c) { if (image) image->color = c; }, 0, kBackPanelFadeOut)
        .SetEase(engine::Ease::Linear)
        .SetTarget(&panel->gameObject());
  }
  // The contents vanish at once, but the panel stays active until its fade has ended, or the fade
  // would not be seen.
  SetActive(mainContents, false);
  Invoke(&ChangeCountRewardMenu::ChangeInActiveBackPanel, kBackPanelFadeOut);
  if (engine::SceneManager::ActiveSceneName() == "GameScene") {
    Invoke(&ChangeCountRewardMenu::ReshowRectangleBanner, kBackPanelFadeOut);
  }
  KbCommonAction::Instance()->ButtonPressedHaptic();
}

void ChangeCountRewardMenu::ChangeInActiveBackPanel() { SetActive(backPanel, false); }

void ChangeCountRewardMenu::ReshowRectangleBanner() { AdmobDirector2::Instance()->ReshowRectangleBanner(); }

// The jump lands where the animal stands now. The button is off for the 0.25 s of the jump, since
// a press in mid-air would take that height as the new landing place.
void ChangeCountRewardMenu::PressedAnimal() {
  if (!animal) return;
  engine::Transform& t = animal->transform();
  Tween::Jump(t, t.position(), 15, 1, 0.25f).SetEase(engine::Ease::Linear);
  if (auto* button = animal->GetComponent<engine::Button>()) button->interactable = false;
  Invoke(&ChangeCountRewardMenu::ActivateAnimalButton, 0.25f);
}

void ChangeCountRewardMenu::ActivateAnimalButton() {
  if (!animal) return;
  if (auto* button = animal->GetComponent<engine::Button>()) button->interactable = true;
}

// Switches the menu from offer to thanks. The OK button appears only in overlay mode, and the
// button that opens the menu goes away.
void ChangeCountRewardMenu::CompleteWatchAd() {
  SetActive(okButton, isOverlayViewMode);
  SetActive(watchButton, false);
  if (hukidashiText) {
    // The typewriter gets an empty text as well, as it may still be typing into this label.
    if (auto* typewriter = hukidashiText->gameObject().GetComponent<engine::TypewriterText>()) typewriter->ShowText("");
    hukidashiText->text.clear();
  }
  TypeOut(completeText.get(), completeTextString, completeTextEnglishString);
  if (adStatusText) adStatusText->gameObject().SetActive(false);
  SetActive(showRewardMenuButton, false);
  Invoke(&ChangeCountRewardMenu::ShowAnimalEmoteHukidashi, 1.1f);
}

void ChangeCountRewardMenu::ShowAnimalEmoteHukidashi() {
  if (!animalEmoteHukidashi) return;
  engine::Transform& t = animalEmoteHukidashi->transform();
  // ResetScene leaves the scale at 0, and x goes to -1, so the bubble grows mirrored.
  Tween::Scale(t, Vec3{-1, 1, 1}, 0.2f).SetEase(engine::Ease::Linear);
  Tween::LocalMove(t, animalEmoteHukidashiDestinaitonPos, 0.2f).SetEase(engine::Ease::Linear);
}

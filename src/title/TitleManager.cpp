/*
 * Brings up the app-wide services when the title loads and guards the way into the game. Start
 * locks the play button, begins the logins and the ad set-up, and schedules two delayed calls that
 * release the lock and start the clip service. A press on play then passes three checks in order:
 * a required update, the launch wait and a transition already under way. FitLayout moves objects
 * relative to where they stand, so it must run just once per load.
 */
#include "title/TitleManager.h"

#include "ads/AdditionalAdNetworks.h"
#include "ads/AdmobDirector2.h"
#include "ads/AppOpenAdManager.h"
#include "core/SettingsKeys.h"
#include "core/KbCommonAction.h"
#include "core/KbSimpleAlert.h"
#include "core/LocalizeManager.h"
#include "engine/core/Application.h"
#include "engine/services/AudioSource.h"
#include "engine/services/ClipRecorder.h"
#include "engine/device/Device.h"
#include "engine/device/Input.h"
#include "engine/services/Log.h"
#include "engine/services/SettingsStore.h"
#include "engine/tween/TweenAnimation.h"
#include "engine/ui/SceneFader.h"
#include "engine/ui/StyledText.h"
#include "ranking/KbScoreServerManager.h"
#include "title/FirebaseManager.h"
#include "ranking/PlayfabLeaderboardManager.h"
#include "ranking/PlayfabManager.h"
#include "scenes/SceneObjectNames.h"

using engine::GameObject;
using engine::SettingsStore;

void TitleManager::Awake() {
  // With vsync off, the pace is left to targetFrameRate.
  engine::Application::vSyncCount = 0;
  engine::Application::targetFrameRate = kTargetFrameRate;
  engine::Log::SetEnabled(false);
  if (testText) testText->text.clear();
}

void TitleManager::Start() {
  // Every load starts with the play button locked until the launch wait is over.
  endWaitingLaunch = false;
  performingTransition = false;
  Invoke(&TitleManager::EndWatingLanuchAction, kLaunchWaitSeconds);
  AdditionalAdNetworks::SetUpFirstNetwork();
  AdditionalAdNetworks::SetUpSecondNetwork(gameObject().name);

  LoginScoreServer();
  FirebaseManager::Instance()->FirebaseFirstAction();
  AdmobDirector2::Instance()->AdmobSetUpFirst();

  // A count of 1 or more leaves the button still; at 0 or below its tween animations are restarted
  // to draw attention to it.
  if (ReadSetting(SettingsKeys::RewardChangeCount) <= 0 && RewardMenuButton) {
    for (auto* animation : RewardMenuButton->GetComponents<engine::TweenAnimation>()) animation->Restart();
  }

  PlayfabManager::Instance()->LoginPlayfab();
  LocalizeManager::Instance()->LoadAppLanguage();
  Invoke(&TitleManager::StartClipService, kClipServiceDelay);
  FitLayout();
  // The ad set-up begun above may complete later, so a banner is requested here only if the flag
  // is already set, as it can be on a return to the title.
  if (KbCommonAction::Instance()->isInitializeAdmob) AdmobDirector2::Instance()->RequestBanner(true);
}

void TitleManager::OnApplicationPause(bool paused) {
  // The same callback reports leaving and returning; only the return, with paused false, may show
  // an ad.
  if (!paused) AppOpenAdManager::Instance()->ShowAdIfAvailable();
}

void TitleManager::StartClipService() { engine::ClipRecorder::Current().StartService(); }

void TitleManager::Update() {
  if (engine::Device::Current().platform() == engine::RuntimePlatform::Android &&
      engine::Input::GetKeyDown(engine::Key::Escape)) {
    engine::Application::Quit();
  }
}

void TitleManager::ToGameScene() {
  // The update check comes first, so a blocked build shows the alert even during the launch wait.
  if (ReadSetting(SettingsKeys::requireupdate)) {
    ShowAlert();
    return;
  }
  if (!endWaitingLaunch || performingTransition) return;

  // Stays true until the next Start clears it, so a second tap during the fade starts nothing.
  performingTransition = true;
  KbCommonAction::Instance()->ButtonPressedHaptic();
  AdmobDirector2::Instance()->HideBanner();
  if (GameObject* sound = GameObject::Find(SceneObjectNames::ButtonSound)) {
    if (auto* source = sound->GetComponent<engine::AudioSource>()) source->Play();
  }
  // The fader found on PlayButton2 takes over from here; this class does not load the game scene
  // itself.
  if (GameObject* settings = GameObject::Find(SceneObjectNames::PlayButton2)) {
    if (auto* fader = settings->GetComponent<engine::SceneFader>()) fader->StartTransition();
  }
}

void TitleManager::LeanderboardButtonPressed() {
  KbCommonAction::Instance()->ButtonPressedHaptic();
  if (!leaderboardObjects) return;
  if (auto* view = leaderboardObjects->GetComponent<PlayfabLeaderboardManager>()) view->ShowPlayfabLeaderboard();
}

void TitleManager::EndWatingLanuchAction() { endWaitingLaunch = true; }

void TitleManager::LoginScoreServer() { KbScoreServerManager::Instance()->LoginAction(); }

void TitleManager::FitLayout() {
  const float ratio = KbCommonAction::Instance()->GetScreenTateYokoRation();
  // A ratio of 1.78 changes nothing, 1.5 shrinks the three buttons and stops at the next check,
  // and 1.33 goes on to the titles and the ground-mode selector.
  if (ratio >= kTabletRatio) return;

  for (GameObject* button : {openSettingButton.get(), openLeaderBoardButton.get(), RewardMenuButton.get()}) {
    if (button) button->transform().localScale = {kTabletButtonScale, kTabletButtonScale, kTabletButtonScale};
  }
  if (ratio >= kShortRatio) return;

  // Both arrays share one index, so a missing title is skipped without giving its drop to the
  // other: title 1 moves down by 35, title 2 by 5.
  const float drops[] = {kShortTitle1Drop, kShortTitle2Drop};
  GameObject* titles[] = {titleText1.get(), titleText2.get()};
  for (int i = 0; i < 2; ++i) {
    if (!titles[i]) continue;
    if (auto* label = titles[i]->GetComponent<engine::StyledText>()) label->fontSize = kShortTitleFontSize;
    titles[i]->transform().localPosition.y -= drops[i];
  }
  if (GameObject* segment = groundModeSegment.get()) {
    segment->transform().localScale = {kShortSegmentScale, kShortSegmentScale, kShortSegmentScale};
    segment->transform().localPosition.y += kShortSegmentRaise;
  }
}

void TitleManager::ShowAlert() {
  if (!simpleAlert) return;
  if (auto* alert = simpleAlert->GetComponent<KbSimpleAlert>()) {
    // The callback captures nothing and fetches the singleton when it runs, so it does not depend
    // on this object still being alive.
    alert->Show(kUpdateTextJp, kUpdateTextEn, [] { KbCommonAction::Instance()->OpenStorePage(); });
  }
}

/*
 * Runs a round from scene start to retry or return to the title. Start picks the rotate button and
 * fits the layout to the screen; RunGameOverAction then ends the round exactly once, freezing the
 * animals, saving records, filling the result labels and choosing between adverts, the reward menu
 * and a review request. Its steps share isGameEnded, showParticle, interstitialDue and reviewDue,
 * so their order matters: records are saved before they are displayed, and the counters are
 * updated before anything reads the flags. Delayed work runs through Invoke and coroutines.
 */
#include "play/GameDirector.h"

#include <charconv>
#include <climits>

#include "ads/AdmobDirector2.h"
#include "ads/AppOpenAdManager.h"
#include "ads/ChangeCountRewardMenu.h"
#include "core/SettingsKeys.h"
#include "core/AppLanguage.h"
#include "core/KbCommonAction.h"
#include "core/LocalizeManager.h"
#include "engine/services/AudioSource.h"
#include "engine/device/Device.h"
#include "engine/core/GameObject.h"
#include "engine/device/Input.h"
#include "engine/draw/ParticleSystem.h"
#include "engine/physics/Rigidbody2D.h"
#include "engine/core/SceneManager.h"
#include "engine/device/Screen.h"
#include "engine/services/SettingsStore.h"
#include "engine/tween/Tween.h"
#include "engine/tween/TweenAnimation.h"
#include "engine/ui/SceneFader.h"
#include "engine/ui/Text.h"
#include "play/AnimalGenerator.h"
#include "play/CameraController.h"
#include "ranking/KbDailyRankText.h"
#include "ranking/KbScoreServerManager.h"
#include "ranking/PlayfabLeaderboardManager.h"
#include "ranking/PlayfabManager.h"
#include "ranking/ScoreSenderObject.h"
#include "records/AnimalNameCatalogue.h"
#include "records/MetreText.h"
#include "engine/core/Application.h"
#include "engine/device/ScreenCapture.h"
#include "engine/services/BuildConfig.h"
#include "engine/services/ClipRecorder.h"
#include "engine/services/Log.h"
#include "engine/services/ReviewFlow.h"
#include "engine/services/ShareSheet.h"
#include "engine/ui/ClipPlayer.h"
#include "share/ShareNote.h"
#include "share/ShareTexts.h"

#include <filesystem>
#include <memory>
#include "scenes/SceneObjectNames.h"

using engine::GameObject;
using engine::SettingsStore;
using engine::Tween;

namespace {

// Follows the language chosen in the app, whereas IsJapanese asks the device.
bool LanguageIsJapanese() {
  return LocalizeManager::Instance()->language == AppLanguage::Japanese;
}

// Counters stop at the top of their range instead of wrapping to a negative value.
int Incremented(int value) { return value < INT_MAX ? value + 1 : value; }
// The comparison is rearranged so that the sum is never formed when it would overflow: INT_MAX - 3
// plus 5 gives INT_MAX. The amount must not be negative, since INT_MAX - amount would then
// overflow itself.
int Added(int value, int amount) { return value <= INT_MAX - amount ? value + amount : INT_MAX; }

// A missing object or audio source just means silence, so a scene may leave a sound out.
void PlaySoundOf(const char* objectName) {
  if (GameObject* object = GameObject::Find(objectName)) {
    if (auto* source = object->GetComponent<engine::AudioSource>()) source->Play();
  }
}

void SetLabel(const engine::Ref<engine::Text>& label, const std::string& text) {
  if (label) label->text = text;
}

void PlayAnimation(const engine::Ref<GameObject>& object, bool backwards) {
  auto* animation = object ? object->GetComponent<engine::TweenAnimation>() : nullptr;
  if (!animation) return;
  if (backwards) animation->PlayBackwards();
  else animation->Play();
}

void SetUniformScale(GameObject* object, float scale) {
  if (object) object->transform().localScale = {scale, scale, 1};
}

void Raise(GameObject* object, float dy) {
  if (object) object->transform().localPosition.y += dy;
}

}  // namespace

void GameDirector::Start() {
  if (LocalizeManager::Instance()->language != AppLanguage::Japanese) {
    if (rotateButtonText2) rotateButtonText2->fontSize = kLatinCaptionSize;
    if (rotateButtonTextLongTap) rotateButtonTextLongTap->fontSize = kLatinCaptionSize;
  }

  mainCamera = GameObject::Find(SceneObjectNames::MainCamera);
  if (GameObject* generator = GameObject::Find(SceneObjectNames::AnimalGenerator)) {
    animalGenerator = generator->GetComponent<AnimalGenerator>();
  }
  AdmobDirector2::HideBanners();

  const int playCount = ReadSetting(SettingsKeys::playCount);
  // A counter at the top of its range stays there rather than wrapping to a negative count.
  WriteSetting(SettingsKeys::playCount, playCount < INT_MAX ? playCount + 1 : playCount);

  // RotateButton becomes an alias for whichever button is active. The scaling below, the game over
  // animation and UsesLongTapRotate all go through it, so this choice must come before them.
  if (ReadSetting(SettingsKeys::RotateModeSelect) < 2) {
    if (RotateButton2) RotateButton2->SetActive(true);
    if (RotateButtonLongTap) RotateButtonLongTap->SetActive(false);
    RotateButton = RotateButton2;
  } else {
    if (RotateButtonLongTap) RotateButtonLongTap->SetActive(true);
    if (RotateButton2) RotateButton2->SetActive(false);
    RotateButton = RotateButtonLongTap;
  }

  const float r = KbCommonAction::Instance()->GetScreenTateYokoRation();
  if (r < 1.4f) {
    SetUniformScale(RotateButton.get(), kNarrowButtonScale);
    SetUniformScale(ChangeAnimalButton.get(), kNarrowButtonScale);
  }
  // The limits are nested: a ratio of 1.5 shrinks and raises the results but leaves the end
  // buttons at full size, while 1.3 also shrinks the end buttons and the reward button and
  // switches off NotTouchPanel.
  if (r < 1.55f) {
    SetUniformScale(ResultObjects.get(), kShortResultScale);
    Raise(ResultObjects.get(), kShortResultRaise);
    Raise(showRewardMenuButton.get(), kShortResultRaise);
    if (r < 1.4f) {
      for (const auto& button : endButtons) SetUniformScale(button.get(), kShortResultScale);
      SetUniformScale(showRewardMenuButton.get(), kShortResultScale);
      if (NotTouchPanel) NotTouchPanel->SetActive(false);
    }
  }
  AdmobDirector2::Instance()->CheckInterstitialValidTime();
}

void GameDirector::OnApplicationPause(bool paused) {
  // The callback also fires on the way into the background; only the return to the foreground may
  // show the advert.
  if (!paused) AppOpenAdManager::Instance()->ShowAdIfAvailable();
}

void GameDirector::Update() {
  if (engine::Device::Current().platform() != engine::RuntimePlatform::Android) return;
  // Android's back button arrives as Escape. It is ignored during play so that a stray press
  // cannot abandon a running round.
  if (engine::Input::GetKeyDown(engine::Key::Escape) && isGameEnded) BackTitle();
}

// Must select the same keys as the ground mode branch in RunGameOverAction, because the result
// labels read through it what SaveRecords has just written.
const RecordKeys& GameDirector::KeysOfCurrentMode() { return RecordKeysOf(KbCommonAction::Instance()->groundMode); }

void GameDirector::RunGameOverAction() {
  if (isGameEnded) return;
  // Set before any other work, so a second call in the same round returns at once and cannot count
  // the game or send the score twice. It also stops CameraController from stepping up while the
  // view slides back.
  isGameEnded = true;
  // Without a generator the round still ends normally, with a count and height of 0.
  const int score = animalGenerator ? animalGenerator->score : 0;
  const float height = animalGenerator ? animalGenerator->scoreHeight : 0.0f;

  if (score > kHapticMinScore) KbCommonAction::Instance()->ButtonPressedHaptic();
  ShowEndMenu();
  if (mainCamera) {
    if (auto* camera = mainCamera->GetComponent<CameraController>()) camera->CameraEndMove();
  }
  StopAnimals();
  ShrinkAnimal(AnimalGenerator::TopAnimal(), false);
  // This path takes the height as an integer in hundredths, while the leaderboard post further
  // down receives the unconverted float.
  SendScore(ScoreSenderObject::HeightHundredths(height), score);
  if (NotTouchPanel) NotTouchPanel->SetActive(false);
  if (NotTouchPanel2) NotTouchPanel2->SetActive(false);
  Invoke(&GameDirector::ActivateBackButton, kBackButtonDelay);

  // Saving comes before InputResultLabels, so a new best already appears in the record labels, and
  // before OfferRewardOrBanner, which reads showParticle.
  if (KbCommonAction::Instance()->groundMode == GroundMode::Small) {
    SaveHighScoreGroundSmall(score);
  } else {
    SaveHighScore(score);
  }

  PlayAnimation(RotateButton, false);
  PlayAnimation(ChangeAnimalButton, true);
  InputDailyRankResutl(scoreDailyRank);
  if (animalGenerator) {
    SetLabel(animalGenerator->dailyRankText, "");
    SetLabel(animalGenerator->dailyRankTitleText, "");
    SetLabel(animalGenerator->dailyCountRankText, "");
    SetLabel(animalGenerator->dailyCountRankTitleText, "");
  }
  if (ResultObjects) {
    Tween::LocalMoveX(ResultObjects->transform(), 0, kResultSlideSeconds).SetEase(engine::Ease::Linear);
  }
  SetLabel(animalNameText, "");
  if (KbCommonAction::Instance()->isTablet()) AdmobDirector2::Instance()->RequestBanner(false);
  // The online post needs both a player who is not barred and a completed login; otherwise the
  // score is skipped here and not queued.
  if (!ReadSetting(SettingsKeys::leaderboard_ban) && PlayfabManager::Instance()->successLogin) {
    PlayfabManager::Instance()->PostScoreToLeaderboardPlayfab(height, score);
  }
  InputResultLabels();
  if (animalGenerator) {
    if (animalGenerator->CountScoreText) animalGenerator->CountScoreText->SetActive(false);
    if (animalGenerator->HeightLabel) animalGenerator->HeightLabel->SetActive(false);
  }
  // The clip gets one frame now, one after kClipSecondFrameDelay and a last one from StopClip, so
  // it can show the end menu and results sliding in.
  CaptureClipFrame();
  Invoke(&GameDirector::CaptureClipFrame, kClipSecondFrameDelay);
  Invoke(&GameDirector::StopClip, kStopClipDelay);
  // Sets reviewDue and interstitialDue, so it has to precede the two tests below and
  // OfferRewardOrBanner.
  CountFinishedGame();
  if (reviewDue) AskForReview();
  if (interstitialDue) Invoke(&GameDirector::CallAdmobInterstitial, kInterstitialDelay);
  OfferRewardOrBanner();
  // The new record and the game's counters must survive a crash or a kill from now on. The
  // store's own thread writes them (the same atomic, synced file) in a few milliseconds; the
  // disk's sync must not hold up the frame that brings in the end menu.
  SettingsStore::Instance().SaveInBackground();
}

// C++ keeps the sign of the dividend in a remainder, so -5 and -10 give 0 and qualify, while -7
// gives -2 and does not. With a ratio above 1.6 the menu therefore opens at 0, -1, -2, -5, -10 and
// so on; a positive count never opens it.
bool GameDirector::AutoRewardMenuDue(float screenRatio, int c) {
  return screenRatio > 1.6f && (c == 0 || c == -1 || c == -2 || (c < 0 && c % 5 == 0));
}

void GameDirector::OfferRewardOrBanner() {
  KbCommonAction* common = KbCommonAction::Instance();
  const float r = common->GetScreenTateYokoRation();
  const int c = ReadSetting(SettingsKeys::RewardChangeCount);
  auto* autoMenu = rewardMenuObjectAuto ? rewardMenuObjectAuto->GetComponent<ChangeCountRewardMenu>() : nullptr;
  // Opening the menu ends the method, so neither a rectangle banner nor the reward button is
  // brought in along with it. For example, a ratio of 2.0 with a count of -3 fails this test and
  // goes on to the banner and the button.
  if (autoMenu && AutoRewardMenuDue(r, c)) {
    autoMenu->ShowRewardMenuAuto();
    common->showingAutoRewardMenu = true;
    return;
  }
  common->showingAutoRewardMenu = false;
  AdmobDirector2* ads = AdmobDirector2::Instance();
  if (engine::Device::Current().platform() == engine::RuntimePlatform::Android) {
    // On Android a new record suppresses the rectangle banner, since showParticle is set by then.
    // The other platforms use a lower ratio limit and do not look at the record.
    if (r >= 1.85f && !showParticle) ads->RequestRectangleBanner(false);
  } else if (r > 1.76f) {
    if (interstitialDue && common->iphonex()) ads->ReshowRectangleBanner();
    else ads->RequestRectangleBanner(false);
  }
  // The button is offered only once no changes are left; with a positive count it is not brought
  // in.
  if (c <= 0 && showRewardMenuButton) {
    showRewardMenuButton->SetActive(true);
    Tween::LocalMoveX(showRewardMenuButton->transform(), kRewardButtonRestX, kRewardButtonSlideSeconds)
        .SetEase(engine::Ease::Linear);
  }
}

void GameDirector::CallAdmobInterstitial() { AdmobDirector2::Instance()->ShowInterstitial(); }

// Two labels show the same status, and either may be absent, so every status change goes through
// here to keep them in step.
void GameDirector::SetRewardStatus(const std::string& text) {
  SetLabel(adStatusText, text);
  SetLabel(adStatusText2, text);
}

void GameDirector::RewardAdChangeStatusAdLoading() { SetRewardStatus(ChangeCountRewardMenu::StatusLoadingText()); }
void GameDirector::RewardAdChangeStatusLoaded() { SetRewardStatus(ChangeCountRewardMenu::StatusLoadedText()); }
void GameDirector::RewardAdChangeStatusLoadFailed() { SetRewardStatus(ChangeCountRewardMenu::StatusLoadFailedText()); }

void GameDirector::CountFinishedGame() {
  const int a = ReadSetting(SettingsKeys::playcount_ad);
  WriteSetting(SettingsKeys::playcount_ad, Incremented(a));
  // The test uses the count before this game was added. Starting from 0, the fifth finished game
  // reads a = 4, and 4 % 3 == 1 makes an interstitial due, followed by 7, 10 and so on. The a >= 3
  // part excludes a = 1, which would otherwise match. A stored admob_interstitial_playing of 1
  // makes one due whatever the count.
  interstitialDue = ReadSetting(SettingsKeys::admob_interstitial_playing) == 1 || (a >= 3 && a % 3 == 1);
  reviewDue = false;
  // A game with an interstitial neither asks for a review nor advances the review counter, so the
  // two never interrupt the same game over.
  if (interstitialDue) return;
  const int b = ReadSetting(SettingsKeys::CountRateAlert);
  WriteSetting(SettingsKeys::CountRateAlert, Incremented(b));
  // b is also the value before the increment, so counting from 0 the first request comes on the
  // sixth game without an interstitial. Exact matches keep each threshold from repeating on later
  // games.
  reviewDue = b == 5 || b == 50 || b == 150 || b == 300;
}

void GameDirector::AskForReview() {
  switch (engine::Device::Current().platform()) {
    case engine::RuntimePlatform::IPhonePlayer: StartCoroutine(ShowRequestReviewAlert()); break;
    case engine::RuntimePlatform::Android: Invoke(&GameDirector::CallShowAndroidReview, kAndroidReviewDelay); break;
    default: break;
  }
}

engine::Routine GameDirector::ShowRequestReviewAlert() { co_await engine::WaitForSeconds{kIosReviewWait}; }

void GameDirector::CallShowAndroidReview() { StartCoroutine(ShowAndroidReviewCoroutine()); }

engine::Routine GameDirector::ShowAndroidReviewCoroutine() {
  struct Step {
    bool done = false;
    std::string error;
    std::shared_ptr<engine::ReviewFlow::Ticket> ticket;
  };
  // The step is held by a shared pointer because the callback may outlive this coroutine, for
  // instance when the scene changes. The callback's own copy keeps the memory it writes to alive.
  auto request = std::make_shared<Step>();
  engine::ReviewFlow::Current().RequestReview([request](std::shared_ptr<engine::ReviewFlow::Ticket> ticket,
                                                        const std::string& error) {
    request->ticket = std::move(ticket);
    request->error = error;
    request->done = true;
  });
  while (!request->done) co_await engine::NextFrame{};
  // A request can finish without an error text and still bring no ticket. Both cases stop here,
  // because the launch needs the ticket.
  if (!request->error.empty() || !request->ticket) {
    engine::Log::Error("requestFlowOperation.Error: " + request->error);
    co_return;
  }
  auto launch = std::make_shared<Step>();
  engine::ReviewFlow::Current().LaunchReview(request->ticket, [launch](const std::string& error) {
    launch->error = error;
    launch->done = true;
  });
  while (!launch->done) co_await engine::NextFrame{};
  if (!launch->error.empty()) engine::Log::Error("launchFlowOperation.Error: " + launch->error);
}

void GameDirector::CaptureClipFrame() { engine::ClipRecorder::Current().CaptureFrame(true); }

void GameDirector::StopClip() {
  // Takes the closing frame first and leaves kStopRecordingDelay before the recorder is stopped.
  CaptureClipFrame();
  Invoke(&GameDirector::StopClipRecording, kStopRecordingDelay);
}

void GameDirector::StopClipRecording() {
  engine::ClipRecorder::Current().StopRecording();
  const int w = engine::Screen::width(), h = engine::Screen::height();
  // The preview takes the screen's proportions at width 1: a 1000 by 2000 screen gives a height of
  // 2. A zero dimension falls back to a square and avoids dividing by zero. The outline adds 0.1
  // both ways, here 1.1 by 2.1, so it shows as a rim around the preview.
  const float r = w == 0 || h == 0 ? 1.0f : static_cast<float>(h) / static_cast<float>(w);
  if (clipPreviewObject) {
    clipPreviewObject->SetActive(true);
    Tween::Scale(clipPreviewObject->transform(), engine::Vec3{1, r, 1}, kPreviewScaleSeconds);
    const auto platform = engine::Device::Current().platform();
    auto* player = clipPreviewObject->GetComponent<engine::ClipPlayer>();
    if (player && platform != engine::RuntimePlatform::OtherPlatform) player->Play();
  }
  if (clipPreviewObjectOutline) {
    clipPreviewObjectOutline->SetActive(true);
    Tween::Scale(clipPreviewObjectOutline->transform(), engine::Vec3{1.1f, r + 0.1f, 1}, kPreviewScaleSeconds);
  }
}

// Must be built from the same file name that ShareAction gives to CaptureScreenshot, or the share
// sheet would be pointed at a different file.
std::string GameDirector::imagePath() const {
  return (std::filesystem::path(engine::Application::persistentDataPath()) / kShareImageName).string();
}

void GameDirector::ShareButtonPressed() {
  KbCommonAction::Instance()->ButtonPressedHaptic();
  StartCoroutine(ShareAction());
}

void GameDirector::SetShareHiddenObjectsActive(bool active) {
  for (GameObject* object : {endMenu.get(), endScorePanel.get(), endBestPanel.get(), backButton.get()}) {
    if (object) object->SetActive(active);
  }
}

engine::Routine GameDirector::ShareAction() {
  // The menu, score panels and back button stay hidden until the wait is over, so they are kept
  // out of the picture. Turning them back on straight after the capture call could let them into
  // it.
  SetShareHiddenObjectsActive(false);
  engine::ScreenCapture::CaptureScreenshot(kShareImageName);
  co_await engine::WaitForSeconds{kShareCaptureWait};
  SetShareHiddenObjectsActive(true);
  const int score = animalGenerator ? animalGenerator->score : 0;
  const engine::BuildConfig& config = engine::BuildConfig::Instance();
  engine::ShareRequest request;
  request.text = ShareTexts::ScreenshotText(score, IsJapanese(), config.GetString("shareLinkIos"),
                                            config.GetString("shareLinkAndroid"));
  request.filePath = imagePath();
  // The callback captures this reference and not the director, because the share sheet may answer
  // after the scene has gone; the note is tested again before it is used.
  engine::Ref<ShareNote> note = shareNote;
  engine::ShareSheet::Current().Share(request, [note](const engine::ShareOutcome& outcome) {
    if (note) note->Show(outcome);
  });
}

void GameDirector::WriteReview() {
  const engine::BuildConfig& config = engine::BuildConfig::Instance();
  switch (engine::Device::Current().platform()) {
    case engine::RuntimePlatform::IPhonePlayer: engine::Application::OpenURL(config.GetString("storePageUrlIos")); break;
    case engine::RuntimePlatform::Android: engine::Application::OpenURL(config.GetString("storePageUrlAndroid")); break;
    default: break;
  }
}

void GameDirector::ShowEndMenu() {
  // The end menu lies inside the safe area, so a notched phone needs no rest height of its own.
  for (size_t i = 0; i < endButtons.size(); ++i) {
    if (!endButtons[i]) continue;
    Tween::LocalMoveY(endButtons[i]->transform(), kEndButtonRestY, kEndButtonSeconds)
        .SetDelay(kEndButtonStagger * static_cast<float>(i + 1))
        .SetEase(engine::Ease::OutBack);
  }
}

void GameDirector::HideEndMenu() {
  for (const auto& button : endButtons) {
    // These shifts are relative to wherever the buttons are, unlike ShowEndMenu, which aims at a
    // fixed rest height.
    if (button) Tween::MoveY(button->transform(), kHideButtonsDrop, kHideSeconds).SetRelative();
  }
  for (GameObject* button : {backButton.get(), backButton2.get()}) {
    if (button) Tween::MoveX(button->transform(), kHideBackShift, kHideSeconds).SetRelative();
  }
}

void GameDirector::StopAnimals() {
  if (!animalGenerator) return;
  for (const auto& animal : animalGenerator->createdAnimals) {
    auto* body = animal ? animal->GetComponent<engine::Rigidbody2D>() : nullptr;
    if (!body) continue;
    // Removing gravity alone would let a falling animal drift on, so both velocities are cleared
    // too. The bodies stay in the simulation until ActionAnimalBlackHole takes them out.
    body->SetGravityScale(0);
    body->SetVelocity({0, 0});
    body->SetAngularVelocity(0);
  }
}

void GameDirector::ShrinkAnimal(GameObject* ob, bool centerShrink) {
  if (!ob) return;
  Tween::Scale(ob->transform(), kShrinkScale, kShrinkSeconds);
  Tween::Rotate(ob->transform(), kShrinkTurn, kShrinkSeconds, engine::RotateMode::Relative);
  if (centerShrink) Tween::Move(ob->transform(), {0, 0, 0}, kShrinkSeconds);
}

void GameDirector::ActivateBackButton() {
  if (backButton2) backButton2->SetActive(true);
}

void GameDirector::RetryButtonPressed() {
  ActionAnimalBlackHole();
  PlaySoundOf(SceneObjectNames::ButtonSound);
  KbCommonAction::Instance()->ButtonPressedHaptic();
  AdmobDirector2::HideBanners();
  if (rewardMenuObjectAuto) rewardMenuObjectAuto->SetActive(false);
  HideEndMenu();
  // The scene reload waits for kRetryDelay so that the exit animations started around it have time
  // to play.
  Invoke(&GameDirector::Retry, kRetryDelay);
  const float w = static_cast<float>(engine::Screen::width());
  if (ResultObjects) {
    // The distance scales with the screen width: at 1000 pixels the results move 1500 to the left
    // and the reward button moves 1500 to the right.
    Tween::LocalMoveX(ResultObjects->transform(), -1.5f * w, 0.5f).SetRelative().SetEase(engine::Ease::Linear);
  }
  if (showRewardMenuButton) {
    Tween::LocalMoveX(showRewardMenuButton->transform(), 1.5f * w, 0.7f).SetRelative().SetEase(engine::Ease::Linear);
  }
  if (GameObject* preview = GameObject::Find(SceneObjectNames::ClipPreview)) {
    Tween::LocalMoveX(preview->transform(), 500, 0.4f).SetRelative().SetEase(engine::Ease::Linear);
  }
}

void GameDirector::ActionAnimalBlackHole() {
  GameObject* hole = GameObject::Find(SceneObjectNames::AnimalBlackHole);
  // The effect is decoration only: without the hole or the generator, RetryButtonPressed simply
  // carries on to the reload.
  if (!hole || !animalGenerator) return;
  const engine::Vec3 p = hole->transform().position();
  for (const auto& animal : animalGenerator->createdAnimals) {
    if (!animal) continue;
    // Physics must let go of the body first, or it would compete with the tweens for the animal's
    // position and rotation.
    if (auto* body = animal->GetComponent<engine::Rigidbody2D>()) body->SetSimulated(false);
    engine::Transform& t = animal->transform();
    Tween::Move(t, p, kBlackHoleSeconds).SetEase(engine::Ease::InSine);
    Tween::Rotate(t, kBlackHoleTurn, kBlackHoleSeconds, engine::RotateMode::Relative).SetEase(engine::Ease::InSine);
    Tween::Scale(t, engine::Vec3{0, 0, 0}, kBlackHoleSeconds).SetEase(engine::Ease::InSine);
  }
}

void GameDirector::Retry() { engine::SceneManager::LoadScene("GameScene"); }

void GameDirector::SaveHighScore(int gameScore) { SaveRecords(gameScore, kNormalRecordKeys); }

void GameDirector::SaveHighScoreGroundSmall(int gameScore) { SaveRecords(gameScore, kSmallRecordKeys); }

void GameDirector::SaveRecords(int gameScore, const RecordKeys& keys) {
  const int count = gameScore;
  const float h = animalGenerator ? animalGenerator->scoreHeight : 0.0f;
  bool confetti = false;
  // Both comparisons are strict, so equalling a best is not a new record. Count and height are
  // judged separately: with bests of 12 and 3.0, a round of 13 and 2.5 replaces only the count.
  if (ReadSetting(keys.bestCount) < count) {
    WriteSetting(keys.bestCount, count);
    showParticle = true;
  }
  if (h > ReadSetting(keys.bestHeight)) {
    WriteSetting(keys.bestHeight, h);
    showParticle = true;
    confetti = true;
  } else if (showParticle) {
    confetti = true;
  }
  if (confetti) {
    if (GameObject* object = GameObject::Find(SceneObjectNames::Confetti2D)) {
      if (auto* particles = object->GetComponent<engine::ParticleSystem>()) particles->Play();
    }
  }
  // The totals grow with every finished game, record or not, and the two integer counters saturate
  // instead of wrapping.
  WriteSetting(keys.games, Incremented(ReadSetting(keys.games)));
  WriteSetting(keys.totalAnimals, Added(ReadSetting(keys.totalAnimals), count));
  WriteSetting(keys.totalMetres, ReadSetting(keys.totalMetres) + h);
  // The cheerful sound also rewards a good round that sets no record, once it passes the count
  // limit or reaches the height limit.
  const bool cheer = showParticle || count > kKiraCountAbove || h >= kKiraHeight;
  PlaySoundOf(cheer ? SceneObjectNames::KiraSound : SceneObjectNames::FallSound);
}

// A count of 12 becomes "12 匹" in Japanese and plain "12" otherwise.
std::string GameDirector::CountResultText(int count, bool japanese) {
  return std::to_string(count) + (japanese ? " 匹" : "");
}

std::string GameDirector::HeightResultText(float metres) { return MetreText::Number(metres) + " m"; }

void GameDirector::InputResultLabels() {
  const RecordKeys& keys = KeysOfCurrentMode();
  const bool japanese = LanguageIsJapanese();
  const int score = animalGenerator ? animalGenerator->score : 0;
  const float height = animalGenerator ? animalGenerator->scoreHeight : 0.0f;
  SetLabel(ResultScoreText, CountResultText(score, japanese));
  SetLabel(RecordScoreText, CountResultText(ReadSetting(keys.bestCount), japanese));
  SetLabel(ResultHeightText, HeightResultText(height));
  SetLabel(RecordHeightText, HeightResultText(ReadSetting(keys.bestHeight)));
}

void GameDirector::SendScore(int height, int countscore) {
  KbScoreServerManager::Instance()->SendFinishedGame(height, countscore);
}

void GameDirector::InputDailyRankResutl(ScoreDailyRank dailyRank) {
  const auto texts = KbDailyRankText::Result(dailyRank, KbScoreServerManager::DailyRankStopped(),
                                             LocalizeManager::Instance()->language);
  SetLabel(dailyHeightRankResultText, texts.height);
  SetLabel(dailyCountRankResultText, texts.count);
}

void GameDirector::BackTitle() {
  KbCommonAction::Instance()->ButtonPressedHaptic();
  AdmobDirector2::HideBanners();
  // The fade to the title belongs to the SceneFader on backButton2, so that object must carry one
  // for the transition to start.
  if (!backButton2) return;
  if (auto* fader = backButton2->GetComponent<engine::SceneFader>()) fader->StartTransition();
}

void GameDirector::ShowLeaderboardButtonPressed() {
  KbCommonAction::Instance()->ButtonPressedHaptic();
  AdmobDirector2::HideBanners();
  if (playfabLeaderboard) playfabLeaderboard->ShowPlayfabLeaderboard();
}

bool GameDirector::IsJapanese() { return engine::Device::Current().IsJapanese(); }

void GameDirector::RenewAnimalNameText2(const std::string& name) {
  if (animalNameText) animalNameText->text = AnimalNameCatalogue::DisplayName(name, IsJapanese());
  // Called after the label is set, so the recorded frame already carries the new animal's name.
  CaptureClipFrame();
}

// Compares object identity with the alias chosen in Start. The null test comes first so that two
// unset references do not count as long tap mode.
bool GameDirector::UsesLongTapRotate() const {
  return RotateButton && RotateButton == RotateButtonLongTap.get();
}

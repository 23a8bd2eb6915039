/*
 * Runs one game as a chain of delayed calls: PublishCloud chooses a number, PublishTopAnimal
 * places that animal, a released touch drops it, and a settle check repeats until the tower rests,
 * then scores, measures and publishes again. The flags isPublishing, canDrop and tmpGameStop
 * decide which step may run. The waiting animal is found by its tag, while dropped ones are kept
 * in createdAnimals in drop order. The tower's places are saved at the start of each turn so that
 * ContinueAction can put it back after a fall.
 */
#include "play/AnimalGenerator.h"

#include <climits>
#include <cmath>

#include "ads/AdmobDirector2.h"
#include "ads/AdmobRewardDirector.h"
#include "core/SettingsKeys.h"
#include "core/AppLanguage.h"
#include "core/KbCommonAction.h"
#include "core/LocalizeManager.h"
#include "engine/services/AudioSource.h"
#include "engine/draw/Camera.h"
#include "engine/core/GameObject.h"
#include "engine/device/Input.h"
#include "engine/draw/ParticleSystem.h"
#include "engine/draw/ParticleSystemRenderer.h"
#include "engine/physics/Physics2D.h"
#include "engine/physics/PolygonCollider2D.h"
#include "engine/services/Random.h"
#include "engine/core/Resources.h"
#include "engine/physics/Rigidbody2D.h"
#include "engine/services/SettingsStore.h"
#include "engine/draw/SpriteRenderer.h"
#include "engine/tween/Tween.h"
#include "engine/tween/TweenAnimation.h"
#include "engine/ui/EventSystem.h"
#include "engine/ui/Image.h"
#include "engine/ui/Text.h"
#include "play/AnimalController.h"
#include "play/AnimalSpawnPools.h"
#include "play/AnimalTemplates.h"
#include "play/AppUtil.h"
#include "play/CameraController.h"
#include "play/GameDirector.h"
#include "play/TowerMeasure.h"
#include "engine/device/Device.h"
#include "engine/services/ClipRecorder.h"
#include "share/ClipRecordingPlan.h"
#include "ranking/KbDailyRankText.h"
#include "ranking/KbScoreServerManager.h"
#include "ranking/ScoreSenderObject.h"
#include "scenes/SceneObjectNames.h"

using engine::GameObject;
using engine::SettingsStore;
using engine::Tween;

namespace {

constexpr engine::Color kHeldTint{207.0f / 255.0f, 207.0f / 255.0f, 207.0f / 255.0f, 1};

bool LanguageIsJapanese() {
  return LocalizeManager::Instance()->language == AppLanguage::Japanese;
}

// Gives nullptr both for a missing object and for an object without the component, so callers need
// one check.
engine::Text* TextOf(const engine::Ref<GameObject>& object) {
  return object ? object->GetComponent<engine::Text>() : nullptr;
}

engine::TweenAnimation* AnimationOf(const engine::Ref<GameObject>& object) {
  return object ? object->GetComponent<engine::TweenAnimation>() : nullptr;
}

void PlayButtonSound() {
  if (GameObject* sound = GameObject::Find(SceneObjectNames::ButtonSound)) {
    if (auto* source = sound->GetComponent<engine::AudioSource>()) source->Play();
  }
}

}  // namespace

// The tag alone marks the waiting animal, so dropping or exchanging it must change the tag, or the
// next animal would not be placed.
GameObject* AnimalGenerator::TopAnimal() { return GameObject::FindWithTag("TopAnimal"); }

void AnimalGenerator::MoveTopAnimalTo(float worldX) {
  GameObject* top = TopAnimal();
  if (!top) return;
  engine::Vec3 position = top->transform().position();
  position.x = worldX;
  top->transform().SetPosition(position);
}

void AnimalGenerator::Start() {
  // Sets daiObject, which the height probe and the tower measurement start from.
  SetGround();
  if (dailyRankText) dailyRankText->text.clear();
  if (dailyCountRankText) dailyCountRankText->text.clear();
  if (KbCommonAction::Instance()->isTablet()) {
    for (auto* label : {dailyRankText.get(), dailyCountRankText.get(), dailyRankTitleText.get(),
                        dailyCountRankTitleText.get()}) {
      if (label) label->fontSize = 20;
    }
  }
  // May run before gameDirector is looked up because it only schedules the methods that use it;
  // the earliest, PublishCloud, runs kFirstCloudDelay later and does not check for null.
  StartGameAction();
  mainCamera = GameObject::Find(SceneObjectNames::MainCamera);
  if (GameObject* director = GameObject::Find(SceneObjectNames::GameDirector)) {
    gameDirector = director->GetComponent<GameDirector>();
  }

  // The bests are read once, so every notice in this game compares with the records as they stood
  // at its start.
  const RecordKeys& records = RecordKeysOf(KbCommonAction::Instance()->groundMode);
  recordScorePre = ReadSetting(records.bestCount);
  recordHeightPre = ReadSetting(records.bestHeight);

  if (!LanguageIsJapanese()) {
    if (auto* label = TextOf(CountScoreText)) label->text = "0";
  }
  if (KbCommonAction::Instance()->GetScreenTateYokoRation() < 1.4f) {
    if (auto* label = TextOf(CountScoreText)) label->fontSize = 40;
    if (auto* label = TextOf(HeightLabel)) label->fontSize = 40;
  }
  KbScoreServerManager::Instance()->GetDailyRank(-1, -1, this);
}

void AnimalGenerator::InputDailyRank(ScoreDailyRank dailyRank) {
  const bool stopped = KbScoreServerManager::DailyRankStopped();
  const auto texts = KbDailyRankText::InPlay(dailyRank, stopped, LocalizeManager::Instance()->language);
  if (dailyRankText) dailyRankText->text = texts.height;
  if (dailyCountRankText) dailyCountRankText->text = texts.count;
  // When ranking is stopped the titles go too, and the director keeps the rank it had.
  if (stopped) {
    if (dailyRankTitleText) dailyRankTitleText->text.clear();
    if (dailyCountRankTitleText) dailyCountRankTitleText->text.clear();
    return;
  }
  if (gameDirector) gameDirector->scoreDailyRank = dailyRank;
}

// Both platforms are switched in either branch, so the result does not depend on which was active
// before. Any mode other than Normal gets the small one.
void AnimalGenerator::SetGround() {
  if (KbCommonAction::Instance()->groundMode != GroundMode::Normal) {
    if (daiNormal) daiNormal->SetActive(false);
    if (daiSmall) daiSmall->SetActive(true);
    daiObject = daiSmall;
  } else {
    if (daiSmall) daiSmall->SetActive(false);
    if (daiNormal) daiNormal->SetActive(true);
    daiObject = daiNormal;
  }
}

void AnimalGenerator::StartGameAction() {
  const int n = ReadSetting(SettingsKeys::RewardChangeCount);
  // The allowance keeps falling game after game; at the bottom of the range it stays put instead
  // of wrapping round to a huge allowance.
  WriteSetting(SettingsKeys::RewardChangeCount, n > INT_MIN ? n - 1 : n);
  // Tests the value from before the decrease: a stored 3 gives five exchanges in this game and in
  // the next two, and from 0 down the default of one applies.
  if (n >= 1) {
    maxChangeAnimalCount = 5;
    if (remainChangeCountText) {
      remainChangeCountText->text = std::to_string(maxChangeAnimalCount - changeAnimalCount);
    }
  } else {
    if (remainChangeCountText) remainChangeCountText->gameObject().SetActive(false);
    if (changeAnimalButtonImage) changeAnimalButtonImage->transform().localPosition = {0, 0, 0};
  }
  // The cloud comes at 1.0 s and its animal kPlaceDelay later, at about 1.2 s, which is also when
  // dropping is first allowed.
  Invoke(&AnimalGenerator::PublishCloud, kFirstCloudDelay);
  Invoke(&AnimalGenerator::EnabledToDrop, kFirstDropDelay);
  if (auto* animation = AnimationOf(ChangeAnimalButton)) animation->Play();
  Invoke(&AnimalGenerator::StartClipRecording, kClipStartDelay);
}

void AnimalGenerator::EnabledToDrop() { canDrop = true; }

void AnimalGenerator::StartClipRecording() {
  if (auto settings = ClipRecordingPlan::ForPlatform(engine::Device::Current().platform())) {
    engine::ClipRecorder::Current().StartRecording(*settings);
  }
  CaptureClipFrame();
}

void AnimalGenerator::CaptureClipFrame() {
  engine::ClipCaptureSettings settings;
  settings.overflow = engine::ClipOverflow::Timelapse;
  engine::ClipRecorder::Current().CaptureFrame(settings);
}

bool AnimalGenerator::IsPointerOverUIObject() {
  return engine::EventSystem::IsPointerOverUI(engine::Input::mousePosition());
}

void AnimalGenerator::Update() {
  if (!gameDirector || gameDirector->isGameEnded) return;
  const TouchInfo phase = AppUtil::GetTouch();
  if (phase == TouchInfo::Began || phase == TouchInfo::Moved) {
    // A finger over a control neither moves the animal nor, on release below, drops it, so
    // pressing a button does not cost the player a drop.
    if (IsPointerOverUIObject()) return;
    const engine::Vec3 screen = AppUtil::GetTouchPosition();
    engine::Camera* camera = mainCamera ? mainCamera->GetComponent<engine::Camera>() : nullptr;
    if (!camera) return;
    MoveTopAnimalTo(camera->ScreenToWorldPoint(screen).x);
  } else if (phase == TouchInfo::Ended && !IsPointerOverUIObject()) {
    DropAnimal();
  }
}

// Casts a horizontal line at height y from x = -5 to x = 5 against the animal layer only, so a hit
// means that some animal reaches this height, wherever it stands across the field.
bool AnimalGenerator::ProbeHitsTower(float y) {
  static const int layer = AnimalTemplates::AnimalLayer();
  return engine::Physics2D::Raycast({kProbeStartX, y}, {1, 0}, kProbeReach,
                                    engine::LayerMask::Bit(layer))
      .has_value();
}

float AnimalGenerator::publishPositionyUsingRay() {
  const float platformY = daiObject ? daiObject->transform().position().y : 0.0f;
  return TowerMeasure::PublishProbeY(platformY, &AnimalGenerator::ProbeHitsTower);
}

// Probes the tower anew on every call. PublishCloud and PublishTopAnimal each call it with the
// same number, so the cloud and the animal get matching heights as long as the tower has not moved
// between them.
float AnimalGenerator::SpawnHeightFor(int number) {
  return TowerMeasure::SpawnHeight(publishPositionyUsingRay(), AnimalTemplates::SpriteSize(number));
}

// Starts a turn. isPublishing stays true from here until the animal is dropped or exchanged, so a
// further call in between cannot choose a second animal.
void AnimalGenerator::PublishCloud() {
  if (gameDirector->isGameEnded || isPublishing || tmpGameStop) return;
  CaptureClipFrame();
  isPublishing = true;
  // Saved before the new animal joins createdAnimals: with four animals standing, four places are
  // kept, and if the fifth falls the continue removes it and restores those four.
  SaveCurrentTowerStatus();

  AnimalChoiceContext context;
  context.isChangeAnimalTurn = isChangeAnimalTurn;
  context.smallGround = KbCommonAction::Instance()->groundMode == GroundMode::Small;
  context.score = score;
  // Still the previous number here, because an exchange must not give the same animal again. It is
  // overwritten only after the choice.
  context.currentAnimalNumber = currentAnimalNumber;
  const int n = AnimalSpawnPools::Choose(context, [](int lo, int hi) {
    return engine::Random::Instance().Range(lo, hi);
  });
  animalNumber = n;
  currentAnimalNumber = n;

  const float height = SpawnHeightFor(n);
  if (GameObject* cloud = GameObject::Find(SceneObjectNames::cloudparticle)) {
    cloud->transform().SetPosition({0, height, 0});
    if (auto* renderer = cloud->GetComponent<engine::ParticleSystemRenderer>()) {
      renderer->sortingLayerName = "Particle";
    }
    if (auto* particles = cloud->GetComponent<engine::ParticleSystem>()) particles->Play();
    if (auto* sound = cloud->GetComponent<engine::AudioSource>()) sound->Play();
  }
  Invoke(&AnimalGenerator::PublishTopAnimal, kPlaceDelay);
}

void AnimalGenerator::PublishTopAnimal() {
  // The conditions are tested again because the game may have ended or stopped for a continue
  // offer during kPlaceDelay. An animal that is already waiting also blocks the call, so there are
  // never two to move or drop.
  if (gameDirector->isGameEnded || !isPublishing || tmpGameStop || TopAnimal()) return;
  AdmobDirector2::HideBanners();
  const float height = SpawnHeightFor(animalNumber);
  const std::string name = AnimalTemplates::ResourceName(animalNumber);
  GameObject* animal = engine::Resources::Instantiate(name, {0, height, 0}, 0);
  if (!animal) return;
  animal->tag = "TopAnimal";
  animal->AddComponent<AnimalController>();
  if (auto* renderer = animal->GetComponent<engine::SpriteRenderer>()) renderer->sortingOrder = 1;
  if (auto* body = animal->GetComponent<engine::Rigidbody2D>()) body->SetSharedMaterial(animalMaterial);
  Invoke(&AnimalGenerator::CaptureClipFrame, kPlacedFrameDelay);
  // Cleared only once the replacement stands; until then the choice still counts as an exchange.
  isChangeAnimalTurn = false;
  gameDirector->RenewAnimalNameText2(name);
}

void AnimalGenerator::DropAnimal() {
  GameObject* animal = TopAnimal();
  if (gameDirector->isGameEnded || !canDrop || tmpGameStop || !animal) return;
  AdmobDirector2::HideBanners();
  // Dropping is allowed again after the same interval as the first settle check. The next animal
  // comes only after that check and kPlaceDelay, so it can be dropped as soon as it appears.
  Invoke(&AnimalGenerator::EnabledToDrop, publishCheckInterval);
  // Ends the animal's time as the waiting one and lets its AnimalController start watching for a
  // fall past the platform's top.
  animal->tag = "Animal";
  if (auto* renderer = animal->GetComponent<engine::SpriteRenderer>()) renderer->sortingOrder = 0;
  if (auto* collider = animal->GetComponent<engine::PolygonCollider2D>()) collider->SetEnabled(true);
  // A rotation still running would go on turning the animal while physics moves it.
  Tween::PauseAllOf(animal->transform());
  if (auto* body = animal->GetComponent<engine::Rigidbody2D>()) body->SetGravityScale(1);
  createdAnimals.emplace_back(animal);
  isPublishing = false;
  if (auto* sound = gameObject().GetComponent<engine::AudioSource>()) sound->Play();
  canDrop = false;
  Invoke(&AnimalGenerator::CheckAnimalIsStoppedAndPublishAnimal, publishCheckInterval);
}

// Speeds are compared with exactly zero, so the slightest creep in one animal keeps the turn
// waiting. Animals that are gone or have no body are passed over, and an empty tower counts as
// resting.
bool AnimalGenerator::isAnimalIsStopped() {
  for (const auto& animal : createdAnimals) {
    if (!animal) continue;
    const auto* body = animal->GetComponent<engine::Rigidbody2D>();
    if (!body) continue;
    const engine::Vec2 v = body->velocity();
    if (v.x != 0 || v.y != 0 || body->angularVelocity() != 0) return false;
  }
  return true;
}

// Polls until the tower rests: the first check comes publishCheckInterval (2.5 s) after the drop,
// then one every second. A tower that comes to rest after 3 s is therefore scored at about 3.5 s.
void AnimalGenerator::CheckAnimalIsStoppedAndPublishAnimal() {
  if (gameDirector->isGameEnded) return;
  if (!isAnimalIsStopped()) {
    Invoke(&AnimalGenerator::CheckAnimalIsStoppedAndPublishAnimal, kSettleRetryDelay);
    return;
  }
  // Must be set before the calls below: CheckTowerHeight sends it with the height, PublishCloud
  // uses it to choose the next animal, and ShowNewRecordNotice compares it with the old best.
  score = static_cast<int>(createdAnimals.size());
  if (auto* label = TextOf(CountScoreText)) {
    label->text = TowerMeasure::CountLabelText(score, LanguageIsJapanese());
  }
  CheckTowerHeight();
  CheckCameraPosition();
  PublishCloud();
  ShowNewRecordNotice();
}

// The banner plays once for each kind of record, while the label pulses at every settle above the
// old best. With a best of 10, a score of 11 gives both and 12 only the pulse. An old best of 0
// means there is no record to beat, so a first game shows nothing.
void AnimalGenerator::ShowNewRecordNotice() {
  bool fire = false;
  if (score > recordScorePre && recordScorePre != 0 && !showedRecordScoreNotice) {
    showedRecordScoreNotice = true;
    fire = true;
  }
  if (scoreHeight > recordHeightPre && recordHeightPre != 0 && !showedRecordHeightNotice) {
    showedRecordHeightNotice = true;
    fire = true;
  }
  if (recordScorePre != 0 && score > recordScorePre) PulseLabel(CountScoreText.get());
  if (scoreHeight > recordHeightPre && recordHeightPre != 0) PulseLabel(HeightLabel.get());
  // Beating both records at the same settle still plays the banner once.
  if (fire) {
    if (auto* animation = AnimationOf(newrecordNoticeObject)) animation->Restart();
    Invoke(&AnimalGenerator::BackwardNewRecordNoticeAnimation, kNoticeSeconds);
  }
}

void AnimalGenerator::PulseLabel(GameObject* label) {
  if (!label) return;
  // Two Yoyo loops grow the label to 1.1 and bring it back, half a second in all; an odd number
  // would leave it enlarged.
  Tween::Scale(label->transform(), kPulseScale, kPulseSeconds).SetLoops(2, engine::LoopType::Yoyo);
}

void AnimalGenerator::BackwardNewRecordNoticeAnimation() {
  if (auto* animation = AnimationOf(newrecordNoticeObject)) animation->PlayBackwards();
}

void AnimalGenerator::CheckTowerHeight() {
  if (gameDirector->isGameEnded || !daiObject) return;
  const float platformY = daiObject->transform().position().y;
  const float top = TowerMeasure::MeasuredTopY(platformY, &AnimalGenerator::ProbeHitsTower);
  float half = 0;
  if (auto* renderer = daiObject->GetComponent<engine::SpriteRenderer>()) {
    // Half the platform's height in world units: a sprite 2 high at scale 0.5 gives 0.5. It stays
    // 0 when there is no renderer.
    half = 0.5f * renderer->size.y * daiObject->transform().localScale.y;
  }
  const float m = static_cast<float>(
      TowerMeasure::RoundHeight(TowerMeasure::HeightMetres(top, platformY, half)));
  // Keeps the greatest height of the game, so a tower that sags from 3.2 to 2.9 still shows and
  // reports 3.2.
  if (scoreHeight < m) scoreHeight = m;
  if (auto* label = TextOf(HeightLabel)) label->text = TowerMeasure::HeightLabelText(scoreHeight);
  KbScoreServerManager::Instance()->GetDailyRank(ScoreSenderObject::HeightHundredths(scoreHeight), score, this);
}

void AnimalGenerator::CheckCameraPosition() {
  if (!mainCamera) return;
  if (auto* controller = mainCamera->GetComponent<CameraController>()) controller->CheckCameraPos();
}

void AnimalGenerator::RotateTopAnimal() {
  GameObject* animal = TopAnimal();
  // Checked before the sound, so a tap with no animal waiting is silent.
  if (!animal) return;
  PlayButtonSound();
  Tween::Rotate(animal->transform(), kRotateStep, kRotateSeconds, engine::RotateMode::Additive);
}

void AnimalGenerator::RotateButtonLongTapped() {
  GameObject* animal = TopAnimal();
  if (!animal) return;
  if (GameObject* button = GameObject::Find(SceneObjectNames::RotateButtonLongTap)) {
    if (auto* image = button->GetComponent<engine::Image>()) image->color = kHeldTint;
  }
  // Turns without end, one full turn every 3.5 s, until the button is released or the animal is
  // dropped. Linear easing keeps the speed even where one loop meets the next.
  Tween::Rotate(animal->transform(), -360.0f, kSpinSeconds, engine::RotateMode::Relative)
      .SetEase(engine::Ease::Linear)
      .SetLoops(-1, engine::LoopType::Restart);
}

void AnimalGenerator::RotateButtonLongTappedEnd() {
  // The tint is reset whether or not an animal is waiting, since it may have been dropped while
  // the button was held.
  if (GameObject* button = GameObject::Find(SceneObjectNames::RotateButtonLongTap)) {
    if (auto* image = button->GetComponent<engine::Image>()) image->color = engine::Color::White();
  }
  if (GameObject* animal = TopAnimal()) Tween::PauseAllOf(animal->transform());
}

void AnimalGenerator::ChangeButtonPressed() {
  GameObject* animal = TopAnimal();
  // No animal waits between the cloud and the placement, so a quick second tap in that gap does
  // not use up another exchange.
  if (!animal || gameDirector->isGameEnded) return;
  if (changeAnimalCount >= maxChangeAnimalCount) return;
  ++changeAnimalCount;
  isChangeAnimalTurn = true;
  if (remainChangeCountText) {
    remainChangeCountText->text = std::to_string(maxChangeAnimalCount - changeAnimalCount);
  }
  // The tag goes at once so that nothing finds the animal again before it is gone at frame end.
  animal->tag = "Untagged";
  GameObject::Destroy(animal);
  // PublishCloud refuses to run while this is true, and it has been true since the animal being
  // replaced was chosen.
  isPublishing = false;
  PublishCloud();
  if (changeAnimalCount == maxChangeAnimalCount && ChangeAnimalButton) {
    ChangeAnimalButton->SetActive(false);
  }
  KbCommonAction::Instance()->ButtonPressedHaptic();
  if (auto* animation = AnimationOf(changeNoticeObject)) animation->Restart();
  Invoke(&AnimalGenerator::BackwardAnimation, kNoticeSeconds);
}

void AnimalGenerator::BackwardAnimation() {
  if (auto* animation = AnimationOf(changeNoticeObject)) animation->PlayBackwards();
}

void AnimalGenerator::SaveCurrentTowerStatus() {
  // While a continue is on offer the saved places must survive, as they are what the tower returns
  // to.
  if (gameDirector->isGameEnded || tmpGameStop) return;
  animalPosList.clear();
  animalRotationList.clear();
  for (const auto& animal : createdAnimals) {
    if (!animal) continue;
    animalPosList.push_back(animal->transform().position());
    animalRotationList.push_back(EulerZ(animal->transform().rotation()));
  }
}

float AnimalGenerator::EulerZ(float degrees) {
  // fmod keeps the sign of its input, so -390 becomes -30 and the next line makes it 330.
  float z = std::fmod(degrees, 360.0f);
  if (z < 0) z += 360.0f;
  // A tiny negative angle such as -0.000001 plus 360 rounds to exactly 360 as a float, which lies
  // outside the range, so it becomes 0.
  return z >= 360.0f ? 0.0f : z;
}

// Falls back to the platform's own position when it has no sprite, and to 0 when there is no
// platform.
float AnimalGenerator::PlatformTopY() const {
  if (!daiObject) return 0;
  if (const auto* renderer = daiObject->GetComponent<engine::SpriteRenderer>()) {
    const engine::Rect box = renderer->bounds();
    return box.y + box.height;
  }
  return daiObject->transform().position().y;
}

// Does nothing when no offer can be made, so the game goes on until the animal reaches the fall
// line. ShowGameOverOrContinueView would end it at once.
void AnimalGenerator::OfferContinueIfReady() {
  if (continuedCount == 0 && AdmobRewardDirector::Instance()->IsReady()) ShowGameOverOrContinueView();
}

void AnimalGenerator::ShowGameOverOrContinueView() {
  if (gameDirector->isGameEnded || tmpGameStop) return;
  if (AdmobRewardDirector::Instance()->IsReady() && continuedCount == 0) {
    // Blocks new clouds, placements, drops and saves until the player has chosen.
    tmpGameStop = true;
    if (tmpStopObject) tmpStopObject->SetActive(true);
    // Also stops the falling animal, which would otherwise go on to kFallLineY and end the game
    // while the choice is open.
    FreezeTower();
    return;
  }
  gameDirector->RunGameOverAction();
}

void AnimalGenerator::FreezeTower() {
  for (const auto& animal : createdAnimals) {
    auto* body = animal ? animal->GetComponent<engine::Rigidbody2D>() : nullptr;
    if (!body) continue;
    body->SetGravityScale(0);
    body->SetVelocity({0, 0});
    body->SetAngularVelocity(0);
  }
}

void AnimalGenerator::ContinueAction() {
  if (tmpStopObject) tmpStopObject->SetActive(false);
  // Must be cleared before PublishCloud below, which returns at once while it is set.
  tmpGameStop = false;
  if (!createdAnimals.empty()) {
    if (GameObject* last = createdAnimals.back().get()) {
      last->tag = "Untagged";
      GameObject::Destroy(last);
    }
    // Removes the last dropped animal before the restore, so that the remaining ones line up by
    // index with the places saved before that drop.
    createdAnimals.pop_back();
  }
  BackToPreviousStatus();
  PublishCloud();
  // OfferContinueIfReady and ShowGameOverOrContinueView require 0, so a game can be continued only
  // once.
  ++continuedCount;
}

void AnimalGenerator::BackToPreviousStatus() {
  // Animals without a saved place (none when the offer follows a drop) are left where they are.
  for (size_t i = 0; i < createdAnimals.size() && i < animalPosList.size(); ++i) {
    GameObject* animal = createdAnimals[i].get();
    if (!animal) continue;
    animal->transform().SetPosition(animalPosList[i]);
    animal->transform().SetRotation(animalRotationList[i]);
    if (auto* body = animal->GetComponent<engine::Rigidbody2D>()) {
      body->SetVelocity({0, 0});
      body->SetAngularDrag(0);
      body->SetAngularVelocity(0);
    }
  }
  // Gravity returns in a separate pass, after the saved places are set, and also reaches animals
  // without one, since FreezeTower switched it off for all of them.
  for (const auto& animal : createdAnimals) {
    if (auto* body = animal ? animal->GetComponent<engine::Rigidbody2D>() : nullptr) body->SetGravityScale(1);
  }
}

void AnimalGenerator::SelectGameOverButtonPressed() {
  if (tmpStopObject) tmpStopObject->SetActive(false);
  // tmpGameStop stays set, so no animal is placed or dropped after this choice.
  gameDirector->RunGameOverAction();
}

void AnimalGenerator::ShowRewardButtonPressed() {
  // The reward callback may run after this component is gone, so it holds a Ref that is tested
  // when it runs instead of using this directly.
  engine::Ref<AnimalGenerator> self(this);
  AdmobRewardDirector::Instance()->ShowForReward([self] {
    // Only a continue still on offer can be taken; the game may have ended under the video.
    if (auto* live = self.get(); live && live->tmpGameStop && !live->gameDirector->isGameEnded) live->ContinueAction();
  });
}

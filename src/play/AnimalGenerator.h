#pragma once

#include <memory>
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Math.h"
#include "engine/core/Ref.h"
#include "ranking/KbDailyRankReceiver.h"
#include "share/ShareResultSource.h"

namespace engine {
class GameObject;
class Text;
struct PhysicsMaterial2D;
}  // namespace engine

class GameDirector;

// The tower play of one game: choosing and placing the waiting animal, the finger that moves and
// drops it, waiting for the tower to rest, measuring it, the rotate and exchange controls, and
// the player's daily rank beside the score.
class AnimalGenerator : public engine::Component, public KbDailyRankReceiver, public ShareResultSource {
 public:
  // Reach of the line probe from its start at x = -5: wide enough for the whole play field.
  static constexpr float kProbeStartX = -5.0f;
  static constexpr float kProbeReach = 10.0f;
  static constexpr float kFirstCloudDelay = 1.0f;
  static constexpr float kFirstDropDelay = 1.2f;
  static constexpr float kPlaceDelay = 0.2f;
  static constexpr float kSettleRetryDelay = 1.0f;
  static constexpr float kNoticeSeconds = 2.0f;
  static constexpr float kRotateStep = -30.0f;
  static constexpr float kRotateSeconds = 0.2f;
  static constexpr float kSpinSeconds = 3.5f;
  static constexpr float kPulseScale = 1.1f;
  static constexpr float kPulseSeconds = 0.25f;
  static constexpr float kClipStartDelay = 0.2f;
  static constexpr float kPlacedFrameDelay = 0.7f;

  int animalNumber = 0;
  std::vector<engine::Ref<engine::GameObject>> createdAnimals;
  engine::Ref<engine::GameObject> mainCamera;
  float publishCheckInterval = 2.5f;
  int score = 0;
  engine::Ref<engine::GameObject> HeightLabel;
  engine::Ref<engine::GameObject> CountScoreText;
  float scoreHeight = 0;
  engine::Ref<GameDirector> gameDirector;
  bool isPublishing = false;
  bool canDrop = false;
  engine::Ref<engine::GameObject> ChangeAnimalButton;
  engine::Ref<engine::GameObject> daiObject;
  engine::Ref<engine::GameObject> daiNormal;
  engine::Ref<engine::GameObject> daiSmall;
  std::vector<engine::Vec3> animalPosList;
  std::vector<float> animalRotationList;
  bool tmpGameStop = false;
  engine::Ref<engine::GameObject> tmpStopObject;
  int continuedCount = 0;
  int changeAnimalCount = 0;
  int maxChangeAnimalCount = 1;
  engine::Ref<engine::Text> remainChangeCountText;
  engine::Ref<engine::GameObject> changeAnimalButtonImage;
  int currentAnimalNumber = -1;
  bool isChangeAnimalTurn = false;
  engine::Ref<engine::GameObject> changeNoticeObject;
  engine::Ref<engine::GameObject> newrecordNoticeObject;
  int recordScorePre = 0;
  float recordHeightPre = 0;
  bool showedRecordScoreNotice = false;
  bool showedRecordHeightNotice = false;
  std::shared_ptr<engine::PhysicsMaterial2D> animalMaterial;
  engine::Ref<engine::Text> dailyRankText;
  engine::Ref<engine::Text> dailyCountRankText;
  engine::Ref<engine::Text> dailyRankTitleText;
  engine::Ref<engine::Text> dailyCountRankTitleText;

  void Start() override;
  void Update() override;

  void SetGround();
  void StartGameAction();
  void EnabledToDrop();
  void StartClipRecording();
  void CaptureClipFrame();

  void PublishCloud();
  void PublishTopAnimal();
  float publishPositionyUsingRay();
  void DropAnimal();

  void CheckAnimalIsStoppedAndPublishAnimal();
  bool isAnimalIsStopped();
  void CheckTowerHeight();
  void BackwardNewRecordNoticeAnimation();
  void CheckCameraPosition();

  void RotateTopAnimal();
  void RotateButtonLongTapped();
  void RotateButtonLongTappedEnd();
  void ChangeButtonPressed();
  void BackwardAnimation();

  bool IsPointerOverUIObject();

  // Continue by rewind.
  void SaveCurrentTowerStatus();
  void ShowGameOverOrContinueView();
  void ContinueAction();
  void SelectGameOverButtonPressed();
  void ShowRewardButtonPressed();
  void BackToPreviousStatus();
  // Opens the continue offer when a rewarded video is ready and no continue was taken; a dropped
  // animal that falls below the platform's top surface asks for it.
  void OfferContinueIfReady();
  float PlatformTopY() const;
  // A rotation about z as an angle in [0, 360).
  static float EulerZ(float degrees);

  void InputDailyRank(ScoreDailyRank dailyRank) override;
  int ShareCount() const override { return score; }
  float ShareHeightMetres() const override { return scoreHeight; }

  // The line probe shared by the spawn height and the tower measurement.
  static bool ProbeHitsTower(float y);
  // The waiting animal, or nullptr.
  static engine::GameObject* TopAnimal();
  // Moves the waiting animal to a world x, keeping its height (the finger and the arrow keys).
  static void MoveTopAnimalTo(float worldX);

 private:
  float SpawnHeightFor(int number);
  void ShowNewRecordNotice();
  static void PulseLabel(engine::GameObject* label);
  void FreezeTower();
};

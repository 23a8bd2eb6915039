/*
 * Sets the camera's zoom once at start and then moves it vertically with tweens. Start also looks
 * up the generator and the director, whose state decides whether CheckCameraPos may act.
 * CheckCameraPos reduces the dropped animals to plain numbers and leaves the decision to
 * CameraStepRule, while CameraEndMove brings the view back to height 0.
 */
#include "play/CameraController.h"

#include <string>
#include <vector>

#include "core/SettingsKeys.h"
#include "core/KbCommonAction.h"
#include "engine/draw/Camera.h"
#include "engine/device/Device.h"
#include "engine/core/GameObject.h"
#include "engine/physics/Rigidbody2D.h"
#include "engine/services/SettingsStore.h"
#include "engine/draw/SpriteRenderer.h"
#include "engine/tween/Tween.h"
#include "play/AnimalGenerator.h"
#include "play/CameraStepRule.h"
#include "play/GameDirector.h"
#include "scenes/SceneObjectNames.h"

using engine::GameObject;

void CameraController::Start() {
  if (GameObject* generator = GameObject::Find(SceneObjectNames::AnimalGenerator)) {
    animalGenerator = generator->GetComponent<AnimalGenerator>();
  }
  if (GameObject* director = GameObject::Find(SceneObjectNames::GameDirector)) {
    gameDirector = director->GetComponent<GameDirector>();
  }

  auto* camera = GetComponent<engine::Camera>();
  if (!camera) return;
  const engine::Device& device = engine::Device::Current();
  KbCommonAction* common = KbCommonAction::Instance();
  if (device.platform() == engine::RuntimePlatform::IPhonePlayer) {
    // The iPad test comes first, so a tablet never gets the notched phone size. An iPhone matching
    // neither keeps the size set in the scene.
    if (device.model().find("iPad") != std::string::npos) {
      camera->orthographicSize = kIPadSize;
    } else if (common->iphonex()) {
      camera->orthographicSize = kNotchedIPhoneSize;
    }
  } else if (common->GetScreenTateYokoRation() > kTallScreenRatio) {
    camera->orthographicSize = kTallScreenSize;
  }
  // Runs last so that a stored zoom wins over the device's choice, which serves as the fallback
  // value.
  camera->orthographicSize =
      ReadSetting(SettingsKeys::OrthographicSize, camera->orthographicSize);
}

void CameraController::CheckCameraPos() {
  if (!gameDirector || !animalGenerator) return;
  if (gameDirector->isGameEnded || animalGenerator->tmpGameStop) return;
  if (animalGenerator->createdAnimals.empty()) return;

  std::vector<CameraStepRule::AnimalView> tower;
  tower.reserve(animalGenerator->createdAnimals.size());
  for (const auto& animal : animalGenerator->createdAnimals) {
    // Skipping empty references shifts later indices, which is harmless here because only the sign
    // of FindTrigger's result is used.
    if (!animal) continue;
    CameraStepRule::AnimalView view;
    if (auto* body = animal->GetComponent<engine::Rigidbody2D>()) view.gravityScale = body->gravityScale();
    if (auto* renderer = animal->GetComponent<engine::SpriteRenderer>()) {
      view.boundsHeight = renderer->bounds().height;
    }
    view.localScaleY = animal->transform().localScale.y;
    view.worldY = animal->transform().position().y;
    tower.push_back(view);
  }
  if (CameraStepRule::FindTrigger(tower, transform().position().y) < 0) return;
  // The step is relative: a camera at 2.1 goes to 4.2. CameraEndMove instead targets an absolute
  // height.
  engine::Tween::MoveY(transform(), CameraStepRule::kStep, CameraStepRule::kStepSeconds).SetRelative();
}

void CameraController::CameraEndMove() {
  if (transform().position().y == 0) return;
  engine::Tween::MoveY(transform(), 0, CameraStepRule::kReturnSeconds).SetEase(engine::Ease::Linear);
}

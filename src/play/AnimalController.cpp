#include "play/AnimalController.h"

#include "engine/core/GameObject.h"
#include "engine/device/Haptics.h"
#include "engine/physics/Rigidbody2D.h"
#include "play/GameDirector.h"
#include "scenes/SceneObjectNames.h"

using engine::GameObject;

void AnimalController::Start() { gameDirector = GameObject::Find(SceneObjectNames::GameDirector); }

void AnimalController::OnCollisionEnter2D(const engine::Collision2D& collision) {
  // Deliberately ignores the player's button-haptics switch: this is feedback from the tower.
  if (collision.relativeVelocity.Length() > kBumpSpeed) {
    engine::Haptics::Play(engine::HapticFeedback::Selection);
  }
}

void AnimalController::Update() {
  if (transform().position().y >= kFallLineY) return;
  if (gameDirector) {
    if (auto* director = gameDirector->GetComponent<GameDirector>()) director->RunGameOverAction();
  }
  // Hold the fallen animal where it is so it does not sink forever under the view.
  if (auto* body = gameObject().GetComponent<engine::Rigidbody2D>()) {
    body->SetGravityScale(0);
    body->SetVelocity({0, 0});
    body->SetAngularVelocity(0);
  }
}

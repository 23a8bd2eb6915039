/*
 * Checks the animal's height every frame against two lines: once a dropped animal is wholly below
 * the platform's top it asks the generator for a continue offer, and below kFallLineY it has the
 * director end the game.
 */
#include "play/AnimalController.h"

#include "engine/core/GameObject.h"
#include "engine/device/Haptics.h"
#include "engine/physics/Rigidbody2D.h"
#include "engine/draw/SpriteRenderer.h"
#include "play/AnimalGenerator.h"
#include "play/GameDirector.h"
#include "scenes/SceneObjectNames.h"

using engine::GameObject;

void AnimalController::Start() {
  gameDirector = GameObject::Find(SceneObjectNames::GameDirector);
  if (GameObject* generator = GameObject::Find(SceneObjectNames::AnimalGenerator)) {
    generator_ = generator->GetComponent<AnimalGenerator>();
  }
}

void AnimalController::OnCollisionEnter2D(const engine::Collision2D& collision) {
  // Deliberately ignores the player's button-haptics switch: this is feedback from the tower.
  if (collision.relativeVelocity.Length() > kBumpSpeed) {
    engine::Haptics::Play(engine::HapticFeedback::Selection);
  }
}

void AnimalController::AskForContinueWhenOffThePlatform() {
  // DropAnimal sets this tag, so an animal still waiting under "TopAnimal" is not watched.
  if (askedForContinue || gameObject().tag != "Animal") return;
  AnimalGenerator* generator = generator_.get();
  const auto* renderer = gameObject().GetComponent<engine::SpriteRenderer>();
  if (!generator || !renderer) return;
  const engine::Rect box = renderer->bounds();
  // The upper edge is compared, so an animal that only hangs over the side does not count.
  if (box.y + box.height >= generator->PlatformTopY()) return;
  // Set even if no offer opens: each animal asks once.
  askedForContinue = true;
  generator->OfferContinueIfReady();
}

void AnimalController::Update() {
  AskForContinueWhenOffThePlatform();
  if (transform().position().y >= kFallLineY) return;
  if (gameDirector) {
    if (auto* director = gameDirector->GetComponent<GameDirector>()) director->RunGameOverAction();
  }
  // Hold the fallen animal where it is so it does not sink forever under the view.
  if (auto* body = gameObject().GetComponent<engine::Rigidbody2D>()) {
    // Clearing the speed alone would not last, as gravity would build it up again.
    body->SetGravityScale(0);
    body->SetVelocity({0, 0});
    body->SetAngularVelocity(0);
  }
}

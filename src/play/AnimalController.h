#pragma once

#include "engine/core/Component.h"
#include "engine/core/Ref.h"

namespace engine {
class GameObject;
}

// Rides on every animal: ends the game when the animal drops out of the play field, and gives a
// small pulse when it bumps into something hard enough to feel.
class AnimalGenerator;

class AnimalController : public engine::Component {
 public:
  static constexpr float kFallLineY = -6.0f;
  // Bumps at or below this relative speed are too soft to be worth a pulse.
  static constexpr float kBumpSpeed = 0.4f;

  engine::Ref<engine::GameObject> gameDirector;
  // Set once this animal has fallen below the platform's top and asked for the continue offer.
  bool askedForContinue = false;

  void Start() override;
  void Update() override;
  void OnCollisionEnter2D(const engine::Collision2D& collision) override;

 private:
  void AskForContinueWhenOffThePlatform();

  engine::Ref<AnimalGenerator> generator_;
};

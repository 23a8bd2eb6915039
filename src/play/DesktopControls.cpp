/*
 * Polls the keyboard each frame and passes the input on to the generator's own operations. It
 * finds the generator on its own object and reaches the director through it, doing nothing until
 * both exist. Within a frame a finished rotate hold is handled first, then sliding, rotating,
 * exchanging and dropping, so Space drops the animal from the position it has just been moved to.
 */
#include "play/DesktopControls.h"

#include "engine/core/GameObject.h"
#include "engine/device/Input.h"
#include "engine/time/Time.h"
#include "play/AnimalGenerator.h"
#include "play/GameDirector.h"

using engine::Input;
using engine::Key;

namespace {

bool Shown(const engine::Ref<engine::GameObject>& control) {
  return control && control->activeInHierarchy();
}

}  // namespace

void DesktopControls::Start() { generator_ = GetComponent<AnimalGenerator>(); }

void DesktopControls::Update() {
  AnimalGenerator* generator = generator_.get();
  if (!generator || !generator->gameDirector) return;
  GameDirector& director = *generator->gameDirector;

  // The hold ends on release even after the game ended, so the button never stays tinted.
  const bool rotateDown = Input::GetKeyDown(Key::Up) || Input::GetKeyDown(Key::R);
  const bool rotateHeld = Input::GetKey(Key::Up) || Input::GetKey(Key::R);
  // With both rotate keys down, letting go of one does not end the hold.
  if (holdingRotate_ && !rotateHeld) {
    holdingRotate_ = false;
    generator->RotateButtonLongTappedEnd();
  }
  if (director.isGameEnded) return;

  // Left and Right together cancel to 0. At 60 frames a second one key moves the animal 3.0 / 60 =
  // 0.05 units per frame.
  const float direction = (Input::GetKey(Key::Right) ? 1.0f : 0.0f) - (Input::GetKey(Key::Left) ? 1.0f : 0.0f);
  if (direction != 0) {
    if (engine::GameObject* top = AnimalGenerator::TopAnimal()) {
      AnimalGenerator::MoveTopAnimalTo(top->transform().position().x +
                                       direction * kMoveSpeed * engine::Time::deltaTime());
    }
  }

  if (rotateDown && Shown(director.RotateButton)) {
    if (director.UsesLongTapRotate()) {
      holdingRotate_ = true;
      generator->RotateButtonLongTapped();
    } else {
      generator->RotateTopAnimal();
    }
  }
  if (Input::GetKeyDown(Key::C) && Shown(generator->ChangeAnimalButton)) generator->ChangeButtonPressed();
  if (Input::GetKeyDown(Key::Space)) generator->DropAnimal();
}

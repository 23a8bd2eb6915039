#pragma once

#include <string>
#include <vector>

#include "engine/Component.h"
#include "engine/Ref.h"

namespace engine {
class GameObject;
class Text;
}  // namespace engine

class AnimalGenerator;

// The game's director: the rotate button of the chosen mode, the adjustments to the screen's
// shape, the name of the waiting animal, and the way back to the title. Game over and the end
// menu build on the fields kept here.
class GameDirector : public engine::Component {
 public:
  static constexpr float kLatinCaptionSize = 60;
  static constexpr float kNarrowButtonScale = 0.9f;
  static constexpr float kShortResultScale = 0.85f;
  static constexpr float kShortResultRaise = 100;

  bool isGameEnded = false;
  std::vector<engine::Ref<engine::GameObject>> endButtons;
  engine::Ref<engine::GameObject> mainCamera;
  engine::Ref<AnimalGenerator> animalGenerator;
  engine::Ref<engine::GameObject> backButton;
  engine::Ref<engine::GameObject> backButton2;
  engine::Ref<engine::GameObject> RotateButton2;
  engine::Ref<engine::GameObject> RotateButtonLongTap;
  engine::Ref<engine::Text> rotateButtonText2;
  engine::Ref<engine::Text> rotateButtonTextLongTap;
  engine::Ref<engine::GameObject> ChangeAnimalButton;
  engine::Ref<engine::GameObject> ResultObjects;
  engine::Ref<engine::GameObject> showRewardMenuButton;
  engine::Ref<engine::GameObject> RotateButton;
  engine::Ref<engine::GameObject> NotTouchPanel;
  engine::Ref<engine::GameObject> NotTouchPanel2;
  bool showParticle = false;
  engine::Ref<engine::Text> animalNameText;

  void Start() override;
  void Update() override;

  void BackTitle();
  bool IsJapanese();
  void RenewAnimalNameText2(const std::string& name);

  // True when the press-and-hold rotate button is the one in play.
  bool UsesLongTapRotate() const;
};

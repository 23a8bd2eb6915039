#pragma once

#include "engine/core/Component.h"
#include "engine/core/Ref.h"

namespace engine {
class GameObject;
}

// The large clip preview of the end menu: a popup that plays the game's clip at the screen's
// proportions, with a button that shares it.
class KbClipManager : public engine::Component {
 public:
  static constexpr float kScaleSeconds = 0.1f;
  static constexpr float kPreviewStartDelay = 0.1f;
  static constexpr float kNarrowShareScale = 0.8f;

  engine::Ref<engine::GameObject> clipObjects;
  engine::Ref<engine::GameObject> previewObject;
  engine::Ref<engine::GameObject> shareClipButton;

  void ShowClip();
  void CloseClip();
  void ClipShare();
  void StartPreview();
};

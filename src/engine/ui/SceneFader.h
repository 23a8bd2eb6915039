#pragma once

#include <string>

#include "engine/core/Component.h"
#include "engine/core/Math.h"

namespace engine {

// The fade transition to a named scene: a full-screen curtain of `fadeColor` fades in over the
// first half of `duration`, the scene is loaded under it, and it fades out over the second half.
// The curtain lives on its own topmost canvas in the persistent scene and swallows the pointer
// while it shows, so a transition cannot be started twice by a quick double tap. Only one
// transition runs at a time; a request during one is refused.
//
// As a component it carries the settings a button uses ("PlayButton2" fades to "GameScene").
class SceneFader : public Component {
 public:
  static constexpr const char* kOverlayName = "SceneFaderOverlay";

  std::string sceneName;
  float duration = 1.0f;  // seconds of game time, both halves together
  Color fadeColor = Color::Black();

  // Starts the transition configured here; false when refused.
  bool StartTransition();

  static bool FadeToScene(const std::string& sceneName, float duration, Color color);
  static bool IsFading();
  // Curtain opacity now (0 when no transition runs).
  static float CurtainAlpha();
};

}  // namespace engine

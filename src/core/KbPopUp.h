#pragma once

#include "engine/core/Component.h"
#include "engine/core/GameObject.h"
#include "engine/core/Ref.h"
#include "engine/tween/Tween.h"

// How every dialog of the app opens and closes: the backdrop comes on and replays its configured
// tween animation, and the contents grow linearly from nothing; closing shrinks the contents in a
// tenth of a second and drops the backdrop at once. The contents are scaled about their pivot,
// so give them a centred pivot.
class KbPopUp : public engine::Component {
 public:
  static constexpr float kOpenSeconds = 0.2f;
  static constexpr float kCloseSeconds = 0.1f;

  engine::Ref<engine::GameObject> backgroundPanel;
  engine::Ref<engine::GameObject> contents;

  void PopUp(float scale, float duration);
  void PopUp(float scale);
  // Opens at `shortScale` on a screen whose height / width is below `shortRatio`, else at full
  // size (panels that would not fit a squat screen).
  void PopUpForScreen(float shortRatio, float shortScale);
  void PopUp();
  // Opens with the contents at full size at once.
  void ShowNoPopUp();
  void Close();

 private:
  void ShowBackground();
  void ScaleContentsTo(float scale, float duration);

  // The running scale tween, so a new opening or closing replaces it instead of fighting it.
  engine::Tween scaleTween_;
};

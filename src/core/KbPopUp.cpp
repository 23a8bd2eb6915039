/*
 * Runs a dialog's backdrop and contents as two separate parts, each skipped when its reference is
 * empty. The opening methods all go through ShowBackground, which also plays the button haptic,
 * and timed size changes go through ScaleContentsTo, which keeps a single tween in scaleTween_.
 */
#include "core/KbPopUp.h"

#include "core/KbCommonAction.h"
#include "engine/tween/Ease.h"
#include "engine/tween/TweenAnimation.h"

void KbPopUp::PopUp(float scale, float duration) {
  ShowBackground();
  if (engine::GameObject* c = contents.get()) {
    // Stopped before the reset, or a closing tween still under way could overwrite the zero scale.
    scaleTween_.Kill();
    c->transform().localScale = {0, 0, 0};
    c->SetActive(true);
    ScaleContentsTo(scale, duration);
  }
}

void KbPopUp::PopUp(float scale) { PopUp(scale, kOpenSeconds); }

void KbPopUp::PopUpForScreen(float shortRatio, float shortScale) {
  // The comparison is strict: with `shortRatio` 1.5, a ratio of 1.33 uses `shortScale`, while
  // exactly 1.5 opens at full size.
  if (KbCommonAction::Instance()->GetScreenTateYokoRation() < shortRatio) {
    PopUp(shortScale);
  } else {
    PopUp();
  }
}

void KbPopUp::PopUp() { PopUp(1.0f, kOpenSeconds); }

void KbPopUp::ShowNoPopUp() {
  ShowBackground();
  if (engine::GameObject* c = contents.get()) {
    scaleTween_.Kill();
    c->SetActive(true);
    c->transform().localScale = {1, 1, 1};
  }
}

void KbPopUp::Close() {
  KbCommonAction::Instance()->ButtonPressedHaptic();
  // The contents stay active at scale 0; only the backdrop is switched off, and at once.
  ScaleContentsTo(0.0f, kCloseSeconds);
  if (engine::GameObject* background = backgroundPanel.get()) background->SetActive(false);
}

void KbPopUp::ShowBackground() {
  KbCommonAction::Instance()->ButtonPressedHaptic();
  engine::GameObject* background = backgroundPanel.get();
  if (!background) return;
  background->SetActive(true);
  for (auto* animation : background->GetComponents<engine::TweenAnimation>()) animation->Restart();
}

void KbPopUp::ScaleContentsTo(float scale, float duration) {
  engine::GameObject* c = contents.get();
  if (!c) return;
  scaleTween_.Kill();
  scaleTween_ = engine::Tween::Scale(c->transform(), scale, duration).SetEase(engine::Ease::Linear);
}

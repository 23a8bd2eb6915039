/*
 * Derives the look of a button from its flags and forwards pointer events to its listeners. The
 * enter, exit, down and up handlers update hovered_ or held_ and reapply the look at once; Update
 * reapplies it too, so changes to interactable or the sprites need no notification.
 */
#include "engine/ui/Button.h"

#include "engine/core/GameObject.h"
#include "engine/ui/UiStyle.h"

namespace engine {

Image* Button::image() const {
  if (Image* target = targetGraphic.get()) return target;
  return GetComponent<Image>();
}

// The order is the priority: a disabled button looks disabled even while held, and a press hides
// the hover look.
Button::State Button::state() const {
  if (!interactable) return State::Disabled;
  if (held_) return State::Pressed;
  if (hovered_) return State::Highlighted;
  return State::Normal;
}

void Button::ApplyState() {
  Image* face = image();
  if (!face) return;
  const std::string* sprite = nullptr;
  Color tint = Color::White();
  switch (state()) {
    case State::Normal: break;
    case State::Highlighted:
      sprite = &spriteState.highlightedSprite;
      tint = {UiStyle::kHoverShade, UiStyle::kHoverShade, UiStyle::kHoverShade, 1};
      break;
    case State::Pressed:
      sprite = &spriteState.pressedSprite;
      tint = {UiStyle::kPressedShade, UiStyle::kPressedShade, UiStyle::kPressedShade, 1};
      break;
    case State::Disabled:
      sprite = &spriteState.disabledSprite;
      tint = {1, 1, 1, UiStyle::kDisabledAlpha};
      break;
  }
  const bool hasStateSprite = sprite && !sprite->empty();
  // Writing an empty override clears the sprite of an earlier state.
  face->overrideSprite = hasStateSprite ? *sprite : std::string();
  face->stateTint = hasStateSprite ? Color::White() : tint;
}

void Button::Press() {
  if (!interactable) return;
  onClick.Invoke();
}

void Button::Update() { ApplyState(); }

void Button::OnPointerEnter() {
  hovered_ = true;
  ApplyState();
}

void Button::OnPointerExit() {
  hovered_ = false;
  ApplyState();
}

void Button::OnPointerDown(const PointerEventData&) {
  if (!interactable) return;
  held_ = true;
  ApplyState();
  onPointerDown.Invoke();
}

void Button::OnPointerUp(const PointerEventData&) {
  // Tests held_, not interactable, so a button disabled during a press still lets go and reports
  // the release.
  if (!held_) return;
  held_ = false;
  ApplyState();
  onPointerUp.Invoke();
}

void Button::OnPointerClick(const PointerEventData&) {
  if (!interactable) return;
  onClick.Invoke();
}

}  // namespace engine

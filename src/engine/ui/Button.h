#pragma once

#include "engine/core/Component.h"
#include "engine/core/Ref.h"
#include "engine/ui/Image.h"
#include "engine/ui/PointerHandler.h"
#include "engine/ui/SpriteState.h"
#include "engine/ui/UiEvent.h"

namespace engine {

// A pressable widget. Its face is an Image (normally on the same object); the face's own sprite is
// the normal state and `spriteState` holds the others. A state without a sprite is shown by
// shading the face instead, so plain rounded buttons still react.
class Button : public Component, public PointerHandler {
 public:
  enum class State { Normal, Highlighted, Pressed, Disabled };

  bool interactable = true;
  Ref<Image> targetGraphic;  // unset = the Image on this object
  SpriteState spriteState;

  UiEvent<> onClick;        // down and up on this button
  UiEvent<> onPointerDown;
  UiEvent<> onPointerUp;

  Image* image() const;
  State state() const;

  // Runs onClick as a tap would (keyboard shortcuts, test harness); ignored when not interactable.
  void Press();

  void Update() override;

  void OnPointerEnter() override;
  void OnPointerExit() override;
  void OnPointerDown(const PointerEventData& data) override;
  void OnPointerUp(const PointerEventData& data) override;
  void OnPointerClick(const PointerEventData& data) override;

 private:
  void ApplyState();

  bool hovered_ = false;
  bool held_ = false;
};

}  // namespace engine

#pragma once

#include <string>

#include "engine/ui/Graphic.h"
#include "engine/ui/PointerHandler.h"
#include "engine/ui/UiEvent.h"
#include "engine/ui/UiStyle.h"

namespace engine {

// A horizontal slider that draws its own track, fill and knob (or sprites for them). Pressing
// jumps the knob to the pointer; dragging follows it. The knob's centre travels between the
// rect's left and right edges inset by the knob's radius.
class Slider : public Graphic, public PointerHandler {
 public:
  Slider();

  float minValue = 0;
  float maxValue = 1;
  bool wholeNumbers = false;
  bool interactable = true;
  UiEvent<float> onValueChanged;  // on every change of the value, by code or by the pointer

  Color trackColor = UiStyle::kTrack;
  Color fillColor = UiStyle::kSecondary;
  Color knobColor = UiStyle::kKnob;
  float trackHeight = UiStyle::kSliderTrackHeight;
  std::string trackSprite, fillSprite, knobSprite;  // optional art

  float value() const { return value_; }
  // Clamps to [minValue, maxValue] (rounded when wholeNumbers) and notifies when it changed.
  void SetValue(float v);
  void SetValueWithoutNotify(float v);
  float normalizedValue() const;

  // The value under a screen point, from its position along the track.
  float ValueAtScreenPoint(Vec2 screen) const;

  bool HandlesDrag() const override { return true; }
  void OnPointerDown(const PointerEventData& data) override;
  void OnDrag(const PointerEventData& data) override;

  void AppendDraw(const UiDrawContext& context, std::vector<DrawCommand>& out) const override;

 private:
  float Clamped(float v) const;
  float value_ = 0;
};

}  // namespace engine

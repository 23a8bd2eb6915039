/*
 * Turns pointer positions into a value and the value back into a drawn knob. A press or drag goes
 * through ValueAtScreenPoint into SetValue, which clamps, stores and notifies; AppendDraw reads
 * value_ back through normalizedValue. Both directions inset the rect by half its height, so that
 * inset must change in both or the knob drifts from the pointer.
 */
#include "engine/ui/Slider.h"

#include <algorithm>
#include <cmath>

#include "engine/core/GameObject.h"
#include "engine/ui/RectTransform.h"

namespace engine {

Slider::Slider() { color = Color::White(); }

float Slider::Clamped(float v) const {
  // std::clamp needs ordered bounds; minValue may be the larger one, and the slider then runs
  // backwards.
  const float lo = std::min(minValue, maxValue), hi = std::max(minValue, maxValue);
  v = std::clamp(v, lo, hi);
  if (wholeNumbers) v = std::round(v);
  return v;
}

void Slider::SetValue(float v) {
  const float next = Clamped(v);
  // Compared after clamping and rounding, so a drag within one whole step or past an end notifies
  // nobody.
  if (next == value_) return;
  value_ = next;
  onValueChanged.Invoke(value_);
}

void Slider::SetValueWithoutNotify(float v) { value_ = Clamped(v); }

float Slider::normalizedValue() const {
  if (maxValue == minValue) return 0;
  // The range fields can change without value_ being clamped again, so the ratio is clamped here.
  return std::clamp((value_ - minValue) / (maxValue - minValue), 0.0f, 1.0f);
}

// For a rect with x -100, width 200 and height 40, local x -40 gives (-40 + 100 - 20) / 160 =
// 0.25, which is 2.5 in a range of 0 to 10. Without a frame or an invertible transform the current
// value comes back, so nothing changes.
float Slider::ValueAtScreenPoint(Vec2 screen) const {
  UiFrame frame;
  Affine2D inverse;
  if (!RectTransform::FrameOf(gameObject(), frame) || !frame.toScreen.Invert(inverse)) return value_;
  const Vec2 local = inverse.Apply(screen);
  const Rect& r = frame.localRect;
  const float radius = r.height / 2;
  const float travel = r.width - 2 * radius;
  const float t = travel > 0 ? std::clamp((local.x - r.x - radius) / travel, 0.0f, 1.0f) : 0.0f;
  return minValue + t * (maxValue - minValue);
}

void Slider::OnPointerDown(const PointerEventData& data) {
  if (interactable) SetValue(ValueAtScreenPoint(data.position));
}

void Slider::OnDrag(const PointerEventData& data) {
  if (interactable) SetValue(ValueAtScreenPoint(data.position));
}

void Slider::AppendDraw(const UiDrawContext& context, std::vector<DrawCommand>& out) const {
  const Rect& r = context.frame.localRect;
  const float scale = context.frame.toScreen.scaleY();
  const float alpha = context.alpha * color.a * (interactable ? 1.0f : UiStyle::kDisabledAlpha);
  const float radius = r.height / 2;
  const float track = std::min(trackHeight, r.height);
  const float knobX = r.x + radius + normalizedValue() * std::max(0.0f, r.width - 2 * radius);
  const float midY = r.y + r.height / 2;

  auto piece = [&](Rect area, const std::string& sprite, Color fill, float corner) {
    DrawCommand c = Quad(context, area, sprite.empty() ? DrawCommand::Kind::Rect : DrawCommand::Kind::Picture);
    c.asset = sprite;
    c.color = sprite.empty() ? Faded(fill, alpha) : Faded(Color::White(), alpha);
    c.cornerRadius = corner * scale;
    out.push_back(std::move(c));
  };
  // Track and fill reach half a track height past the travel's ends, so their round caps centre on
  // the knob's extreme positions.
  piece({r.x + radius - track / 2, midY - track / 2, r.width - 2 * radius + track, track}, trackSprite, trackColor,
        track / 2);
  piece({r.x + radius - track / 2, midY - track / 2, knobX - (r.x + radius) + track, track}, fillSprite, fillColor,
        track / 2);
  const float knob = r.height * 0.9f;
  if (knobSprite.empty()) {
    DrawCommand shadow = Quad(context, {knobX - knob / 2, midY - knob / 2 - 3, knob, knob}, DrawCommand::Kind::Rect);
    shadow.color = Faded(UiStyle::kPanelShadow, alpha);
    shadow.cornerRadius = knob / 2 * scale;
    out.push_back(std::move(shadow));
  }
  piece({knobX - knob / 2, midY - knob / 2, knob, knob}, knobSprite, knobColor, knob / 2);
}

}  // namespace engine

#pragma once

#include "engine/core/Math.h"

namespace engine {

// What the event system tells a widget about the pointer. Positions are screen pixels.
struct PointerEventData {
  Vec2 position{};
  Vec2 pressPosition{};
  Vec2 delta{};  // movement since the previous drag event
};

// Mixed into widget components that react to the pointer. The event system sends a press to the
// first handler on the hit object or its ancestors that takes presses, and a drag to the first
// that takes drags, so a button inside a scroll view still lets the list scroll.
class PointerHandler {
 public:
  virtual ~PointerHandler() = default;

  virtual bool HandlesPress() const { return true; }
  virtual bool HandlesDrag() const { return false; }
  virtual bool HandlesScroll() const { return false; }

  virtual void OnPointerEnter() {}
  virtual void OnPointerExit() {}
  virtual void OnPointerDown(const PointerEventData&) {}
  virtual void OnPointerUp(const PointerEventData&) {}
  // Only when the pointer went down and up on this handler without a drag taking it away.
  virtual void OnPointerClick(const PointerEventData&) {}
  virtual void OnBeginDrag(const PointerEventData&) {}
  virtual void OnDrag(const PointerEventData&) {}
  virtual void OnEndDrag(const PointerEventData&) {}
  // Mouse wheel; positive = towards the top of the content.
  virtual void OnScroll(float) {}
};

}  // namespace engine

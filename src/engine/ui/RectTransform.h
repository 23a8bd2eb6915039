#pragma once

#include "engine/core/Component.h"
#include "engine/core/Math.h"
#include "engine/ui/UiFrame.h"

namespace engine {

class Canvas;
class GameObject;

// Anchored layout of a UI object inside its parent's rect (canvas units).
//
// - anchorMin / anchorMax: fractions of the parent rect. Equal anchors pin a point; different
//   anchors stretch the element with the parent (sizeDelta is then added to the stretched size).
// - pivot: the point of the element (fractions of its own size) that is placed, rotated and
//   scaled about.
// - anchoredPosition: where the pivot sits relative to the anchor reference point (the anchors'
//   rect, interpolated by the pivot). It is stored in the object's Transform.localPosition (x, y),
//   so local position tweens move UI elements; the Transform's local rotation and scale apply
//   about the pivot, so scale tweens (popups) grow an element from its pivot.
//
// An object under a canvas without a RectTransform fills its parent's rect and applies its own
// Transform about the parent's pivot: a plain grouping node.
class RectTransform : public Component {
 public:
  Vec2 anchorMin{0.5f, 0.5f};
  Vec2 anchorMax{0.5f, 0.5f};
  Vec2 pivot{0.5f, 0.5f};
  Vec2 sizeDelta{100, 100};
  // The anchors span the screen's safe area instead (as fractions of a parent that covers the
  // screen): see SafeArea.
  bool followsSafeArea = false;

  Vec2 anchoredPosition() const;
  void SetAnchoredPosition(Vec2 position);

  // Pins the element to one anchor point (min = max = anchor).
  void SetAnchor(Vec2 anchor);
  // Stretches over the whole parent rect with the given insets (left, bottom, right, top).
  void Stretch(float left = 0, float bottom = 0, float right = 0, float top = 0);

  // The element's size in canvas units (needs the parent's rect; 0 outside a canvas).
  Vec2 size() const;
  // The rect in local space (origin at the pivot).
  Rect rect() const;

  Canvas* canvas() const;
  UiFrame frame() const;
  Rect ScreenRect() const;  // axis-aligned bounds in pixels
  bool ContainsScreenPoint(Vec2 screen) const;

  // Frame of any object under a canvas; false when the object is not under one.
  static bool FrameOf(const GameObject& object, UiFrame& out);
  static Canvas* CanvasOf(const GameObject& object);
  // Frame of `child` given its parent's frame (the walk over a canvas builds frames this way).
  static UiFrame ChildFrame(const UiFrame& parent, const GameObject& child);
};

}  // namespace engine

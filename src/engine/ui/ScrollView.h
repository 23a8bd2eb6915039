#pragma once

#include "engine/core/Component.h"
#include "engine/core/Ref.h"
#include "engine/ui/PointerHandler.h"

namespace engine {

class RectTransform;

// A vertically scrolling list. The view's own rect is the viewport and clips what it contains;
// `content` is a child anchored to the viewport's top (anchors y = 1, pivot y = 1), and the scroll
// offset is its anchoredPosition.y: 0 shows the top, maxScrollOffset() the bottom. Drags and the
// mouse wheel move it, clamped so the content never leaves a gap at either end.
// Hits come from a Graphic on the same object (usually a transparent or tinted Image).
class ScrollView : public Component, public PointerHandler {
 public:
  Ref<RectTransform> content;
  bool vertical = true;
  float scrollSensitivity = 80;  // canvas units per wheel notch

  float scrollOffset() const;
  void SetScrollOffset(float offset);  // clamped
  float maxScrollOffset() const;
  // 1 = top, 0 = bottom, as lists usually talk about it.
  float verticalNormalizedPosition() const;
  void SetVerticalNormalizedPosition(float position);

  void Update() override;

  bool HandlesPress() const override { return false; }
  bool HandlesDrag() const override { return vertical; }
  bool HandlesScroll() const override { return vertical; }
  void OnDrag(const PointerEventData& data) override;
  void OnScroll(float notches) override;
};

}  // namespace engine

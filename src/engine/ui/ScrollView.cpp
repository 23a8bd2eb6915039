#include "engine/ui/ScrollView.h"

#include <algorithm>

#include "engine/core/GameObject.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/VerticalLayoutGroup.h"

namespace engine {

float ScrollView::scrollOffset() const {
  RectTransform* c = content.get();
  return c ? c->anchoredPosition().y : 0;
}

float ScrollView::maxScrollOffset() const {
  RectTransform* c = content.get();
  auto* view = GetComponent<RectTransform>();
  if (!c || !view) return 0;
  // Lay the content out first so a list that just got rows measures right.
  if (auto* layout = c->GetComponent<VerticalLayoutGroup>()) layout->Rebuild();
  return std::max(0.0f, c->size().y - view->size().y);
}

void ScrollView::SetScrollOffset(float offset) {
  RectTransform* c = content.get();
  if (!c) return;
  const Vec2 at = c->anchoredPosition();
  c->SetAnchoredPosition({at.x, std::clamp(offset, 0.0f, maxScrollOffset())});
}

float ScrollView::verticalNormalizedPosition() const {
  const float range = maxScrollOffset();
  return range > 0 ? 1.0f - scrollOffset() / range : 1.0f;
}

void ScrollView::SetVerticalNormalizedPosition(float position) {
  SetScrollOffset((1.0f - std::clamp(position, 0.0f, 1.0f)) * maxScrollOffset());
}

// Content may shrink (rows removed): keep the offset inside the new range.
void ScrollView::Update() { SetScrollOffset(scrollOffset()); }

void ScrollView::OnDrag(const PointerEventData& data) {
  RectTransform* view = GetComponent<RectTransform>();
  if (!view) return;
  const float pixelsPerUnit = view->frame().toScreen.scaleY();
  if (pixelsPerUnit <= 0) return;
  // Dragging up pulls the content up, which shows what lies further down.
  SetScrollOffset(scrollOffset() + data.delta.y / pixelsPerUnit);
}

void ScrollView::OnScroll(float notches) { SetScrollOffset(scrollOffset() - notches * scrollSensitivity); }

}  // namespace engine

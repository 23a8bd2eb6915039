/*
 * Works out where UI objects lie on screen. FrameOf climbs to the root canvas and then applies
 * ChildFrame level by level on the way back, each step turning anchors, pivot and size into a
 * local rect and a transform to pixels. Nothing is cached: size, rect, ScreenRect and the hit test
 * each repeat the walk, so they reflect the current state of every ancestor.
 */
#include "engine/ui/RectTransform.h"

#include "engine/core/GameObject.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/SafeArea.h"

namespace engine {

Vec2 RectTransform::anchoredPosition() const { return transform().localPosition.xy(); }

void RectTransform::SetAnchoredPosition(Vec2 position) {
  // Layout uses x and y only, so z keeps its value.
  Vec3& local = transform().localPosition;
  local = {position.x, position.y, local.z};
}

void RectTransform::SetAnchor(Vec2 anchor) { anchorMin = anchorMax = anchor; }

// The position is computed from the current pivot, so set the pivot first; changing it later
// shifts the element off these insets.
void RectTransform::Stretch(float left, float bottom, float right, float top) {
  anchorMin = {0, 0};
  anchorMax = {1, 1};
  // Corner anchors already give the parent's full size, so insets count as negative: left 10 and
  // right 30 in a parent 200 wide leave 160.
  sizeDelta = {-(left + right), -(bottom + top)};
  // The pivot sits at left + pivot * (parentWidth - left - right) from the parent's left edge and
  // the anchor reference point at pivot * parentWidth; the anchored position is the difference.
  SetAnchoredPosition({left * (1 - pivot.x) - right * pivot.x, bottom * (1 - pivot.y) - top * pivot.y});
}

Canvas* RectTransform::CanvasOf(const GameObject& object) {
  const GameObject* node = &object;
  while (node) {
    // Only a Canvas on the topmost ancestor counts; one deeper in the tree is passed over.
    if (!node->transform().parent()) return node->GetComponent<Canvas>();
    node = &node->transform().parent()->gameObject();
  }
  return nullptr;
}

bool RectTransform::FrameOf(const GameObject& object, UiFrame& out) {
  const Transform& t = object.transform();
  if (!t.parent()) {
    auto* canvas = object.GetComponent<Canvas>();
    if (!canvas) return false;
    const Vec2 size = canvas->size();
    // The root's own Transform is not read: its rect starts at (0, 0) and one canvas unit spans
    // scaleFactor pixels.
    out.localRect = {0, 0, size.x, size.y};
    out.toScreen = Affine2D::Scale(canvas->scaleFactor());
    return true;
  }
  UiFrame parent;
  if (!FrameOf(t.parent()->gameObject(), parent)) return false;
  out = ChildFrame(parent, object);
  return true;
}

UiFrame RectTransform::ChildFrame(const UiFrame& parent, const GameObject& child) {
  const Transform& t = child.transform();
  const Vec2 local = t.localPosition.xy();
  const Vec2 scale{t.localScale.x, t.localScale.y};
  UiFrame out;
  auto* rt = child.GetComponent<RectTransform>();
  if (!rt) {
    // Handing on the parent's rect lets objects below this node anchor as if they sat directly in
    // the parent.
    out.localRect = parent.localRect;
    out.toScreen = parent.toScreen * Affine2D::TRS(local, t.localRotation, scale);
    return out;
  }
  const Rect& pr = parent.localRect;
  Vec2 anchorMin = rt->anchorMin, anchorMax = rt->anchorMax;
  // Only the local copies of the anchors are replaced; sizeDelta and the position still apply on
  // top.
  if (rt->followsSafeArea) {
    const SafeArea::Insets safe = SafeArea::ScreenFractions();
    anchorMin = {safe.left, safe.bottom};
    anchorMax = {1 - safe.right, 1 - safe.top};
  }
  // For one axis, take a parent from -200 with width 400, anchors 0.25 and 0.75, pivot 0.5 and
  // sizeDelta -20: stretch is 200, size 180 and the reference point -200 + 100 + 100 = 0.
  const Vec2 stretch{(anchorMax.x - anchorMin.x) * pr.width, (anchorMax.y - anchorMin.y) * pr.height};
  const Vec2 size{stretch.x + rt->sizeDelta.x, stretch.y + rt->sizeDelta.y};
  const Vec2 reference{pr.x + anchorMin.x * pr.width + stretch.x * rt->pivot.x,
                       pr.y + anchorMin.y * pr.height + stretch.y * rt->pivot.y};
  // The rect is laid out around the pivot at the origin, which is why the rotation and scale below
  // act about the pivot.
  out.localRect = {-rt->pivot.x * size.x, -rt->pivot.y * size.y, size.x, size.y};
  out.toScreen = parent.toScreen * Affine2D::TRS(reference + local, t.localRotation, scale);
  return out;
}

Vec2 RectTransform::size() const { return frame().size(); }

Rect RectTransform::rect() const { return frame().localRect; }

Canvas* RectTransform::canvas() const { return CanvasOf(gameObject()); }

UiFrame RectTransform::frame() const {
  UiFrame f;
  if (!FrameOf(gameObject(), f)) f = UiFrame{{0, 0, 0, 0}, {}};
  return f;
}

Rect RectTransform::ScreenRect() const { return frame().ScreenBounds(); }

bool RectTransform::ContainsScreenPoint(Vec2 screen) const {
  UiFrame f;
  return FrameOf(gameObject(), f) && f.ContainsScreenPoint(screen);
}

}  // namespace engine

/*
 * Visits the objects below a canvas depth first, passing frame, alpha, clip and hit state down
 * from parent to child. Walk builds the root context and WalkChildren recurses with a fresh
 * context per object, so siblings never affect each other. The canvas object itself is not
 * visited, and nothing is when it has no frame.
 */
#include "engine/ui/UiWalker.h"

#include <algorithm>

#include "engine/core/GameObject.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/ScrollView.h"

namespace engine {
namespace {

void WalkChildren(const GameObject& parent, const UiDrawContext& parentContext, bool raycastable,
                  const UiWalker::Visitor& visitor) {
  // A scroll view clips what it contains to its own rect.
  Rect clip = parentContext.clip;
  if (parent.GetComponent<ScrollView>()) {
    const Rect own = parentContext.frame.ScreenBounds();
    // Nested scroll views narrow the clip to the overlap. The view's screen bounds are used, so a
    // rotated view clips to its enclosing upright box.
    clip = clip.width > 0 ? UiWalker::Intersect(clip, own) : own;
    // Width 0 means no clip, so an empty overlap would let everything show. A tiny positive size
    // keeps the clip in force.
    if (clip.width <= 0) clip = {own.x, own.y, 0.0001f, 0.0001f};
  }
  // Hooks may reparent objects; walk a copy of the list.
  const std::vector<Transform*> children = parent.transform().children();
  for (Transform* child : children) {
    GameObject& object = child->gameObject();
    if (!object.activeSelf() || object.destroyed()) continue;
    UiDrawContext context;
    context.frame = RectTransform::ChildFrame(parentContext.frame, object);
    context.alpha = parentContext.alpha;
    context.clip = clip;
    bool hits = raycastable;
    if (auto* group = object.GetComponent<CanvasGroup>(); group && group->enabled) {
      // Alpha multiplies down the tree: a 0.5 group inside another 0.5 group gives 0.25. Hits work
      // likewise, so once a group turns them off no descendant can turn them back on.
      context.alpha *= std::clamp(group->alpha, 0.0f, 1.0f);
      hits = hits && group->blocksRaycasts;
    }
    // The visit refers to this loop's local context, so a visitor must copy whatever it wants to
    // keep after returning.
    visitor({object, context, hits});
    WalkChildren(object, context, hits, visitor);
  }
}

}  // namespace

Rect UiWalker::Intersect(Rect a, Rect b) {
  const float x0 = std::max(a.x, b.x), y0 = std::max(a.y, b.y);
  const float x1 = std::min(a.x + a.width, b.x + b.width), y1 = std::min(a.y + a.height, b.y + b.height);
  return {x0, y0, std::max(0.0f, x1 - x0), std::max(0.0f, y1 - y0)};
}

void UiWalker::Walk(const Canvas& canvas, const Visitor& visitor) {
  UiDrawContext root;
  if (!RectTransform::FrameOf(canvas.gameObject(), root.frame)) return;
  WalkChildren(canvas.gameObject(), root, true, visitor);
}

}  // namespace engine

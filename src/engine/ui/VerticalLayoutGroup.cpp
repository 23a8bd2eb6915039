/*
 * Places rows by running an offset down from the top edge, then writes the total back as the
 * object's own height.
 */
#include "engine/ui/VerticalLayoutGroup.h"

#include "engine/core/GameObject.h"
#include "engine/ui/RectTransform.h"

namespace engine {

void VerticalLayoutGroup::Rebuild() {
  float y = paddingTop;
  bool first = true;
  for (Transform* child : transform().children()) {
    GameObject& object = child->gameObject();
    auto* rt = object.GetComponent<RectTransform>();
    if (!rt || !object.activeSelf() || object.destroyed()) continue;
    // Spacing goes only between rows that are laid out, so skipped children leave no gap.
    if (!first) y += spacing;
    first = false;
    // Rows hang from the top edge; their height is their own sizeDelta.y.
    const float height = rt->sizeDelta.y;
    if (stretchWidth) {
      rt->anchorMin = {0, 1};
      rt->anchorMax = {1, 1};
      rt->sizeDelta.x = 0;
    } else {
      rt->anchorMin = rt->anchorMax = {0.5f, 1};
    }
    // Offsets are negative because y points up, and the pivot term turns the row's top into its
    // pivot position. With paddingTop 10, spacing 5 and two rows of 40 with centred pivots, the
    // positions are -30 and -75, and y ends at 95.
    rt->SetAnchoredPosition({0, -(y + height * (1 - rt->pivot.y))});
    y += height;
  }
  if (fitHeight) {
    if (auto* own = GetComponent<RectTransform>()) own->sizeDelta.y = y + paddingBottom;
  }
}

}  // namespace engine

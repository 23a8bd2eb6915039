/*
 * Gives a row of labels one common font size by asking each member for its own size and keeping
 * the smallest. Nothing is cached, so a label that is hidden, emptied or gone drops out at the
 * next query.
 */
#include "engine/ui/FontSizeGroup.h"

#include <algorithm>

#include "engine/core/GameObject.h"
#include "engine/ui/TextBase.h"

namespace engine {

std::shared_ptr<FontSizeGroup> FontSizeGroup::Of(std::initializer_list<TextBase*> labels) {
  auto group = std::make_shared<FontSizeGroup>();
  for (TextBase* label : labels) {
    group->Join(label);
    if (label) label->sizeGroup = group;
  }
  return group;
}

void FontSizeGroup::Join(TextBase* label) {
  if (label) members_.emplace_back(label);
}

float FontSizeGroup::SharedSize() const {
  float shared = 0;
  for (const Ref<TextBase>& member : members_) {
    const TextBase* label = member.get();
    if (!label || !label->gameObject().activeInHierarchy() || label->text.empty()) continue;
    const float own = label->OwnFontSize();
    // Zero means no size yet, so the first one is taken as it is: 30, 24, 28 leaves 30, 24, 24.
    shared = shared > 0 ? std::min(shared, own) : own;
  }
  return shared;
}

}  // namespace engine

#pragma once

#include "engine/core/Component.h"

namespace engine {

// Fades a whole UI subtree (alpha multiplies down the hierarchy) and can stop it from taking
// pointer hits, e.g. while a panel fades away.
class CanvasGroup : public Component {
 public:
  float alpha = 1;
  bool blocksRaycasts = true;
};

}  // namespace engine

#pragma once

#include "engine/core/Component.h"
#include "engine/core/Math.h"
#include "engine/core/Ref.h"

namespace engine {
class GameObject;
}

// Sways the title's hanging animal from side to side about x = 0 (an eased yoyo), narrowing the
// swing where it would reach under `keepClearOf`, a UI element at the same height (the reward
// badge on screens where the world is drawn wide), so the animal never slips behind it.
class TitleSway : public engine::Component {
 public:
  float halfWidth = 1;        // world units either side of the middle
  float legSeconds = 1;       // from one side to the other
  engine::Rect shape;         // the animal's outline, world units about its position
  engine::Ref<engine::GameObject> keepClearOf;
  float clearance = 0;        // canvas units kept free before the element's unscaled left edge

  void Start() override;
  void Update() override;

  // The half width of the swing now, after the room beside `keepClearOf`.
  float SwingHalfWidth() const;

 private:
  double startedAt_ = 0;
};

#pragma once

#include "engine/core/Component.h"

namespace engine {

// Stacks the active children of its object from the top down, each at its own height, centred
// horizontally or stretched to the width, and (fitHeight) makes its own height fit them. Lists
// (the leaderboard rows) just add children; the layout runs every frame and on Rebuild().
class VerticalLayoutGroup : public Component {
 public:
  float spacing = 0;
  float paddingTop = 0;
  float paddingBottom = 0;
  bool stretchWidth = true;
  bool fitHeight = true;

  void Rebuild();
  void Update() override { Rebuild(); }
};

}  // namespace engine

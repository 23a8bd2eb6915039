#pragma once

#include <string>

#include "engine/core/Component.h"

namespace engine {

// How the particles of the ParticleSystem on the same object are drawn.
class ParticleSystemRenderer : public Component {
 public:
  std::string sprite;  // asset path relative to assets/; empty = a plain square of the particle colour
  std::string sortingLayerName = "Default";
  int sortingOrder = 0;
};

}  // namespace engine

#pragma once

#include <string>

namespace engine {

// Surface properties shared by the shapes that use it. Box2D mixes two touching shapes as
// sqrt(friction a * friction b) and max(bounciness a, bounciness b).
struct PhysicsMaterial2D {
  std::string name;
  float friction = 0.4f;
  float bounciness = 0.0f;  // restitution, 0 = no bounce
};

}  // namespace engine

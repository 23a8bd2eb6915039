#pragma once

#include <memory>
#include <string>
#include <vector>

#include "engine/core/Math.h"

namespace engine {
class GameObject;
class Scene;
struct PhysicsMaterial2D;
}  // namespace engine

// The little world shown behind the title and under the zoom camera: both platforms (one of them
// shown), a tower of real animal bodies that settles in its first frames, and pictures that only
// move by tweens.
class SampleTowerBuilder {
 public:
  struct Platforms {
    engine::GameObject* normal = nullptr;
    engine::GameObject* small = nullptr;
  };

  static constexpr float kFriction = 0.8f;
  static constexpr float kDropGap = 0.04f;  // between stacked animals, so none starts inside another

  static Platforms BuildPlatforms(engine::Scene& scene, engine::Vec3 position);
  // Stacks the animals (art numbers, bottom first) centred on the platform; each gets its
  // collider and a body, so the tower comes to rest on its own. `offsets` shift them sideways.
  static std::vector<engine::GameObject*> BuildTower(engine::Scene& scene, engine::Vec3 platformPosition,
                                                     const std::vector<int>& animals,
                                                     const std::vector<float>& offsets);
  // A picture of an animal with no body.
  static engine::GameObject* BuildPicture(engine::Scene& scene, const std::string& name, int animal,
                                          engine::Vec3 position, float scale = 1);
  // World bounds of what an animal's picture shows (its art's collider outline, which follows
  // the drawing), placed and scaled as the object is now; the picture's own box has margins.
  static engine::Rect ShapeBounds(const engine::GameObject& animal);
  // A cloud that drifts to `toX` and back, for ever.
  static engine::GameObject* BuildCloud(engine::Scene& scene, const std::string& name, engine::Vec3 position,
                                        float scale, float toX, float seconds);

 private:
  static std::shared_ptr<engine::PhysicsMaterial2D> Material();
};

#pragma once

#include <memory>
#include <string>

#include "engine/core/Math.h"

namespace engine {
struct PhysicsMaterial2D;
class VectorArt;
}  // namespace engine

// The animal templates "animal<N>" built from the SVG art: picture, convex collider parts, a
// body whose mass follows the drawn area. A fresh template hangs still and passes through
// everything (no gravity, collider off) until it is dropped.
class AnimalTemplates {
 public:
  // One density for every animal, so a bigger drawing is a heavier animal.
  static constexpr float kDensity = 1.0f;
  static constexpr float kAngularDrag = 3.0f;
  static constexpr float kLinearDrag = 0.5f;

  static std::string ResourceName(int number);
  static std::string SpritePath(int number);  // relative to assets/

  // Registers a template for every number the spawn pools can draw (idempotent). Throws
  // engine::VectorArtError when a picture is missing or malformed.
  static void RegisterAll();

  // The template's sprite size in world units, as its renderer reports at the template rotation.
  static engine::Vec2 SpriteSize(int number);
  static const engine::VectorArt& Art(int number);

  // The layer of platforms and dropped animals, named "AnimalLayer" on first use.
  static int AnimalLayer();
};

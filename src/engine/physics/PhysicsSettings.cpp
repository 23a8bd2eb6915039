/*
 * Keeps one mutable set of defaults, created on first use.
 */
#include "engine/physics/PhysicsSettings.h"

namespace engine {

PhysicsSettings& PhysicsSettings::Defaults() {
  static PhysicsSettings defaults;
  return defaults;
}

}  // namespace engine

/*
 * Holds one shared settings object, built on first use and handed out by mutable reference.
 */
#include "engine/PhysicsSettings.h"

namespace engine {

PhysicsSettings& PhysicsSettings::Defaults() {
  static PhysicsSettings defaults;
  return defaults;
}

}  // namespace engine

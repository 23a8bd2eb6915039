#pragma once

#include "engine/core/Math.h"

namespace engine {

// Every tuning knob of the physics layer in one place. New scene worlds copy Defaults(); a scene
// may adjust its own world through PhysicsWorld::SetSettings. Box2D's sleep thresholds themselves
// are compile-time constants of the library (about 0.5 s below 1 cm/s and 2 deg/s).
struct PhysicsSettings {
  Vec2 gravity{0.0f, -9.81f};
  // More iterations make tall stacks stiffer; 8/3 is Box2D's recommendation, stacking wants more.
  int velocityIterations = 10;
  int positionIterations = 4;
  bool allowSleep = true;
  // Off: nothing in the game moves fast against the thickness of its shapes, and the sweeps cost
  // more than the rest of a tall tower's step.
  bool continuousPhysics = false;
  // A touching group whose every body stays below these speeds this long is put to sleep (see
  // RestingSleeper); Box2D's own, stricter rule still applies as well. linear 0 turns it off.
  float restSleepLinearSpeed = 0.05f;    // m/s
  float restSleepAngularSpeed = 4.0f;    // deg/s
  float restSleepSeconds = 0.3f;

  // Starting values of new bodies and shapes.
  float defaultLinearDrag = 0.0f;
  float defaultAngularDrag = 0.05f;
  float defaultDensity = 1.0f;
  float defaultFriction = 0.4f;
  float defaultBounciness = 0.0f;

  static PhysicsSettings& Defaults();
};

}  // namespace engine

#pragma once

#include <cstdint>
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Math.h"

namespace engine {

// A small particle effect: bursts (and optionally a steady rate) of short-lived quads that fly
// out of the object, fall under gravity, spin, grow or shrink and fade. Enough for a cloud puff
// and confetti. Particles live in world space once emitted, so moving the object later does not
// drag them along. The simulation runs in Update with the fixed game step and draws its random
// numbers from its own generator seeded with `randomSeed`, so a run repeats exactly.
//
// How the particles look (picture or plain quad, sorting layer) is the job of a
// ParticleSystemRenderer on the same object; without one they are plain quads on "Default".
class ParticleSystem : public Component {
 public:
  struct Particle {
    Vec2 position{};   // world units
    Vec2 velocity{};   // world units per second
    float rotation = 0;       // degrees
    float rotationSpeed = 0;  // degrees per second
    float startSize = 1;      // world units (edge of the square quad)
    Color color = Color::White();
    float age = 0;
    float lifetime = 1;

    float NormalizedAge() const { return lifetime > 0 ? age / lifetime : 1.0f; }
  };

  // Emission.
  int burstCount = 10;        // particles emitted at once when the system starts playing
  float emissionRate = 0;     // further particles per second while emitting (0 = burst only)
  float duration = 1;         // seconds of emission per cycle
  bool loop = false;          // start a new cycle (with its burst) when one ends
  bool playOnAwake = false;
  int maxParticles = 500;

  // Each particle draws its start values uniformly from these ranges.
  float startLifetimeMin = 1, startLifetimeMax = 1;
  float startSpeedMin = 1, startSpeedMax = 1;        // world units per second
  float startSizeMin = 0.2f, startSizeMax = 0.2f;    // world units
  float startRotationMin = 0, startRotationMax = 0;  // degrees
  float rotationSpeedMin = 0, rotationSpeedMax = 0;  // degrees per second
  // Direction of flight: `direction` degrees (0 = +x, 90 = up), spread over `spreadAngle` degrees.
  float direction = 90;
  float spreadAngle = 360;
  // Particles start on a disc of this radius around the object.
  float shapeRadius = 0;
  // Multiples of the standard gravity (9.81 units/s² downwards).
  float gravityModifier = 0;
  // Velocity lost per second, as a fraction (0.5 = half the speed gone after one second).
  float drag = 0;
  // Colours to pick from; empty = white.
  std::vector<Color> colors;
  bool fadeOut = true;       // alpha falls to zero over the lifetime
  float endSizeScale = 1;    // size multiplier reached at the end of the lifetime
  uint32_t randomSeed = 1;

  void Play();
  // Stops emitting; particles in flight live out their lifetime.
  void Stop();
  // Removes every particle in flight.
  void Clear();
  void Emit(int count);
  // True from Play until Stop, or until a non-looping system has finished emitting and its last
  // particle has expired.
  bool isPlaying() const { return playing_; }
  bool isEmitting() const { return emitting_; }
  int particleCount() const { return static_cast<int>(particles_.size()); }
  const std::vector<Particle>& particles() const { return particles_; }

  // Current look of a particle (size and colour after ageing).
  float SizeOf(const Particle& p) const;
  Color ColorOf(const Particle& p) const;

  // Advances by `seconds`; Update calls it with the frame's delta time.
  void Simulate(float seconds);

  void Awake() override;
  void Update() override;

 private:
  void EnsureSeeded();
  float Range(float lo, float hi);
  uint32_t NextRandom();

  std::vector<Particle> particles_;
  bool playing_ = false;
  bool emitting_ = false;
  float cycleTime_ = 0;
  float rateAccumulator_ = 0;
  uint64_t rngState_ = 0;
  bool rngSeeded_ = false;
};

}  // namespace engine

/*
 * Moves particles from birth to expiry in world space. Update hands the frame time to Simulate,
 * which ages and moves the live particles, erases the expired ones and only then emits new ones
 * through Emit. Play opens a cycle with a burst, and cycleTime_ and rateAccumulator_ carry its
 * progress from step to step. The random draws share rngState_, so adding, dropping or reordering
 * one in Emit changes the particles that follow.
 */
#include "engine/draw/ParticleSystem.h"

#include <algorithm>
#include <cmath>

#include "engine/core/GameObject.h"
#include "engine/time/Time.h"

namespace engine {
namespace {
constexpr float kGravity = 9.81f;
}

void ParticleSystem::Awake() {
  if (playOnAwake) Play();
}

void ParticleSystem::Update() { Simulate(Time::deltaTime()); }

void ParticleSystem::Play() {
  playing_ = true;
  emitting_ = true;
  cycleTime_ = 0;
  rateAccumulator_ = 0;
  // Particles left from an earlier run stay and count towards maxParticles, so a replay may add
  // fewer than burstCount.
  Emit(burstCount);
}

void ParticleSystem::EnsureSeeded() {
  // Seeded on first use so that a seed set after AddComponent still counts.
  if (rngSeeded_) return;
  // The low bit is set so that seed 0 still gives a nonzero state, while different seeds keep
  // different states.
  rngState_ = (static_cast<uint64_t>(randomSeed) << 1) | 1u;
  rngSeeded_ = true;
}

void ParticleSystem::Stop() {
  playing_ = false;
  emitting_ = false;
}

void ParticleSystem::Clear() { particles_.clear(); }

uint32_t ParticleSystem::NextRandom() {
  // PCG-XSH-RR: small, fast, and the same sequence on every platform.
  const uint64_t old = rngState_;
  rngState_ = old * 6364136223846793005ULL + 1442695040888963407ULL;
  const auto xorshifted = static_cast<uint32_t>(((old >> 18u) ^ old) >> 27u);
  const auto rot = static_cast<uint32_t>(old >> 59u);
  // The mask turns a left shift by 32, undefined when rot is 0, into a shift by 0.
  return (xorshifted >> rot) | (xorshifted << ((32u - rot) & 31u));
}

float ParticleSystem::Range(float lo, float hi) {
  // A float holds 24 bits exactly, so t reaches 0 but stays below 1.
  const float t = static_cast<float>(NextRandom() >> 8) / static_cast<float>(1u << 24);
  return lo + (hi - lo) * t;
}

void ParticleSystem::Emit(int count) {
  EnsureSeeded();
  const Vec2 origin = transform().position().xy();
  for (int i = 0; i < count && static_cast<int>(particles_.size()) < maxParticles; ++i) {
    Particle p;
    // The square root spreads particles evenly over the disc's area: a draw of 0.25 lands at half
    // the radius, which encloses a quarter of the disc.
    const float radius = shapeRadius > 0 ? shapeRadius * std::sqrt(Range(0, 1)) : 0;
    const float spot = Range(0, 360);
    p.position = origin + Rotate({radius, 0}, spot);
    const float angle = direction + Range(-0.5f, 0.5f) * spreadAngle;
    p.velocity = Rotate({Range(startSpeedMin, startSpeedMax), 0}, angle);
    p.rotation = Range(startRotationMin, startRotationMax);
    p.rotationSpeed = Range(rotationSpeedMin, rotationSpeedMax);
    p.startSize = Range(startSizeMin, startSizeMax);
    p.lifetime = std::max(1e-3f, Range(startLifetimeMin, startLifetimeMax));
    if (!colors.empty()) {
      p.color = colors[NextRandom() % colors.size()];
    }
    particles_.push_back(p);
  }
}

void ParticleSystem::Simulate(float seconds) {
  if (seconds <= 0) return;
  // Age and move what is in flight first, so particles born this step start at their origin.
  const float damping = drag > 0 ? std::max(0.0f, 1.0f - drag * seconds) : 1.0f;
  for (Particle& p : particles_) {
    p.age += seconds;
    p.velocity.y -= gravityModifier * kGravity * seconds;
    p.velocity = p.velocity * damping;
    p.position = p.position + p.velocity * seconds;
    p.rotation += p.rotationSpeed * seconds;
  }
  std::erase_if(particles_, [](const Particle& p) { return p.age >= p.lifetime; });

  if (emitting_) {
    cycleTime_ += seconds;
    if (emissionRate > 0) {
      // Only the part of the step inside the cycle emits: with duration 1, a step from 0.95 to
      // 1.05 counts 0.05 seconds.
      rateAccumulator_ += emissionRate * std::min(seconds, std::max(0.0f, duration - (cycleTime_ - seconds)));
      const int due = static_cast<int>(rateAccumulator_);
      // The fraction waits for later steps: 2.5 due emits 2 and keeps 0.5.
      rateAccumulator_ -= static_cast<float>(due);
      Emit(due);
    }
    if (cycleTime_ >= duration) {
      if (loop) {
        // Subtracting instead of zeroing carries the overshoot into the next cycle.
        cycleTime_ -= duration;
        Emit(burstCount);
      } else {
        emitting_ = false;
      }
    }
  }
  if (playing_ && !emitting_ && particles_.empty()) playing_ = false;
}

float ParticleSystem::SizeOf(const Particle& p) const {
  return p.startSize * Lerp(1.0f, endSizeScale, std::clamp(p.NormalizedAge(), 0.0f, 1.0f));
}

Color ParticleSystem::ColorOf(const Particle& p) const {
  Color c = p.color;
  if (fadeOut) c.a *= 1.0f - std::clamp(p.NormalizedAge(), 0.0f, 1.0f);
  return c;
}

}  // namespace engine

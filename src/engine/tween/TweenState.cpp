/*
 * Turns time steps into channel values for one tween: Advance moves elapsed_ along a timeline that
 * spans all loops, ApplyAt maps that position to a loop and an eased progress, and ValueAt
 * computes the numbers that go to the write callback. Begin samples the start values lazily, once
 * the delay is over or when Rewind or Complete needs them, so a tween starts from wherever its
 * target is by then. Once killed_ is set, no method here clears it.
 */
#include "engine/tween/TweenState.h"

#include <algorithm>
#include <cmath>

#include "engine/core/Component.h"
#include "engine/core/GameObject.h"

namespace engine {
namespace {

// Frame steps are 1/60 s floats summed in doubles; this keeps a 0.25 s tween at 15 frames.
constexpr double kTimeEpsilon = 1e-6;

// fmod leaves a value between -360 and 360 with the sign of the input, so one correction is
// enough: 340 becomes -20.
float ShortestTurn(float degrees) {
  float d = std::fmod(degrees, 360.0f);
  if (d > 180.0f) d -= 360.0f;
  if (d < -180.0f) d += 360.0f;
  return d;
}

}  // namespace

void TweenState::BindLifetime(const GameObject* object) {
  if (!object) return;
  lifetime_ = object->shared_from_this();
  lifetimeObject_ = object;
  bound_ = true;
}

void TweenState::BindLifetime(const Component* component) {
  if (!component) return;
  lifetime_ = component->shared_from_this();
  lifetimeComponent_ = component;
  bound_ = true;
}

// The weak pointer is tested first because the raw pointers may only be followed while the object
// still exists. A tween that was never bound counts as alive.
bool TweenState::TargetAlive() const {
  if (!bound_) return true;
  if (lifetime_.expired()) return false;
  if (lifetimeObject_ && lifetimeObject_->destroyed()) return false;
  if (lifetimeComponent_ && !lifetimeComponent_->alive()) return false;
  return true;
}

double TweenState::TotalDuration() const {
  if (duration <= 0) return 0;
  return Endless() ? INFINITY : static_cast<double>(duration) * loops;
}

void TweenState::Advance(double dt) {
  if (killed_) return;
  if (!TargetAlive()) {
    killed_ = true;
    return;
  }
  if (paused_ || completed_) return;
  if (delayLeft_ < 0) delayLeft_ = delay;
  if (direction_ > 0 && delayLeft_ > 0) {
    delayLeft_ -= dt;
    if (delayLeft_ > kTimeEpsilon) return;
    // Time beyond the delay goes into the tween: with 0.01 s left and a step of 0.016 s, it starts
    // 0.006 s in.
    dt = std::max(0.0, -delayLeft_);
    delayLeft_ = 0;
  }
  if (!started_) Begin();
  const double total = TotalDuration();
  elapsed_ += direction_ * dt;
  // An endless tween has an infinite total and never gets here, unless its duration is zero; then
  // it finishes on its first step.
  if (direction_ > 0 && elapsed_ >= total - kTimeEpsilon) {
    elapsed_ = total;
    if (!Endless() || duration <= 0) {
      ApplyAt(total);
      Finish();
      return;
    }
  }
  // Playing back to the start pauses the tween without finishing it, so onComplete does not run.
  if (direction_ < 0 && elapsed_ <= kTimeEpsilon) {
    elapsed_ = 0;
    ApplyAt(0);
    paused_ = true;
    return;
  }
  ApplyAt(elapsed_);
}

void TweenState::Begin() {
  start_ = from ? *from : read();
  end_ = goal;
  switch (mode) {
    case Mode::To:
      // From 350 to 10 degrees the turn is +20, so the end becomes 370 and interpolation passes
      // through 360.
      if (shortestAngle) end_[0] = start_[0] + ShortestTurn(goal[0] - start_[0]);
      break;
    case Mode::By:
      for (int c = 0; c < channels; ++c) end_[c] = start_[c] + goal[c];
      break;
    case Mode::Additive:
      start_ = {};
      appliedOffset_ = {};
      break;
  }
  started_ = true;
}

void TweenState::ApplyAt(double position) {
  int loopIndex = 0;
  double local = 1;
  if (duration > 0 && std::isfinite(position)) {
    loopIndex = static_cast<int>(std::floor(position / duration));
    local = position / duration - loopIndex;
    // With duration 0.5 and 3 loops, position 0.75 is halfway through loop 1. Position 1.5 would
    // be the start of loop 3, so it is pinned to the end of loop 2.
    if (!Endless() && loopIndex >= loops) {
      loopIndex = loops - 1;
      local = 1;
    }
  } else if (!Endless()) {
    loopIndex = loops - 1;
  }
  const bool backwards = loopType == LoopType::Yoyo && loopIndex % 2 == 1;
  const float progress = static_cast<float>(backwards ? 1 - local : local);
  const Values v = ValueAt(Evaluate(ease, progress), loopType == LoopType::Incremental ? loopIndex : 0);
  if (mode != Mode::Additive) {
    write(v);
    return;
  }
  Values current = read();
  // Only the change since the last write is added, which preserves what other tweens wrote to the
  // same value in between.
  for (int c = 0; c < channels; ++c) current[c] += v[c] - appliedOffset_[c];
  appliedOffset_ = v;
  write(current);
}

TweenState::Values TweenState::ValueAt(float eased, int loopIndex) const {
  Values v{};
  if (shape == Shape::Shake && !shakeOffsets.empty()) {
    const size_t segments = shakeOffsets.size() - 1;
    const float k = std::clamp(eased, 0.0f, 1.0f) * static_cast<float>(segments);
    // Five keyframes make four segments; eased 0.6 gives k = 2.4, 40% of the way from keyframe 2
    // to 3. The cap keeps i + 1 in range at eased 1.
    const size_t i = std::min(static_cast<size_t>(k), segments - 1);
    const float f = k - static_cast<float>(i);
    for (int c = 0; c < channels; ++c) {
      v[c] = start_[c] + shakeOffsets[i][c] + (shakeOffsets[i + 1][c] - shakeOffsets[i][c]) * f;
    }
    return v;
  }
  const float amount = eased + static_cast<float>(loopIndex);
  for (int c = 0; c < channels; ++c) v[c] = start_[c] + (end_[c] - start_[c]) * amount;
  if (shape == Shape::Jump) {
    // Each hop is a parabola that peaks at jumpPower: with two hops, eased 0.25 is the top of the
    // first.
    const float hops = eased * static_cast<float>(std::max(1, jumpCount));
    const float within = eased >= 1.0f ? 0.0f : hops - std::floor(hops);
    v[jumpChannel] += jumpPower * 4.0f * within * (1.0f - within);
  }
  return v;
}

void TweenState::Finish() {
  completed_ = true;
  // The flags are set before the callback, so it sees a finished tween and can restart one that
  // has autoKill off.
  if (autoKill) killed_ = true;
  if (onComplete) {
    auto callback = onComplete;  // the callback may replace or kill this tween
    callback();
  }
}

void TweenState::Play() {
  if (killed_) return;
  paused_ = false;
  direction_ = 1;
}

void TweenState::PlayBackwards() {
  if (killed_ || !started_) return;
  paused_ = false;
  completed_ = false;
  direction_ = -1;
}

void TweenState::Rewind() {
  if (killed_) return;
  if (!TargetAlive()) {
    killed_ = true;
    return;
  }
  if (!started_) Begin();
  elapsed_ = 0;
  delayLeft_ = delay;
  direction_ = 1;
  completed_ = false;
  paused_ = true;
  ApplyAt(0);
}

void TweenState::Restart() {
  Rewind();
  if (!killed_) paused_ = false;
}

void TweenState::Complete() {
  if (killed_ || completed_ || Endless()) return;
  if (!TargetAlive()) {
    killed_ = true;
    return;
  }
  if (!started_) Begin();
  elapsed_ = TotalDuration();
  ApplyAt(elapsed_);
  Finish();
}

void TweenState::Release() {
  read = nullptr;
  write = nullptr;
  onComplete = nullptr;
}

void TweenState::Kill(bool complete) {
  if (complete) Complete();
  killed_ = true;
}

}  // namespace engine

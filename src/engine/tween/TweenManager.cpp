/*
 * Owns the running tweens and advances them once per Update, each by game or real time. Killing
 * only marks a tween; the end of Update releases and erases the marked ones, so the list never
 * shrinks while it is being walked. Group calls select tweens by comparing target keys.
 */
#include "engine/tween/TweenManager.h"

#include <algorithm>

#include "engine/core/Engine.h"
#include "engine/tween/TweenState.h"

namespace engine {

TweenManager::TweenManager() = default;
TweenManager::~TweenManager() {
  for (const auto& t : tweens_) t->Release();
}

void TweenManager::Update(float dt) {
  double realDt = dt;
  if (Engine::HasCurrent()) {
    const double now = Engine::Current().realTime();
    // A negative lastRealTime_ means there is no earlier reading, so that update uses dt for both
    // clocks.
    if (lastRealTime_ >= 0) realDt = now - lastRealTime_;
    lastRealTime_ = now;
  }
  // Index walk: callbacks may add tweens, which wait for the next update.
  const size_t count = tweens_.size();
  for (size_t i = 0; i < count; ++i) {
    // This copy keeps the tween valid if a callback adds others and the vector reallocates.
    std::shared_ptr<TweenState> tween = tweens_[i];
    tween->Advance(tween->realTime ? realDt : dt);
  }
  bool anyKilled = false;
  for (const auto& t : tweens_) {
    if (!t->killed()) continue;
    t->Release();
    anyKilled = true;
  }
  if (anyKilled) {
    tweens_.erase(std::remove_if(tweens_.begin(), tweens_.end(), [](const auto& t) { return t->killed(); }),
                  tweens_.end());
  }
}

Tween TweenManager::Add(std::shared_ptr<TweenState> state) {
  // Replaces any ease already in the state, so a caller's own choice must be set after Add.
  state->ease = defaultEase_;
  Tween handle(state);
  tweens_.push_back(std::move(state));
  return handle;
}

template <class Fn>
int TweenManager::ForEachOf(TweenTarget target, Fn&& fn) {
  // A null key matches nothing, which keeps tweens without a target from being treated as one
  // group.
  if (!target.key) return 0;
  int count = 0;
  // A copy: completing a tween runs its callback, which may add tweens.
  const auto tweens = tweens_;
  for (const auto& t : tweens) {
    // Checked at each visit, so a tween killed by an earlier one's callback is neither touched nor
    // counted.
    if (t->targetKey != target.key || t->killed()) continue;
    fn(*t);
    ++count;
  }
  return count;
}

int TweenManager::PauseAllOf(TweenTarget target) {
  return ForEachOf(target, [](TweenState& t) { t.Pause(); });
}

int TweenManager::PlayAllOf(TweenTarget target) {
  return ForEachOf(target, [](TweenState& t) { t.Play(); });
}

int TweenManager::KillAllOf(TweenTarget target, bool complete) {
  return ForEachOf(target, [complete](TweenState& t) { t.Kill(complete); });
}

void TweenManager::KillAll() {
  for (const auto& t : tweens_) t->Kill(false);
}

size_t TweenManager::ActiveCount() const {
  // Paused tweens and finished ones that were kept also count.
  return static_cast<size_t>(
      std::count_if(tweens_.begin(), tweens_.end(), [](const auto& t) { return !t->killed() && t->TargetAlive(); }));
}

}  // namespace engine

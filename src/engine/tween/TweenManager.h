#pragma once

#include <cstdint>
#include <memory>
#include <random>
#include <vector>

#include "engine/tween/Ease.h"
#include "engine/tween/Tween.h"
#include "engine/tween/TweenTarget.h"

namespace engine {

class TweenState;

// Runs every live tween once per frame, on game time (or real time for tweens that ask for it).
// Tweens added while tweens run start on the next update.
class TweenManager {
 public:
  TweenManager();
  ~TweenManager();
  TweenManager(const TweenManager&) = delete;
  TweenManager& operator=(const TweenManager&) = delete;

  void Update(float dt);

  // Takes a wired tween: applies the default ease, and returns its handle.
  Tween Add(std::shared_ptr<TweenState> state);

  int PauseAllOf(TweenTarget target);
  int PlayAllOf(TweenTarget target);
  int KillAllOf(TweenTarget target, bool complete = false);
  void KillAll();
  size_t ActiveCount() const;

  Ease defaultEase() const { return defaultEase_; }
  void SetDefaultEase(Ease ease) { defaultEase_ = ease; }

  // Shakes draw from their own fixed-seed stream, so they never disturb the game's random draws
  // and headless runs repeat.
  std::minstd_rand& random() { return random_; }

 private:
  template <class Fn>
  int ForEachOf(TweenTarget target, Fn&& fn);

  std::vector<std::shared_ptr<TweenState>> tweens_;
  Ease defaultEase_ = Ease::OutQuad;
  std::minstd_rand random_{20240601u};
  double lastRealTime_ = -1;
};

}  // namespace engine

#pragma once

// engine/core: game objects, components, transforms, scenes and their loading, resources, the
// Engine that runs one frame after another, and the Runtime that holds the app-wide state. Every
// other engine folder builds on it. It may use engine/device, physics, services, time and tween,
// because the frame loop steps input, physics, routines and tweens; nothing outside the engine.

#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>

#include "engine/time/Scheduler.h"
#include "engine/core/SceneManager.h"

namespace engine {

class Runtime;
class TweenManager;

// Scenes, clocks, scheduled work and the per-frame order of things. One engine is current at a time
// (the one the current Runtime holds); the static façades (Time, GameObject::Find,
// SceneManager::LoadScene ...) use it.
class Engine {
 public:
  struct Options {
    // Headless runs use a virtual real-time clock that advances with the frames.
    bool virtualClock = true;
  };

  explicit Engine(Options options);
  Engine();
  ~Engine();
  Engine(const Engine&) = delete;
  Engine& operator=(const Engine&) = delete;

  static Engine& Current();
  static bool HasCurrent();

  SceneManager& scenes() { return scenes_; }
  Scheduler& scheduler() { return scheduler_; }
  TweenManager& tweens() { return *tweens_; }

  // One fixed-step frame: input, queued main-thread work, physics and collision events, Start and
  // Update hooks, scheduled calls and routines, tweens, deferred destruction, scene loads.
  void Step();
  // Steps whole frames until at least `seconds` of game time have passed.
  void RunFor(double seconds);
  // Steps until the predicate holds or `maxSeconds` of game time pass; returns whether it held.
  bool RunUntil(const std::function<bool()>& predicate, double maxSeconds);

  void SetPaused(bool paused);
  // Virtual clock only: real time moves on by `seconds` without any frame, as while the app is
  // away or the device sleeps. Game time stands still.
  void PassRealTime(double seconds);
  // Extra hook run after every frame (the app uses it to draw, record, or stop).
  void SetAfterFrame(std::function<void()> hook) { afterFrame_ = std::move(hook); }

  double gameTime() const { return gameTime_; }
  double realTime() const;
  uint64_t frameCount() const { return frame_; }
  float deltaTime() const { return deltaTime_; }

 private:
  Options options_;
  SceneManager scenes_;
  Scheduler scheduler_;
  std::unique_ptr<TweenManager> tweens_;
  std::function<void()> afterFrame_;
  double gameTime_ = 0;
  double virtualRealTime_ = 0;
  float deltaTime_ = 0;
  uint64_t frame_ = 0;
  std::chrono::steady_clock::time_point startedAt_;
  // The runtime this engine is current in, and the engine it displaced there.
  Runtime* runtime_ = nullptr;
  Engine* previous_ = nullptr;
};

}  // namespace engine

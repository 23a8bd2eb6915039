/*
 * Drives the game frame by frame. Construction makes the engine current in its Runtime and
 * destruction puts the displaced one back, so nested engines must be destroyed in reverse order of
 * creation. Step advances the clocks by one fixed step and then runs the stages in a set order;
 * RunFor and RunUntil repeat it, measuring game time.
 */
#include "engine/core/Engine.h"

#include <stdexcept>

#include "engine/core/Runtime.h"
#include "engine/device/Input.h"
#include "engine/time/MainThreadQueue.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/services/SettingsStore.h"
#include "engine/time/Time.h"
#include "engine/tween/TweenManager.h"

namespace engine {
Engine::Engine() : Engine(Options{}) {}

Engine::Engine(Options options)
    : options_(options), tweens_(std::make_unique<TweenManager>()), startedAt_(std::chrono::steady_clock::now()),
      runtime_(&Runtime::Current()), previous_(runtime_->engine()) {
  runtime_->SetEngine(this);
}

Engine::~Engine() {
  // Scenes go while this engine is still current, so OnDestroy hooks can use the façades.
  scenes_.Shutdown();
  // Tweens outlive the scenes, so OnDestroy hooks can still reach the tween manager.
  tweens_.reset();
  runtime_->SetEngine(previous_);
}

Engine& Engine::Current() {
  Engine* current = Runtime::Current().engine();
  if (!current) throw std::logic_error("no engine is running");
  return *current;
}

bool Engine::HasCurrent() { return Runtime::Current().engine() != nullptr; }

double Engine::realTime() const {
  // The virtual clock moves only through Step and PassRealTime, so it does not depend on how fast
  // the machine runs.
  if (options_.virtualClock) return virtualRealTime_;
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - startedAt_).count();
}

void Engine::Step() {
  deltaTime_ = Time::kFixedStep;
  gameTime_ += deltaTime_;
  virtualRealTime_ += deltaTime_;
  ++frame_;

  Input::BeginFrame();
  MainThreadQueue::Instance().Drain();
  SettingsStore::Instance().PollBackgroundSaves();

  Scene& active = scenes_.active();
  Scene& persistent = scenes_.persistent();
  active.physics().Step(deltaTime_);
  active.physics().DeliverEvents();

  persistent.StartPending();
  active.StartPending();
  persistent.UpdateAll();
  active.UpdateAll();

  scheduler_.Run(gameTime_, realTime(), frame_);
  tweens_->Update(deltaTime_);

  persistent.FlushDestroyed();
  scenes_.active().FlushDestroyed();
  // A requested load waits until hooks, routines and tweens have run, so the scene is not replaced
  // underneath them.
  scenes_.ApplyPendingLoad();

  if (afterFrame_) afterFrame_();
}

void Engine::RunFor(double seconds) {
  // The small allowance absorbs rounding in the summed steps: when 1 s is asked for, a clock at
  // 0.9999999999 is enough and no extra frame runs.
  const double until = gameTime_ + seconds - 1e-9;
  while (gameTime_ < until) Step();
}

bool Engine::RunUntil(const std::function<bool()>& predicate, double maxSeconds) {
  const double until = gameTime_ + maxSeconds;
  // Tested before the first step, so a predicate that already holds costs no frame and is checked
  // even when maxSeconds is 0.
  while (!predicate()) {
    if (gameTime_ >= until) return false;
    Step();
  }
  return true;
}

void Engine::PassRealTime(double seconds) {
  // Negative amounts are ignored, which keeps the virtual clock from running backwards.
  if (options_.virtualClock && seconds > 0) virtualRealTime_ += seconds;
}

void Engine::SetPaused(bool paused) {
  scenes_.persistent().BroadcastPause(paused);
  scenes_.active().BroadcastPause(paused);
}

}  // namespace engine

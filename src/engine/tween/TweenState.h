#pragma once

#include <array>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

#include "engine/tween/Ease.h"

namespace engine {

class Component;
class GameObject;

enum class LoopType {
  Restart,      // every loop runs from the start again
  Yoyo,         // every other loop runs back
  Incremental,  // every loop continues from where the last one ended
};

// The running state of one tween, shared by its Tween handles and the TweenManager. A tween
// animates up to four numbers read and written through callbacks; the factories in Tween wire
// those to transforms, colours and plain values.
class TweenState {
 public:
  static constexpr int kMaxChannels = 4;
  using Values = std::array<float, kMaxChannels>;

  enum class Mode {
    To,        // towards an end value
    By,        // by an offset from the start value
    Additive,  // by an offset, applied as increments so that concurrent tweens add up
  };
  enum class Shape { Straight, Jump, Shake };

  // Wiring (set by the factory).
  int channels = 1;
  std::function<Values()> read;
  std::function<void(const Values&)> write;
  Values goal{};
  std::optional<Values> from;
  Mode mode = Mode::To;
  bool shortestAngle = false;  // channel 0 is an angle in degrees; To turns the short way
  Shape shape = Shape::Straight;
  float jumpPower = 0;
  int jumpCount = 1;
  int jumpChannel = 1;
  std::vector<Values> shakeOffsets;  // keyframes from zero back to zero

  // Settings.
  float duration = 0;
  float delay = 0;
  Ease ease = Ease::OutQuad;
  int loops = 1;  // -1: endless
  LoopType loopType = LoopType::Restart;
  bool realTime = false;
  bool autoKill = true;  // off: a finished tween stays and can be played back or restarted
  std::function<void()> onComplete;

  // Grouping and lifetime.
  const void* targetKey = nullptr;
  void BindLifetime(const GameObject* object);
  void BindLifetime(const Component* component);

  // Control.
  void Advance(double dt);
  void Play();
  void PlayBackwards();
  void Pause() { paused_ = true; }
  void Rewind();
  void Restart();
  // Jumps to the end values and finishes (endless tweens cannot).
  void Complete();
  void Kill(bool complete);
  // Drops the callbacks of a killed tween, so that nothing they captured is kept alive.
  void Release();

  bool killed() const { return killed_; }
  bool paused() const { return paused_; }
  bool completed() const { return completed_; }
  bool playing() const { return !paused_ && !killed_ && !completed_; }
  double elapsed() const { return elapsed_; }
  bool TargetAlive() const;

 private:
  bool Endless() const { return loops < 0; }
  double TotalDuration() const;
  void Begin();
  void ApplyAt(double position);
  Values ValueAt(float eased, int loopIndex) const;
  void Finish();

  std::weak_ptr<const void> lifetime_;
  const GameObject* lifetimeObject_ = nullptr;
  const Component* lifetimeComponent_ = nullptr;
  bool bound_ = false;

  double delayLeft_ = -1;  // negative until the first advance takes the delay
  double elapsed_ = 0;
  int direction_ = 1;
  bool started_ = false;
  bool paused_ = false;
  bool killed_ = false;
  bool completed_ = false;
  Values start_{};
  Values end_{};
  Values appliedOffset_{};  // Additive: what this tween has added so far
};

}  // namespace engine

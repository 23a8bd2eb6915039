#pragma once

// engine/tween: tweens of transforms, colours and plain floats, their easing curves and controls,
// and TweenAnimation for tweens configured on a scene object. It may use engine/core, engine/draw
// (sprite colours) and engine/services (the log); nothing outside the engine.

#include <functional>
#include <memory>

#include "engine/tween/Ease.h"
#include "engine/core/Math.h"
#include "engine/tween/TweenState.h"
#include "engine/tween/TweenTarget.h"

namespace engine {

class Component;
class GameObject;
class SpriteRenderer;
class Transform;

enum class RotateMode {
  Absolute,  // to the given angle, the short way round
  Relative,  // by the given degrees from the angle at the start (any number of turns)
  Additive,  // by the given degrees, summed with every other tween turning the same object
};

// A handle on one tween of the running engine. The factories start a tween that runs from the
// next tween update (after the frame's Update hooks), on game time, with the manager's default
// ease (OutQuad). Setters chain: Tween::Move(t, {0, 3, 0}, 0.5f).SetEase(Ease::Linear).
// A tween made on a Transform or component stops silently when its object is destroyed, and is
// grouped under that object for PauseAllOf / PlayAllOf / KillAllOf. A handle outliving its tween
// can still be asked IsComplete(); everything else on it does nothing.
class Tween {
 public:
  Tween() = default;
  explicit Tween(std::shared_ptr<TweenState> state) : state_(std::move(state)) {}

  // Transform tweens. Move* are world positions, LocalMove* are relative to the parent.
  static Tween Move(Transform& t, Vec3 to, float duration);
  static Tween MoveX(Transform& t, float to, float duration);
  static Tween MoveY(Transform& t, float to, float duration);
  static Tween LocalMove(Transform& t, Vec3 to, float duration);
  static Tween LocalMoveX(Transform& t, float to, float duration);
  static Tween LocalMoveY(Transform& t, float to, float duration);
  static Tween Rotate(Transform& t, float degrees, float duration, RotateMode mode = RotateMode::Absolute);
  static Tween Scale(Transform& t, Vec3 to, float duration);
  static Tween Scale(Transform& t, float uniform, float duration);
  // Moves to a world position in `jumps` hops of height `power` (ending on the target).
  static Tween Jump(Transform& t, Vec3 to, float power, int jumps, float duration);
  // Shakes about the starting value and ends back on it. `vibrato` is direction changes per
  // second, `randomness` (0..180 degrees) how far each change strays from a plain reversal.
  static Tween ShakePosition(Transform& t, float duration, Vec2 strength = {1, 1}, int vibrato = 10,
                             float randomness = 90, bool fadeOut = true);
  static Tween ShakeRotation(Transform& t, float duration, float strength = 90, int vibrato = 10,
                             float randomness = 90, bool fadeOut = true);

  // Colour tweens: of a sprite, or of anything through a getter and a setter (UI widgets). Use
  // SetTarget to tie a getter/setter tween to the widget's lifetime.
  static Tween Tint(SpriteRenderer& sprite, Color to, float duration);
  static Tween Tint(std::function<Color()> get, std::function<void(Color)> set, Color to, float duration);
  static Tween Fade(SpriteRenderer& sprite, float alpha, float duration);
  static Tween Fade(std::function<Color()> get, std::function<void(Color)> set, float alpha, float duration);

  // Plain numbers.
  static Tween Float(std::function<float()> get, std::function<void(float)> set, float to, float duration);
  static Tween Value(float from, float to, float duration, std::function<void(float)> onValue);

  // Groups of tweens; the number of tweens affected.
  static int PauseAllOf(TweenTarget target);
  static int PlayAllOf(TweenTarget target);
  static int KillAllOf(TweenTarget target, bool complete = false);

  Tween& SetDelay(float seconds);
  Tween& SetEase(Ease ease);
  // loops: how many times to run (-1 for ever).
  Tween& SetLoops(int loops, LoopType type = LoopType::Restart);
  // The target becomes an offset from the value at the start.
  Tween& SetRelative(bool relative = true);
  // Real time instead of game time.
  Tween& SetRealTime(bool realTime = true);
  // Off: the tween stays after it finishes, for PlayBackwards / Restart.
  Tween& SetAutoKill(bool autoKill);
  Tween& SetTarget(const GameObject* object);
  Tween& SetTarget(const Component* component);
  Tween& SetTarget(TweenTarget group);  // grouping only, no lifetime
  Tween& SetFrom(float value);
  Tween& SetFrom(Vec3 value);
  Tween& SetFrom(Color value);
  Tween& OnComplete(std::function<void()> callback);

  void Play();
  void PlayBackwards();
  void Pause();
  void Rewind();   // back to the start values, paused
  void Restart();  // from the start, delay included
  void Complete();
  void Kill(bool complete = false);

  bool IsActive() const;
  bool IsPlaying() const;
  bool IsComplete() const;
  float Elapsed() const;

 private:
  const std::shared_ptr<TweenState>& state() const { return state_; }
  std::shared_ptr<TweenState> state_;
};

}  // namespace engine

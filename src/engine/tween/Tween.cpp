/*
 * Builds tweens from two closures, one that reads up to four floats from the target and one that
 * writes them back, so positions, angles, colours and plain numbers share one path. A factory
 * fills a TweenState through Wire, ties it to an object when it has one, and passes it to Start,
 * which registers it with the current engine's manager. The setters and controls then change that
 * same shared state through the handle, and do nothing on an empty handle. Setters return the
 * handle so that they chain.
 */
#include "engine/tween/Tween.h"

#include <algorithm>
#include <cmath>

#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/draw/SpriteRenderer.h"
#include "engine/core/Transform.h"
#include "engine/tween/TweenManager.h"

namespace engine {
namespace {

using Values = TweenState::Values;

// Unused channels are zero; the count given to Wire tells how many matter.
Values Of(Vec3 v) { return {v.x, v.y, v.z, 0}; }
Values Of(Color c) { return {c.r, c.g, c.b, c.a}; }
Values Of(float f) { return {f, 0, 0, 0}; }
Vec3 ToVec3(const Values& v) { return {v[0], v[1], v[2]}; }
Color ToColor(const Values& v) { return {v[0], v[1], v[2], v[3]}; }

TweenManager& Manager() { return Engine::Current().tweens(); }

// The meaning of `goal` depends on the mode set later: a final value, or an amount to add to the
// start.
std::shared_ptr<TweenState> Wire(int channels, std::function<Values()> read, std::function<void(const Values&)> write,
                                 Values goal) {
  auto s = std::make_shared<TweenState>();
  s->channels = channels;
  s->read = std::move(read);
  s->write = std::move(write);
  s->goal = goal;
  return s;
}

// Sets two separate things: the key that group calls such as KillAllOf compare, and the lifetime
// that ends the tween with its object.
std::shared_ptr<TweenState> OnObject(std::shared_ptr<TweenState> s, const GameObject& object) {
  s->targetKey = &object;
  s->BindLifetime(&object);
  return s;
}

Tween Start(std::shared_ptr<TweenState> s, float duration) {
  s->duration = duration;
  // Shake keyframes already carry their own timing and fade, so an ease on top would distort them.
  // The shape is read here because `s` is moved away on the next line.
  const Ease chosen = s->shape == TweenState::Shape::Shake ? Ease::Linear : Manager().defaultEase();
  Tween handle = Manager().Add(std::move(s));
  // Must follow Add, which overwrites the state's ease with the manager's default.
  return handle.SetEase(chosen);
}

// One position or angle component of a Transform, read and written as a single channel.
template <class Get, class Set>
Tween Channel(Transform& t, float to, float duration, Get get, Set set) {
  // The closures keep a bare pointer, so the lifetime bound by OnObject is what protects them once
  // the Transform is gone.
  Transform* tp = &t;
  auto s = Wire(
      1, [tp, get] { return Of(get(*tp)); }, [tp, set](const Values& v) { set(*tp, v[0]); }, Of(to));
  return Start(OnObject(std::move(s), t.gameObject()), duration);
}

std::shared_ptr<TweenState> WorldPosition(Transform& t, Vec3 to) {
  Transform* tp = &t;
  return OnObject(Wire(
                      3, [tp] { return Of(tp->position()); },
                      [tp](const Values& v) { tp->SetPosition(ToVec3(v)); }, Of(to)),
                  t.gameObject());
}

// Returns offsets from the resting value, evenly spaced over the duration. The first and last keys
// stay zero, so the shake starts and ends at rest.
std::vector<Values> ShakeKeyframes(float duration, int vibrato, float randomness, bool fadeOut, Vec2 strength,
                                   bool angular) {
  std::minstd_rand& rng = Manager().random();
  std::uniform_real_distribution<float> unit(0.0f, 1.0f);
  // At 10 changes per second, half a second gives 5 segments and 6 keys. The minimum of 2 leaves
  // at least one key between the resting ends.
  const int segments = std::max(2, static_cast<int>(std::lround(vibrato * duration)));
  const float spread = std::clamp(randomness, 0.0f, 180.0f);
  std::vector<Values> keys(static_cast<size_t>(segments) + 1, Values{});
  float angle = unit(rng) * 360.0f;
  for (int k = 1; k < segments; ++k) {
    // With 5 segments the inner keys are scaled by 0.8, 0.6, 0.4 and 0.2.
    const float fade = fadeOut ? 1.0f - static_cast<float>(k) / static_cast<float>(segments) : 1.0f;
    Values& key = keys[static_cast<size_t>(k)];
    if (angular) {
      // Angles swing to alternating sides, and randomness only shortens a swing: a spread of 90
      // keeps it between 75 % and 100 % of the faded strength. Only strength.x is used.
      const float sign = k % 2 == 1 ? 1.0f : -1.0f;
      key[0] = sign * strength.x * fade * (1.0f - 0.5f * unit(rng) * spread / 180.0f);
    } else {
      // Roughly back the way it came, strayed by up to `spread` degrees.
      angle += 180.0f + (unit(rng) * 2.0f - 1.0f) * spread;
      // Separate strengths stretch the circle of directions into an ellipse; z keeps its zero
      // offset.
      key[0] = std::cos(angle * kDegToRad) * strength.x * fade;
      key[1] = std::sin(angle * kDegToRad) * strength.y * fade;
    }
  }
  return keys;
}

}  // namespace

Tween Tween::Move(Transform& t, Vec3 to, float duration) { return Start(WorldPosition(t, to), duration); }

Tween Tween::MoveX(Transform& t, float to, float duration) {
  return Channel(
      t, to, duration, [](Transform& x) { return x.position().x; },
      [](Transform& x, float v) {
        // The position is read afresh on each write, so a tween moving y or z at the same time
        // keeps its effect.
        Vec3 p = x.position();
        p.x = v;
        x.SetPosition(p);
      });
}

Tween Tween::MoveY(Transform& t, float to, float duration) {
  return Channel(
      t, to, duration, [](Transform& x) { return x.position().y; },
      [](Transform& x, float v) {
        // Reads afresh as MoveX does, so the two can run together with different durations and
        // eases.
        Vec3 p = x.position();
        p.y = v;
        x.SetPosition(p);
      });
}

Tween Tween::LocalMove(Transform& t, Vec3 to, float duration) {
  Transform* tp = &t;
  auto s = Wire(
      3, [tp] { return Of(tp->localPosition); }, [tp](const Values& v) { tp->localPosition = ToVec3(v); }, Of(to));
  return Start(OnObject(std::move(s), t.gameObject()), duration);
}

Tween Tween::LocalMoveX(Transform& t, float to, float duration) {
  return Channel(
      t, to, duration, [](Transform& x) { return x.localPosition.x; },
      [](Transform& x, float v) { x.localPosition.x = v; });
}

Tween Tween::LocalMoveY(Transform& t, float to, float duration) {
  return Channel(
      t, to, duration, [](Transform& x) { return x.localPosition.y; },
      [](Transform& x, float v) { x.localPosition.y = v; });
}

Tween Tween::Rotate(Transform& t, float degrees, float duration, RotateMode mode) {
  Transform* tp = &t;
  auto s = Wire(
      1, [tp] { return Of(tp->rotation()); }, [tp](const Values& v) { tp->SetRotation(v[0]); }, Of(degrees));
  // `degrees` is the final angle for Absolute, but the amount to turn for the other two modes.
  switch (mode) {
    case RotateMode::Absolute: s->shortestAngle = true; break;
    case RotateMode::Relative: s->mode = TweenState::Mode::By; break;
    case RotateMode::Additive: s->mode = TweenState::Mode::Additive; break;
  }
  return Start(OnObject(std::move(s), t.gameObject()), duration);
}

Tween Tween::Scale(Transform& t, Vec3 to, float duration) {
  Transform* tp = &t;
  auto s = Wire(
      3, [tp] { return Of(tp->localScale); }, [tp](const Values& v) { tp->localScale = ToVec3(v); }, Of(to));
  return Start(OnObject(std::move(s), t.gameObject()), duration);
}

// The factor also applies to z.
Tween Tween::Scale(Transform& t, float uniform, float duration) { return Scale(t, {uniform, uniform, uniform}, duration); }

Tween Tween::Jump(Transform& t, Vec3 to, float power, int jumps, float duration) {
  auto s = WorldPosition(t, to);
  // WorldPosition has already bound the object, so only the hop settings remain. Channel 1 is y,
  // the axis that receives the hops.
  s->shape = TweenState::Shape::Jump;
  s->jumpPower = power;
  s->jumpCount = jumps;
  s->jumpChannel = 1;
  return Start(std::move(s), duration);
}

Tween Tween::ShakePosition(Transform& t, float duration, Vec2 strength, int vibrato, float randomness, bool fadeOut) {
  Transform* tp = &t;
  auto s = Wire(
      3, [tp] { return Of(tp->localPosition); }, [tp](const Values& v) { tp->localPosition = ToVec3(v); }, {});
  // Set before Start, which looks at the shape to choose the linear ease. The goal stays empty
  // because the offsets describe the whole motion.
  s->shape = TweenState::Shape::Shake;
  s->shakeOffsets = ShakeKeyframes(duration, vibrato, randomness, fadeOut, strength, false);
  return Start(OnObject(std::move(s), t.gameObject()), duration);
}

Tween Tween::ShakeRotation(Transform& t, float duration, float strength, int vibrato, float randomness, bool fadeOut) {
  Transform* tp = &t;
  auto s = Wire(
      1, [tp] { return Of(tp->localRotation); }, [tp](const Values& v) { tp->localRotation = v[0]; }, {});
  s->shape = TweenState::Shape::Shake;
  // The angular form ignores the second strength, hence the zero.
  s->shakeOffsets = ShakeKeyframes(duration, vibrato, randomness, fadeOut, {strength, 0}, true);
  return Start(OnObject(std::move(s), t.gameObject()), duration);
}

Tween Tween::Tint(SpriteRenderer& sprite, Color to, float duration) {
  SpriteRenderer* sp = &sprite;
  auto s = Wire(
      4, [sp] { return Of(sp->color); }, [sp](const Values& v) { sp->color = ToColor(v); }, Of(to));
  // Grouped under the object, so a group call on it finds this tween, while the lifetime follows
  // the sprite component, which may go first.
  s->targetKey = &sprite.gameObject();
  s->BindLifetime(static_cast<const Component*>(&sprite));
  return Start(std::move(s), duration);
}

Tween Tween::Tint(std::function<Color()> get, std::function<void(Color)> set, Color to, float duration) {
  // No key or lifetime is set here, so whatever the two functions refer to must outlive the tween
  // unless SetTarget is called.
  auto s = Wire(
      4, [get = std::move(get)] { return Of(get()); }, [set = std::move(set)](const Values& v) { set(ToColor(v)); },
      Of(to));
  return Start(std::move(s), duration);
}

Tween Tween::Fade(SpriteRenderer& sprite, float alpha, float duration) {
  SpriteRenderer* sp = &sprite;
  // Only alpha is written, leaving red, green and blue free for other code to change meanwhile.
  auto s = Wire(
      1, [sp] { return Of(sp->color.a); }, [sp](const Values& v) { sp->color.a = v[0]; }, Of(alpha));
  s->targetKey = &sprite.gameObject();
  s->BindLifetime(static_cast<const Component*>(&sprite));
  return Start(std::move(s), duration);
}

Tween Tween::Fade(std::function<Color()> get, std::function<void(Color)> set, float alpha, float duration) {
  // Both closures need `get`, so it is copied; moving it into the first would leave the second
  // with an empty function.
  auto s = Wire(
      1, [get] { return Of(get().a); },
      [get, set = std::move(set)](const Values& v) {
        // Fetching the current colour on each write preserves changes made to the other channels
        // since the last one.
        Color c = get();
        c.a = v[0];
        set(c);
      },
      Of(alpha));
  return Start(std::move(s), duration);
}

Tween Tween::Float(std::function<float()> get, std::function<void(float)> set, float to, float duration) {
  auto s = Wire(
      1, [get = std::move(get)] { return Of(get()); }, [set = std::move(set)](const Values& v) { set(v[0]); },
      Of(to));
  return Start(std::move(s), duration);
}

Tween Tween::Value(float from, float to, float duration, std::function<void(float)> onValue) {
  // There is no target to read back, so the reader always answers `from` and the callback is the
  // only output.
  auto s = Wire(
      1, [from] { return Of(from); }, [onValue = std::move(onValue)](const Values& v) { onValue(v[0]); }, Of(to));
  s->from = Of(from);
  return Start(std::move(s), duration);
}

int Tween::PauseAllOf(TweenTarget target) { return Manager().PauseAllOf(target); }
int Tween::PlayAllOf(TweenTarget target) { return Manager().PlayAllOf(target); }
int Tween::KillAllOf(TweenTarget target, bool complete) { return Manager().KillAllOf(target, complete); }

Tween& Tween::SetDelay(float seconds) {
  // Negative delays count as none.
  if (auto s = state()) s->delay = std::max(0.0f, seconds);
  return *this;
}

Tween& Tween::SetEase(Ease ease) {
  if (auto s = state()) s->ease = ease;
  return *this;
}

Tween& Tween::SetLoops(int loops, LoopType type) {
  if (auto s = state()) {
    // Any negative count means endless and zero means one run: -5 becomes -1, 0 becomes 1, 3 stays
    // 3.
    s->loops = loops < 0 ? -1 : std::max(1, loops);
    s->loopType = type;
  }
  return *this;
}

Tween& Tween::SetRelative(bool relative) {
  auto s = state();
  // An additive tween keeps its mode, since switching it would take it out of the sum shared with
  // other tweens.
  if (!s || s->mode == TweenState::Mode::Additive) return *this;
  s->mode = relative ? TweenState::Mode::By : TweenState::Mode::To;
  return *this;
}

Tween& Tween::SetRealTime(bool realTime) {
  if (auto s = state()) s->realTime = realTime;
  return *this;
}

Tween& Tween::SetAutoKill(bool autoKill) {
  if (auto s = state()) s->autoKill = autoKill;
  return *this;
}

Tween& Tween::SetTarget(const GameObject* object) {
  // Null leaves the earlier key and lifetime in place.
  if (auto s = state(); s && object) {
    s->targetKey = object;
    s->BindLifetime(object);
  }
  return *this;
}

Tween& Tween::SetTarget(const Component* component) {
  if (auto s = state(); s && component) {
    // The key is the component's object, so group calls on that object include this tween, though
    // its lifetime follows the component.
    s->targetKey = &component->gameObject();
    s->BindLifetime(component);
  }
  return *this;
}

Tween& Tween::SetTarget(TweenTarget group) {
  // Replaces the single key, so a tween made on a Transform is no longer found through its object,
  // yet still ends with it.
  if (auto s = state()) s->targetKey = group.key;
  return *this;
}

Tween& Tween::SetFrom(float value) {
  // Fills only the first channel and zeroes the rest, so on a three-channel move it means (value,
  // 0, 0). Use the overload that matches the tween's type.
  if (auto s = state()) s->from = Of(value);
  return *this;
}

Tween& Tween::SetFrom(Vec3 value) {
  if (auto s = state()) s->from = Of(value);
  return *this;
}

Tween& Tween::SetFrom(Color value) {
  if (auto s = state()) s->from = Of(value);
  return *this;
}

Tween& Tween::OnComplete(std::function<void()> callback) {
  // One callback is held; a second call replaces the first.
  if (auto s = state()) s->onComplete = std::move(callback);
  return *this;
}

void Tween::Play() {
  if (auto s = state()) s->Play();
}

void Tween::PlayBackwards() {
  if (auto s = state()) s->PlayBackwards();
}

void Tween::Pause() {
  if (auto s = state()) s->Pause();
}

void Tween::Rewind() {
  if (auto s = state()) s->Rewind();
}

void Tween::Restart() {
  if (auto s = state()) s->Restart();
}

void Tween::Complete() {
  if (auto s = state()) s->Complete();
}

void Tween::Kill(bool complete) {
  if (auto s = state()) s->Kill(complete);
}

bool Tween::IsActive() const {
  auto s = state();
  // Completion is not tested, so a finished tween kept by SetAutoKill(false) still counts as
  // active.
  return s && !s->killed() && s->TargetAlive();
}

bool Tween::IsPlaying() const {
  auto s = state();
  // Also asks the target, so the answer is false once that is gone, whatever the playing flag
  // says.
  return s && s->playing() && s->TargetAlive();
}

bool Tween::IsComplete() const {
  auto s = state();
  // Works after the manager has dropped the tween, because the handle shares ownership of the
  // state.
  return s && s->completed();
}

float Tween::Elapsed() const {
  auto s = state();
  return s ? static_cast<float>(s->elapsed()) : 0.0f;
}

}  // namespace engine

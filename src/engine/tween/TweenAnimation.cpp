/*
 * Turns the component's public settings into one tween and forwards the playback controls to it.
 * Every control goes through Built, which makes the tween on first use and returns the same one
 * afterwards. The settings are copied at that moment, so later changes to the fields have no
 * effect on the tween.
 */
#include "engine/tween/TweenAnimation.h"

#include "engine/core/GameObject.h"
#include "engine/services/Log.h"
#include "engine/draw/SpriteRenderer.h"

namespace engine {

void TweenAnimation::Start() {
  // If code has already used a control, the tween exists and autoplay must not override that
  // choice, such as a Pause.
  if (autoplay && !built_) Built().Play();
}

void TweenAnimation::OnDestroy() { tween_.Kill(); }

void TweenAnimation::Play() { Built().Play(); }

void TweenAnimation::PlayBackwards() { Built().PlayBackwards(); }

void TweenAnimation::Pause() { Built().Pause(); }

void TweenAnimation::Restart() { Built().Restart(); }

void TweenAnimation::Rewind() { Built().Rewind(); }

Tween& TweenAnimation::Built() {
  if (built_) return tween_;
  // Set before Make, so a colour kind without a target warns once and then keeps its empty handle,
  // on which the controls do nothing.
  built_ = true;
  tween_ = Make();
  tween_.SetDelay(delay).SetEase(ease).SetLoops(loops, loopType).SetRelative(relative).SetRealTime(realTime);
  tween_.SetAutoKill(false).SetTarget(static_cast<const Component*>(this));
  // Waits for Play, Restart or PlayBackwards.
  tween_.Pause();
  return tween_;
}

Tween TweenAnimation::Make() {
  Transform& t = transform();
  switch (kind) {
    case Kind::Move: return from ? Tween::Move(t, to, duration).SetFrom(*from) : Tween::Move(t, to, duration);
    case Kind::LocalMove:
      return from ? Tween::LocalMove(t, to, duration).SetFrom(*from) : Tween::LocalMove(t, to, duration);
    case Kind::Scale: return from ? Tween::Scale(t, to, duration).SetFrom(*from) : Tween::Scale(t, to, duration);
    case Kind::Rotate: {
      // Absolute would force the short way round. Starting from Relative and then setting the mode
      // lets a `to.z` of 720 make full turns.
      Tween r = Tween::Rotate(t, to.z, duration, RotateMode::Relative).SetRelative(relative);
      if (from) r.SetFrom(from->z);
      return r;
    }
    case Kind::Color:
    case Kind::Fade: return MakeColor();
  }
  return {};
}

Tween TweenAnimation::MakeColor() {
  std::function<engine::Color()> get = colorGetter;
  std::function<void(engine::Color)> set = colorSetter;
  // Both functions are needed; if only one is given it is ignored and the sprite is used.
  if (!get || !set) {
    auto* sprite = GetComponent<SpriteRenderer>();
    if (!sprite) {
      Log::Warning("colour tween animation without a colour target on " + gameObject().name);
      return {};
    }
    get = [sprite] { return sprite->color; };
    set = [sprite](engine::Color c) { sprite->color = c; };
  }
  if (kind == Kind::Fade) {
    // A fade takes just the alpha of each colour setting.
    Tween f = Tween::Fade(get, set, toColor.a, duration);
    if (fromColor) f.SetFrom(fromColor->a);
    return f;
  }
  Tween c = Tween::Tint(get, set, toColor, duration);
  if (fromColor) c.SetFrom(*fromColor);
  return c;
}

}  // namespace engine

#pragma once

#include <functional>
#include <optional>

#include "engine/core/Component.h"
#include "engine/tween/Ease.h"
#include "engine/core/Math.h"
#include "engine/tween/Tween.h"

namespace engine {

// A tween set up on a scene object, which code then plays forwards or backwards, restarts or
// rewinds. It is made on first use (or at Start when `autoplay` is on) and kept after it
// finishes, so that it can be played back. Values: positions and scales in `from`/`to`, a z
// rotation in degrees in `from.z`/`to.z`, colours in `fromColor`/`toColor`, an alpha in
// `toColor.a`. Without `from` the tween starts from the object's value when it is made.
class TweenAnimation : public Component {
 public:
  enum class Kind { Move, LocalMove, Rotate, Scale, Color, Fade };

  Kind kind = Kind::LocalMove;
  std::optional<Vec3> from;
  Vec3 to{};
  std::optional<engine::Color> fromColor;
  engine::Color toColor = engine::Color::White();
  float duration = 1.0f;
  float delay = 0.0f;
  Ease ease = Ease::OutQuad;
  int loops = 1;  // -1: endless
  LoopType loopType = LoopType::Restart;
  bool relative = false;
  bool autoplay = false;
  bool realTime = false;
  // Colour and fade kinds: where the colour lives. Without these, the object's SpriteRenderer.
  std::function<engine::Color()> colorGetter;
  std::function<void(engine::Color)> colorSetter;

  void Play();
  void PlayBackwards();
  void Pause();
  void Restart();
  void Rewind();
  bool IsPlaying() const { return tween_.IsPlaying(); }
  bool IsComplete() const { return tween_.IsComplete(); }

  void Start() override;
  void OnDestroy() override;

 private:
  Tween& Built();
  Tween Make();
  Tween MakeColor();

  Tween tween_;
  bool built_ = false;
};

}  // namespace engine

/*
 * Computes eased progress from linear progress, with no state. Evaluate clamps its input and picks
 * a curve; most are written once as an "in" shape, from which the "out" form is a mirror image and
 * the "in-out" form two half-size copies. Back and elastic results can leave the 0 to 1 range, so
 * callers must accept that.
 */
#include "engine/tween/Ease.h"

#include <algorithm>
#include <cmath>

namespace engine {
namespace {

constexpr float kPi = 3.14159265358979323846f;
constexpr float kBack = 1.70158f;             // about 10 % overshoot
constexpr float kBackInOut = kBack * 1.525f;  // the same overshoot on each half

// Since n is d squared, the first parabola reaches 1 exactly at t = 1/d. For t = 0.5 the second
// hop applies: u is about -0.045, giving 0.0156 + 0.75 = 0.766.
float OutBounce(float t) {
  // Four parabolic hops, each lower than the last.
  constexpr float n = 7.5625f, d = 2.75f;
  auto hop = [&](float centre, float floor) {
    const float u = t - centre / d;
    return n * u * u + floor;
  };
  if (t < 1 / d) return n * t * t;
  if (t < 2 / d) return hop(1.5f, 0.75f);
  if (t < 2.5f / d) return hop(2.25f, 0.9375f);
  return hop(2.625f, 0.984375f);
}

float OutElastic(float t) {
  // The formula ends at about 1.0005 for t = 1, so the ends are returned exactly.
  if (t <= 0 || t >= 1) return t;
  return std::pow(2.0f, -10 * t) * std::sin((t * 10 - 0.75f) * (2 * kPi / 3)) + 1;
}

// Runs the curve at double speed to the midpoint, then its mirror image. InQuad at 0.75 gives 1 -
// 0.25 / 2 = 0.875.
float InOut(float (*in)(float), float t) { return t < 0.5f ? in(2 * t) / 2 : 1 - in(2 - 2 * t) / 2; }

float InQuad(float t) { return t * t; }
float InCubic(float t) { return t * t * t; }
float InQuart(float t) { return t * t * t * t; }
float InSine(float t) { return 1 - std::cos(t * kPi / 2); }
float InExpo(float t) { return t <= 0 ? 0 : std::pow(2.0f, 10 * t - 10); }
float InBack(float t) { return (kBack + 1) * t * t * t - kBack * t * t; }
float InBounce(float t) { return 1 - OutBounce(1 - t); }
float InElastic(float t) { return 1 - OutElastic(1 - t); }

// Not built with InOut, because InBack is tied to the smaller kBack. At t = 0.25 this dips to
// about -0.1.
float InOutBack(float t) {
  const float c = kBackInOut;
  if (t < 0.5f) return (std::pow(2 * t, 2.0f) * ((c + 1) * 2 * t - c)) / 2;
  return (std::pow(2 * t - 2, 2.0f) * ((c + 1) * (t * 2 - 2) + c) + 2) / 2;
}

}  // namespace

float Evaluate(Ease ease, float t) {
  t = std::clamp(t, 0.0f, 1.0f);
  switch (ease) {
    case Ease::Linear: return t;
    case Ease::InQuad: return InQuad(t);
    case Ease::OutQuad: return 1 - InQuad(1 - t);
    case Ease::InOutQuad: return InOut(InQuad, t);
    case Ease::InCubic: return InCubic(t);
    case Ease::OutCubic: return 1 - InCubic(1 - t);
    case Ease::InOutCubic: return InOut(InCubic, t);
    case Ease::InQuart: return InQuart(t);
    case Ease::OutQuart: return 1 - InQuart(1 - t);
    case Ease::InOutQuart: return InOut(InQuart, t);
    case Ease::InSine: return InSine(t);
    case Ease::OutSine: return std::sin(t * kPi / 2);
    case Ease::InOutSine: return -(std::cos(kPi * t) - 1) / 2;
    case Ease::InExpo: return InExpo(t);
    // Without the test the curve would stop at 1 - 1/1024.
    case Ease::OutExpo: return t >= 1 ? 1 : 1 - std::pow(2.0f, -10 * t);
    case Ease::InOutExpo: return t <= 0 || t >= 1 ? t : InOut(InExpo, t);
    case Ease::InBack: return InBack(t);
    case Ease::OutBack: return 1 - InBack(1 - t);
    case Ease::InOutBack: return InOutBack(t);
    case Ease::InBounce: return InBounce(t);
    case Ease::OutBounce: return OutBounce(t);
    case Ease::InOutBounce: return InOut(InBounce, t);
    case Ease::InElastic: return InElastic(t);
    case Ease::OutElastic: return OutElastic(t);
    case Ease::InOutElastic: return InOut(InElastic, t);
  }
  return t;
}

}  // namespace engine

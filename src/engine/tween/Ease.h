#pragma once

namespace engine {

// Easing curves: progress t in [0, 1] maps to eased progress, 0 -> 0 and 1 -> 1. Back and
// Elastic overshoot on the way.
enum class Ease {
  Linear,
  InQuad, OutQuad, InOutQuad,
  InCubic, OutCubic, InOutCubic,
  InQuart, OutQuart, InOutQuart,
  InSine, OutSine, InOutSine,
  InExpo, OutExpo, InOutExpo,
  InBack, OutBack, InOutBack,
  InBounce, OutBounce, InOutBounce,
  InElastic, OutElastic, InOutElastic,
};

float Evaluate(Ease ease, float t);

}  // namespace engine

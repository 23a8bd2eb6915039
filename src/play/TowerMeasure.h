#pragma once

#include <functional>
#include <string>

#include "engine/core/Math.h"

// The line-probe arithmetic behind the spawn height and the tower height, and the two score
// labels. The probe itself (a ray cast at a height) is passed in, so the climbing rules can be
// exercised without a physics world.
class TowerMeasure {
 public:
  // True when something of the tower or the platform crosses the horizontal line at y.
  using Probe = std::function<bool(float y)>;

  static constexpr float kPublishStartOffset = 1.0f;  // above the platform's centre
  static constexpr float kPublishHitStep = 0.1f;
  static constexpr float kPublishMissStep = 0.06f;
  static constexpr float kMeasureHitStep = 0.1f;
  static constexpr float kMeasureMissStep = 0.03f;
  static constexpr float kMetresPerUnit = 0.9f;
  static constexpr float kSpawnClearance = 0.9f;

  // The second of two consecutive free lines above the tower, starting 1.0 above the platform.
  static float PublishProbeY(float platformCentreY, const Probe& probe);
  // The same climb for measuring, starting at the platform's centre with finer miss steps.
  static float MeasuredTopY(float platformCentreY, const Probe& probe);

  // Height at which a template of sprite size `size` waits: clear of the tower at any rotation.
  static float SpawnHeight(float probeY, engine::Vec2 size);

  // Metres from the platform's top to the measured top, before rounding.
  static float HeightMetres(float measuredTopY, float platformCentreY, float platformHalfHeight);
  // Two decimals, halves away from zero, computed in double precision from the float.
  static double RoundHeight(float metres);

  // "3.45m": shortest general form of the float, at most seven significant digits.
  static std::string HeightLabelText(float metres);
  // "12" or, in Japanese, "12匹".
  static std::string CountLabelText(int count, bool japanese);

 private:
  static float Climb(float startY, float hitStep, float missStep, const Probe& probe);
};

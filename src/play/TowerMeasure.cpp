/*
 * Climbs a stack with a caller-supplied line probe until it is free, then turns that height into a
 * spawn position, metres or label text. Both probing entry points share one climb and differ only
 * in starting height and step sizes.
 */
#include "play/TowerMeasure.h"

#include <charconv>
#include <cmath>

// Two misses in a row end the climb, so one narrow gap is stepped over and a later hit starts the
// count again. Measuring from 0 with hits at 0 and 0.1 and misses at 0.2 and 0.23 returns 0.23.
float TowerMeasure::Climb(float y, float hitStep, float missStep, const Probe& probe) {
  bool missed = false;
  while (true) {
    if (probe(y)) {
      missed = false;
      y += hitStep;
    } else if (missed) {
      return y;
    } else {
      missed = true;
      y += missStep;
    }
  }
}

float TowerMeasure::PublishProbeY(float platformCentreY, const Probe& probe) {
  return Climb(platformCentreY + kPublishStartOffset, kPublishHitStep, kPublishMissStep, probe);
}

float TowerMeasure::MeasuredTopY(float platformCentreY, const Probe& probe) {
  return Climb(platformCentreY, kMeasureHitStep, kMeasureMissStep, probe);
}

float TowerMeasure::SpawnHeight(float probeY, engine::Vec2 size) {
  const float longer = size.x > size.y ? size.x : size.y;
  return probeY + kSpawnClearance * 0.5f * longer;
}

float TowerMeasure::HeightMetres(float measuredTopY, float platformCentreY,
                                 float platformHalfHeight) {
  return (measuredTopY - platformCentreY - platformHalfHeight) * kMetresPerUnit;
}

double TowerMeasure::RoundHeight(float metres) {
  const double scaled = static_cast<double>(metres) * 100.0;
  double whole = 0;
  const double fraction = std::modf(scaled, &whole);
  // modf cuts toward zero and the fraction keeps its sign, hence the fabs: 3.456 gives 345 and
  // about 0.6, so 3.46.
  if (std::fabs(fraction) >= 0.5) whole += scaled < 0 ? -1.0 : 1.0;
  return whole / 100.0;
}

std::string TowerMeasure::HeightLabelText(float metres) {
  char buffer[32];
  auto result = std::to_chars(buffer, buffer + sizeof buffer, metres, std::chars_format::general, 7);
  return std::string(buffer, result.ptr) + "m";
}

std::string TowerMeasure::CountLabelText(int count, bool japanese) {
  return std::to_string(count) + (japanese ? "匹" : "");
}

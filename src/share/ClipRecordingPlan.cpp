/*
 * Fills in the values both phone platforms share, then picks the two frame rates by platform; for
 * any other platform the half-filled settings are dropped and an empty optional is returned.
 */
#include "share/ClipRecordingPlan.h"

std::optional<engine::ClipRecordingSettings> ClipRecordingPlan::ForPlatform(engine::RuntimePlatform platform) {
  engine::ClipRecordingSettings settings;
  settings.maxFrames = 50;
  settings.lastFrameDelayMs = 1300;
  settings.peakLocation = 0.7f;
  settings.overflow = engine::ClipOverflow::Timelapse;
  switch (platform) {
    case engine::RuntimePlatform::Android:
      // Fifty frames at 10 a second span 5 seconds of play here, against 2.5 seconds at the
      // iPhone's 20.
      settings.captureFramesPerSecond = 10;
      settings.playbackFramesPerSecond = 4;
      return settings;
    case engine::RuntimePlatform::IPhonePlayer:
      settings.captureFramesPerSecond = 20;
      settings.playbackFramesPerSecond = 10;
      return settings;
    default:
      return std::nullopt;
  }
}

#pragma once

#include <optional>

#include "engine/device/DeviceProfile.h"
#include "engine/services/ClipRecorder.h"

// The recording settings of each phone platform; other platforms record nothing.
class ClipRecordingPlan {
 public:
  static std::optional<engine::ClipRecordingSettings> ForPlatform(engine::RuntimePlatform platform);
};

#pragma once

#include <cstdint>
#include <optional>
#include <vector>

#include "engine/services/ClipRecorder.h"

namespace platform {

// Decides which captured moments a clip keeps. Unforced captures come at most at the capture
// rate; forced ones always enter. Past the frame limit, the timelapse rule drops the frame whose
// loss leaves the smallest hole in time, so the clip stays spread over the whole recording:
// unforced frames go before forced ones, and the first frame, the newest one and the forced
// frames of the last second (the moments that end the recording) are kept.
class ClipFrameSelector {
 public:
  struct Frame {
    uint64_t id = 0;
    double time = 0;
    bool forced = false;
  };
  struct Decision {
    std::optional<uint64_t> added;
    std::vector<uint64_t> dropped;
  };
  static constexpr double kProtectedTailSeconds = 1.0;

  explicit ClipFrameSelector(engine::ClipRecordingSettings settings = {}) : settings_(settings) {}

  // Whether a capture at `time` would be taken at all (an unforced one may come too soon).
  bool Accepts(double time, bool forced) const;
  Decision Offer(double time, bool forced, engine::ClipOverflow overflow);

  const std::vector<Frame>& frames() const { return frames_; }
  const engine::ClipRecordingSettings& settings() const { return settings_; }

 private:
  std::optional<size_t> TimelapseVictim() const;
  size_t OldestVictim() const;

  engine::ClipRecordingSettings settings_;
  std::vector<Frame> frames_;
  std::optional<double> lastTaken_;
  uint64_t nextId_ = 1;
};

}  // namespace platform

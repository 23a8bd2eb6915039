#include "platform/services/ClipFrameSelector.h"

#include <algorithm>
#include <limits>

namespace platform {

bool ClipFrameSelector::Accepts(double time, bool forced) const {
  if (forced || !lastTaken_) return true;
  const int rate = std::max(1, settings_.captureFramesPerSecond);
  // A hair of slack, so that captures exactly one interval apart on a fixed clock are not lost.
  return time - *lastTaken_ >= 1.0 / rate - 1e-6;
}

ClipFrameSelector::Decision ClipFrameSelector::Offer(double time, bool forced, engine::ClipOverflow overflow) {
  Decision decision;
  if (!Accepts(time, forced)) return decision;
  const uint64_t id = nextId_++;
  frames_.push_back({id, time, forced});
  lastTaken_ = time;
  const auto limit = static_cast<size_t>(std::max(1, settings_.maxFrames));
  while (frames_.size() > limit) {
    size_t victim = OldestVictim();
    if (overflow == engine::ClipOverflow::Timelapse) {
      if (auto spread = TimelapseVictim()) victim = *spread;
    }
    decision.dropped.push_back(frames_[victim].id);
    frames_.erase(frames_.begin() + static_cast<std::ptrdiff_t>(victim));
  }
  if (std::find(decision.dropped.begin(), decision.dropped.end(), id) == decision.dropped.end()) {
    decision.added = id;
  } else {
    decision.dropped.erase(std::remove(decision.dropped.begin(), decision.dropped.end(), id), decision.dropped.end());
  }
  return decision;
}

std::optional<size_t> ClipFrameSelector::TimelapseVictim() const {
  const double newest = frames_.back().time;
  std::optional<size_t> best;
  double bestHole = std::numeric_limits<double>::infinity();
  bool bestForced = true;
  // The newest frame always stays, so the clip keeps up with the game.
  for (size_t i = 1; i + 1 < frames_.size(); ++i) {
    const Frame& frame = frames_[i];
    if (frame.forced && newest - frame.time < kProtectedTailSeconds) continue;
    const double hole = frames_[i + 1].time - frames_[i - 1].time;
    // Unforced frames always go first; among equals, the smallest hole (the older on a tie).
    const bool better = best ? (bestForced && !frame.forced) || (bestForced == frame.forced && hole < bestHole) : true;
    if (better) {
      best = i;
      bestHole = hole;
      bestForced = frame.forced;
    }
  }
  return best;
}

size_t ClipFrameSelector::OldestVictim() const {
  for (size_t i = 0; i < frames_.size(); ++i) {
    if (!frames_[i].forced) return i;
  }
  return 0;
}

}  // namespace platform

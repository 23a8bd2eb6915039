/*
 * Counts each haptic request in the current runtime's state and passes it on to the backend if one
 * is installed.
 */
#include "engine/device/Haptics.h"

#include "engine/core/Runtime.h"

namespace engine {
namespace {
HapticsState& S() { return Runtime::Current().haptics(); }
}  // namespace

void Haptics::Play(HapticFeedback feedback) {
  HapticsState& s = S();
  const auto index = static_cast<size_t>(feedback);
  // The eight counters cover values 0 to 7, so None is counted as well. A value outside that range
  // is not counted but still reaches the backend.
  if (index < s.counts.size()) ++s.counts[index];
  if (s.backend) s.backend->Play(feedback);
}

void Haptics::SetBackend(std::shared_ptr<Backend> backend) { S().backend = std::move(backend); }

int Haptics::PlayedCount(HapticFeedback feedback) {
  const auto index = static_cast<size_t>(feedback);
  const auto& counts = S().counts;
  return index < counts.size() ? counts[index] : 0;
}

int Haptics::TotalPlayed() {
  int total = 0;
  for (int c : S().counts) total += c;
  return total;
}

void Haptics::ResetCounts() { S().counts.fill(0); }

}  // namespace engine

#include "engine/device/Haptics.h"

#include <array>

namespace engine {
namespace {
std::shared_ptr<Haptics::Backend> gBackend;
std::array<int, 8> gCounts{};
}  // namespace

void Haptics::Play(HapticFeedback feedback) {
  const auto index = static_cast<size_t>(feedback);
  if (index < gCounts.size()) ++gCounts[index];
  if (gBackend) gBackend->Play(feedback);
}

void Haptics::SetBackend(std::shared_ptr<Backend> backend) { gBackend = std::move(backend); }

int Haptics::PlayedCount(HapticFeedback feedback) {
  const auto index = static_cast<size_t>(feedback);
  return index < gCounts.size() ? gCounts[index] : 0;
}

int Haptics::TotalPlayed() {
  int total = 0;
  for (int c : gCounts) total += c;
  return total;
}

void Haptics::ResetCounts() { gCounts.fill(0); }

}  // namespace engine

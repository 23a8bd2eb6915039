/*
 * Keeps the layer names in the current Runtime, so each new Runtime starts with only layer 0
 * named, and turns names into indices and masks.
 */
#include "engine/core/LayerMask.h"

#include <array>

#include "engine/core/Runtime.h"

namespace engine {
namespace {
struct LayerNames {
  std::array<std::string, LayerMask::kLayerCount> names{"Default"};
};
std::array<std::string, LayerMask::kLayerCount>& Names() { return Runtime::Current().Part<LayerNames>().names; }
}  // namespace

void LayerMask::SetLayerName(int layer, std::string name) {
  if (layer < 0 || layer >= kLayerCount) return;
  Names()[static_cast<size_t>(layer)] = std::move(name);
}

int LayerMask::NameToLayer(std::string_view name) {
  // Unnamed layers hold empty strings, so an empty name would otherwise match the first of them.
  if (name.empty()) return -1;
  const auto& names = Names();
  for (int i = 0; i < kLayerCount; ++i) {
    if (names[static_cast<size_t>(i)] == name) return i;
  }
  return -1;
}

std::string LayerMask::LayerToName(int layer) {
  if (layer < 0 || layer >= kLayerCount) return {};
  return Names()[static_cast<size_t>(layer)];
}

uint32_t LayerMask::GetMask(std::initializer_list<std::string_view> names) {
  uint32_t mask = 0;
  // An unknown name gives -1, for which Bit returns 0. Names at layers 0 and 3 give 1 | 8 = 9.
  for (std::string_view name : names) mask |= Bit(NameToLayer(name));
  return mask;
}

void LayerMask::ResetNames() {
  Names() = {};
  Names()[0] = "Default";
}

}  // namespace engine

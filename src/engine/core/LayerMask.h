#pragma once

#include <cstdint>
#include <initializer_list>
#include <string>
#include <string_view>

namespace engine {

// Names of the 32 object layers (GameObject::layer) and bit masks over them. Layer 0 is "Default";
// the game names its own layers at start-up ("AnimalLayer" ...).
class LayerMask {
 public:
  static constexpr int kLayerCount = 32;
  static constexpr uint32_t kEverything = 0xFFFFFFFFu;

  // Gives a layer index a name; an empty name frees it. Out-of-range indices are ignored.
  static void SetLayerName(int layer, std::string name);
  // -1 when no layer carries the name.
  static int NameToLayer(std::string_view name);
  static std::string LayerToName(int layer);
  // Bits of the named layers; unknown names add nothing.
  static uint32_t GetMask(std::initializer_list<std::string_view> names);
  static constexpr uint32_t Bit(int layer) {
    return layer >= 0 && layer < kLayerCount ? (1u << layer) : 0u;
  }
  static constexpr bool Contains(uint32_t mask, int layer) { return (mask & Bit(layer)) != 0; }
  // Back to only "Default" (for tests).
  static void ResetNames();
};

}  // namespace engine

#pragma once

#include <string>
#include <vector>

namespace engine {

// The ordered list of sorting layers. "Default" comes first and "Particle" second; every layer
// registered afterwards draws above those registered before it. A name that was never registered
// draws as "Default" (with one warning per name), so a typo shows up in the log instead of
// silently reordering the scene.
class SortingLayers {
 public:
  // Appends a layer (no-op for a known name); returns its position in the drawing order.
  static int Register(const std::string& name);
  // Position in the drawing order; unknown names answer the position of "Default" (0).
  static int IndexOf(const std::string& name);
  static bool Has(const std::string& name);
  static std::vector<std::string> Names();
  // Back to just "Default" and "Particle" (tests).
  static void Reset();
};

}  // namespace engine

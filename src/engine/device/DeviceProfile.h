#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "engine/core/Math.h"

namespace engine {

// Which platform's rules the game follows.
enum class RuntimePlatform { IPhonePlayer, Android, OtherPlatform };

// The facts of one device the game can pretend to run on, so every device rule can be exercised
// on a desktop (--device NAME).
class DeviceProfile {
 public:
  std::string name;
  std::string description;
  RuntimePlatform platform = RuntimePlatform::Android;
  std::string model;
  int screenWidth = 0;
  int screenHeight = 0;
  Rect safeArea;        // pixels, origin at the bottom-left corner of the screen
  float dpi = 0;
  // Screen pixels per unit of the platform's own layout (an iPhone's point, an Android dp), which
  // ad networks place banners in. 0 = dpi / 160, the Android rule. An iPhone's is its native
  // screen scale: 3 on most, 2 on the wider-pixel models, 1080 / 375 = 2.88 on the mini.
  float pointScale = 0;
  std::string language; // empty: taken from the environment

  // nullptr for an unknown name.
  static const DeviceProfile* ByName(std::string_view name);
  static const std::vector<DeviceProfile>& All();
  // The desktop default ("desktop").
  static const DeviceProfile& Default();
};

}  // namespace engine

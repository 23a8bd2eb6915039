/*
 * Provides the fixed table of device profiles and looks them up by name. The table is built once,
 * on the first call to All, and never changes, so the pointers and references handed out stay
 * valid until the program's statics are destroyed.
 */
#include "engine/device/DeviceProfile.h"

namespace engine {
namespace {

// Width and height are both plain ints, so swapped arguments would still compile. The language is
// left empty, which makes Device fall back to the environment. A pointScale of 0 makes Device use
// dpi / 160, for example 420 / 160 = 2.625 for the desktop.
DeviceProfile Make(std::string name, std::string description, RuntimePlatform platform, std::string model,
                   int width, int height, float dpi, Rect safeArea, float pointScale = 0) {
  DeviceProfile p;
  p.name = std::move(name);
  p.description = std::move(description);
  p.platform = platform;
  p.model = std::move(model);
  p.screenWidth = width;
  p.screenHeight = height;
  p.dpi = dpi;
  p.safeArea = safeArea;
  p.pointScale = pointScale;
  return p;
}

Rect Full(int width, int height) {
  return Rect{0, 0, static_cast<float>(width), static_cast<float>(height)};
}

}  // namespace

// Safe areas are x, y, width, height, measured from the bottom-left corner. For iphone-x, y = 102
// is kept free at the bottom and 2436 - 102 - 2202 = 132 at the top. A new entry needs a name of
// its own, since ByName returns the first match.
const std::vector<DeviceProfile>& DeviceProfile::All() {
  using P = RuntimePlatform;
  // The notched iPhones keep room for the sensor housing at the top and the home indicator at the
  // bottom, as their system reports it (points times the screen scale).
  static const std::vector<DeviceProfile> profiles = {
      Make("desktop", "desktop default: Android rules, portrait 1080 x 2340", P::Android, "Desktop", 1080, 2340,
           420, Full(1080, 2340)),
      Make("android-2400", "Android phone 1080 x 2400", P::Android, "Android 1080x2400", 1080, 2400, 420,
           Full(1080, 2400)),
      Make("android-1920", "Android phone 1080 x 1920", P::Android, "Android 1080x1920", 1080, 1920, 400,
           Full(1080, 1920)),
      Make("iphone-x", "iPhone with a notch, 1125 x 2436", P::IPhonePlayer, "iPhone10,3", 1125, 2436, 458,
           Rect{0, 102, 1125, 2202}, 3),
      Make("iphone-mini", "iPhone mini, 1080 x 2340", P::IPhonePlayer, "iPhone13,1", 1080, 2340, 476,
           Rect{0, 98, 1080, 2098}, 1080.0f / 375.0f),
      Make("iphone-xr", "iPhone with a notch, 828 x 1792", P::IPhonePlayer, "iPhone11,8", 828, 1792, 326,
           Rect{0, 68, 828, 1636}, 2),
      Make("iphone-14-pro", "iPhone with an island, 1179 x 2556", P::IPhonePlayer, "iPhone15,2", 1179, 2556, 460,
           Rect{0, 102, 1179, 2277}, 3),
      Make("iphone-8", "iPhone 8, 750 x 1334", P::IPhonePlayer, "iPhone10,1", 750, 1334, 326, Full(750, 1334), 2),
      Make("ipad", "iPad, 1536 x 2048", P::IPhonePlayer, "iPad7,5", 1536, 2048, 264, Full(1536, 2048), 2),
  };
  return profiles;
}

// The match is exact, including case.
const DeviceProfile* DeviceProfile::ByName(std::string_view name) {
  for (const auto& profile : All()) {
    if (profile.name == name) return &profile;
  }
  return nullptr;
}

// Relies on the desktop entry being first in the table; putting another one before it changes the
// default.
const DeviceProfile& DeviceProfile::Default() { return All().front(); }

}  // namespace engine

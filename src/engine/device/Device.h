#pragma once

// engine/device: facts about the phone the game believes it runs on (Device, DeviceProfile), its
// Screen, Input as the game reads it each frame, and Haptics. It may use engine/core only;
// platforms feed it, and nothing here knows which platform does.

#include <string>
#include <string_view>

#include "engine/device/DeviceProfile.h"
#include "engine/core/Math.h"

namespace engine {

// Facts about the device the game runs on: platform, model, system language, screen, app version.
// The app makes one profile current at start (the desktop default unless --device names another).
// Game-thread only.
class Device {
 public:
  // The desktop default profile with the environment's language.
  Device();

  // The current runtime's device.
  static const Device& Current();

  // Makes the profile's facts current. The system language is, in this order: the override set by
  // SetSystemLanguage, the profile's own language, the language of the environment.
  static void Use(const DeviceProfile& profile);
  // Overrides the system language ("ja", "en"; for --lang and tests); empty removes the override.
  static void SetSystemLanguage(std::string language);

  // The language of the user's locale variables, read as gettext does: LC_ALL, LC_MESSAGES, LANG
  // (first non-empty one) give the locale; LANGUAGE, a list such as "ja:en", takes precedence
  // unless that locale is C/POSIX. "en" when nothing names a language.
  static std::string LanguageFromEnvironment();
  // The language code of a locale name: "ja_JP.UTF-8" -> "ja"; "" for C, POSIX or nonsense.
  static std::string LanguageFromLocale(std::string_view locale);

  RuntimePlatform platform() const { return profile_.platform; }
  const std::string& model() const { return profile_.model; }
  const std::string& systemLanguage() const { return language_; }
  bool IsJapanese() const { return language_ == "ja"; }
  int screenWidth() const { return profile_.screenWidth; }
  int screenHeight() const { return profile_.screenHeight; }
  const Rect& safeArea() const { return profile_.safeArea; }
  float dpi() const { return profile_.dpi; }
  float pointScale() const { return profile_.pointScale > 0 ? profile_.pointScale : profile_.dpi / 160.0f; }
  const std::string& profileName() const { return profile_.name; }
  static std::string_view appVersion();
  // Reports another app version (tests of update rules); empty returns to the build's own.
  static void SetAppVersion(std::string version);

 private:
  static Device& Mutable();
  void Refresh();

  DeviceProfile profile_;
  std::string language_;
  std::string languageOverride_;
  std::string appVersionOverride_;  // empty: the build's own version
};

}  // namespace engine

#pragma once

#include <string>
#include <string_view>

#include "core/AppLanguage.h"
#include "engine/core/Component.h"
#include "engine/core/Ref.h"

// Holds the app's current language, derived from the device's system language (never stored,
// never chosen by the player). App-wide: Instance() makes a persistent "LocalizeManager" object
// on first use. Every text shown in two forms picks Japanese when `language` is Japanese and
// English otherwise.
class LocalizeManager : public engine::Component {
 public:
  static engine::Ref<LocalizeManager> mInstance;

  AppLanguage language = AppLanguage::English;

  static LocalizeManager* Instance();

  void Awake() override;

  void LoadAppLanguage();
  // Japanese on a Japanese device; English on every other.
  static AppLanguage appLanguageFromSystemDefault();
  // Out-of-range values read as "English".
  static std::string appLanguageToString(AppLanguage lang);
  // Exact, case-sensitive names; anything else falls back to the device default.
  static AppLanguage stringToAppLanguage(std::string_view str);
  // A missing (null) name falls back to the device default too.
  static AppLanguage stringToAppLanguage(const char* str);
};

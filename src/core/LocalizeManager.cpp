/*
 * Keeps one app-wide language value, taken from the device, and converts languages to and from
 * their names. Instance() builds the component on demand, and Awake registers it and fills in
 * `language`. Name lookups that fail use the same device rule as Awake.
 */
#include "core/LocalizeManager.h"

#include <array>
#include <utility>

#include "engine/device/Device.h"
#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"

engine::Ref<LocalizeManager> LocalizeManager::mInstance;

LocalizeManager* LocalizeManager::Instance() {
  if (LocalizeManager* live = mInstance.get(); live && live->alive()) return live;
  // Built straight into the persistent scene: it survives scene changes, and it wakes (and
  // registers) at once even when asked for while a scene is being built.
  auto& persistent = engine::Engine::Current().scenes().persistent();
  engine::GameObject* object = persistent.CreateGameObject("LocalizeManager");
  return object->AddComponent<LocalizeManager>();
}

// Takes over registration when the slot is empty or its holder is no longer alive; otherwise a
// second component destroys itself and the first stays registered.
void LocalizeManager::Awake() {
  LocalizeManager* registered = mInstance.get();
  if (!registered || !registered->alive()) {
    mInstance = this;
  } else if (registered != this) {
    engine::GameObject::Destroy(this);
  }
  language = appLanguageFromSystemDefault();
}

// Reads the device again, replacing whatever `language` held. Widgets already drawn keep their
// text until they are refreshed.
void LocalizeManager::LoadAppLanguage() { language = appLanguageFromSystemDefault(); }

AppLanguage LocalizeManager::appLanguageFromSystemDefault() {
  return engine::Device::Current().IsJapanese() ? AppLanguage::Japanese : AppLanguage::English;
}

std::string LocalizeManager::appLanguageToString(AppLanguage lang) {
  switch (lang) {
    case AppLanguage::English: return "English";
    case AppLanguage::Japanese: return "Japanese";
    case AppLanguage::Deutsch: return "Deutsch";
    case AppLanguage::Spanish: return "Spanish";
    case AppLanguage::Korean: return "Korean";
    case AppLanguage::French: return "French";
    case AppLanguage::Hantai: return "Hantai";
  }
  // Reached only by a number cast from outside the enum, such as 9, since each named language
  // returns above.
  return "English";
}

AppLanguage LocalizeManager::stringToAppLanguage(std::string_view str) {
  // These spellings must match appLanguageToString, so that a name it returns converts back to the
  // same language. The order of entries has no effect.
  static constexpr std::array<std::pair<std::string_view, AppLanguage>, 7> kNames = {{
      {"English", AppLanguage::English},
      {"Japanese", AppLanguage::Japanese},
      {"Spanish", AppLanguage::Spanish},
      {"Deutsch", AppLanguage::Deutsch},
      {"Korean", AppLanguage::Korean},
      {"Hantai", AppLanguage::Hantai},
      {"French", AppLanguage::French},
  }};
  for (const auto& [name, lang] : kNames) {
    if (str == name) return lang;
  }
  return appLanguageFromSystemDefault();
}

AppLanguage LocalizeManager::stringToAppLanguage(const char* str) {
  // Tested first because building a string_view from a null pointer is undefined behaviour.
  if (!str) return appLanguageFromSystemDefault();
  return stringToAppLanguage(std::string_view(str));
}

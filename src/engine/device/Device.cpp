/*
 * Holds the current device facts and settles which system language the game sees. Use and
 * SetSystemLanguage each change one input and then call Refresh, which picks the language again
 * from all the sources. The environment is therefore read only at those moments, and a later
 * change to it goes unnoticed until the next Refresh.
 */
#include "engine/device/Device.h"

#include <cctype>
#include <cstdlib>

#include "engine/core/Runtime.h"

#ifndef CRITTER_APP_VERSION
#define CRITTER_APP_VERSION "0.0.0"
#endif

namespace engine {
namespace {

std::string_view Env(const char* name) {
  // An unset variable and an empty one look the same to the callers.
  const char* value = std::getenv(name);
  return value ? std::string_view(value) : std::string_view();
}

bool IsCLocale(std::string_view locale) {
  // The last test matches a prefix, so "C.UTF-8" counts as the C locale too.
  return locale.empty() || locale == "C" || locale == "POSIX" || locale.rfind("C.", 0) == 0;
}

}  // namespace

Device::Device() : profile_(DeviceProfile::Default()) { Refresh(); }

Device& Device::Mutable() { return Runtime::Current().device(); }

const Device& Device::Current() { return Mutable(); }

void Device::Use(const DeviceProfile& profile) {
  Device& d = Mutable();
  // The language override is kept, so it still wins under the new profile.
  d.profile_ = profile;
  d.Refresh();
}

void Device::SetSystemLanguage(std::string language) {
  Device& d = Mutable();
  d.languageOverride_ = std::move(language);
  d.Refresh();
}

void Device::Refresh() {
  if (!languageOverride_.empty()) language_ = languageOverride_;
  else if (!profile_.language.empty()) language_ = profile_.language;
  else language_ = LanguageFromEnvironment();
}

std::string Device::LanguageFromLocale(std::string_view locale) {
  std::string code;
  for (char c : locale) {
    if (c == '_' || c == '.' || c == '@' || c == '-') break;
    // One odd character before the first separator rejects the whole name, while anything after
    // the separator is ignored: "pt_BR.UTF-8" gives "pt" and "p1_BR" gives "".
    if (!std::isalpha(static_cast<unsigned char>(c))) return "";
    code.push_back(static_cast<char>(std::tolower(static_cast<unsigned char>(c))));
  }
  // ISO 639 codes have two or three letters; "C" and "POSIX" name no language.
  if (code.size() < 2 || code.size() > 3) return "";
  return code;
}

std::string Device::LanguageFromEnvironment() {
  std::string_view locale;
  for (const char* name : {"LC_ALL", "LC_MESSAGES", "LANG"}) {
    locale = Env(name);
    if (!locale.empty()) break;
  }
  // Also taken when all three variables are empty, in which case LANGUAGE is not consulted.
  if (IsCLocale(locale)) return "en";
  std::string_view list = Env("LANGUAGE");
  // Entries without a usable code are skipped: with "C:ja:en", "C" is too short, so the result is
  // "ja". When no colon is left, substr takes the rest and the loop ends.
  while (!list.empty()) {
    size_t colon = list.find(':');
    std::string code = LanguageFromLocale(list.substr(0, colon));
    if (!code.empty()) return code;
    if (colon == std::string_view::npos) break;
    list.remove_prefix(colon + 1);
  }
  std::string code = LanguageFromLocale(locale);
  return code.empty() ? "en" : code;
}

// The view may point into the stored override, so do not keep it across a SetAppVersion call.
std::string_view Device::appVersion() {
  const std::string& version = Mutable().appVersionOverride_;
  return version.empty() ? std::string_view(CRITTER_APP_VERSION) : std::string_view(version);
}

void Device::SetAppVersion(std::string version) { Mutable().appVersionOverride_ = std::move(version); }

}  // namespace engine

/*
 * Checks the device facts the game relies on and how the system language is chosen. Profiles are
 * looked up by name and tested against a table and against general rules for safe areas. The
 * language is tested in layers: reading one locale name, picking among the environment variables,
 * then an override over a profile over the environment. The last test works on the current device
 * that Device holds for the whole process, so the order of its steps matters.
 */
#include "engine/device/Device.h"

#include <gtest/gtest.h>

#include <set>

#include "ServicesTestSupport.h"
#include "engine/core/Runtime.h"

using engine::Device;
using engine::DeviceProfile;
using engine::RuntimePlatform;

namespace {

TEST(DeviceProfileTest, TheRequiredProfilesHaveTheirFacts) {
  struct Expected {
    const char* name;
    RuntimePlatform platform;
    int width, height;
  };
  const Expected expected[] = {
      {"desktop", RuntimePlatform::Android, 1080, 2340},
      {"android-2400", RuntimePlatform::Android, 1080, 2400},
      {"android-1920", RuntimePlatform::Android, 1080, 1920},
      {"iphone-x", RuntimePlatform::IPhonePlayer, 1125, 2436},
      {"iphone-mini", RuntimePlatform::IPhonePlayer, 1080, 2340},
      {"iphone-8", RuntimePlatform::IPhonePlayer, 750, 1334},
      {"ipad", RuntimePlatform::IPhonePlayer, 1536, 2048},
  };
  for (const auto& e : expected) {
    SCOPED_TRACE(e.name);
    const DeviceProfile* p = DeviceProfile::ByName(e.name);
    // Stops the test here, because the checks below read through the pointer.
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(p->platform, e.platform);
    EXPECT_EQ(p->screenWidth, e.width);
    EXPECT_EQ(p->screenHeight, e.height);
    EXPECT_GT(p->dpi, 0);
    // Works both ways: the "ipad" profile must have iPad in its model, and no other profile in the
    // table may.
    EXPECT_EQ(p->model.find("iPad") != std::string::npos, std::string(e.name) == "ipad");
  }
  EXPECT_EQ(DeviceProfile::Default().name, "desktop");
  EXPECT_EQ(DeviceProfile::ByName("desktop")->dpi, 420);
  EXPECT_EQ(DeviceProfile::ByName("android-2400")->dpi, 420);
  // An unknown name gives a null pointer, not the default profile.
  EXPECT_EQ(DeviceProfile::ByName("nokia-3310"), nullptr);
}

TEST(DeviceProfileTest, SafeAreasLieInsideTheirScreens) {
  std::set<std::string> names;
  for (const auto& p : DeviceProfile::All()) {
    SCOPED_TRACE(p.name);
    // insert reports false in second when the name was already there, which would make lookup by
    // name ambiguous.
    EXPECT_TRUE(names.insert(p.name).second) << "duplicate name";
    EXPECT_FALSE(p.description.empty());
    // Portrait screens keep room at the top and bottom only: the safe area spans the whole width
    // and most of the height, and stays inside the screen.
    EXPECT_EQ(p.safeArea.x, 0);
    EXPECT_EQ(p.safeArea.width, p.screenWidth);
    EXPECT_GE(p.safeArea.y, 0);
    // On a screen 2340 pixels high, for example, the safe area must be taller than 1872.
    EXPECT_GT(p.safeArea.height, 0.8f * static_cast<float>(p.screenHeight));
    EXPECT_LE(p.safeArea.y + p.safeArea.height, p.screenHeight);
  }
  // The notched phone keeps room top and bottom; the iPhone 8 has none to keep.
  EXPECT_LT(DeviceProfile::ByName("iphone-x")->safeArea.height, 2436 - 40);
  // Here the safe area is the full screen, starting at the origin.
  EXPECT_EQ(DeviceProfile::ByName("iphone-8")->safeArea, (engine::Rect{0, 0, 750, 1334}));
}

// The language is the part before "_", "-", "." or "@", in lower case. Two and three letters are
// accepted, as "fil" shows. Anything else gives an empty text: a digit as in "j4", a longer word
// such as "japanese", or the C and POSIX locales, which name no language.
TEST(DeviceTest, LocaleNamesGiveTheirLanguage) {
  const std::pair<const char*, const char*> cases[] = {
      {"ja_JP.UTF-8", "ja"}, {"ja", "ja"},       {"JA_jp", "ja"},   {"en_US.UTF-8", "en"},
      {"de_DE@euro", "de"},  {"zh-Hant", "zh"},  {"fil_PH", "fil"}, {"C", ""},
      {"POSIX", ""},         {"C.UTF-8", ""},    {"", ""},          {"j4_JP", ""},
      {"japanese", ""},
  };
  for (const auto& [locale, language] : cases) {
    EXPECT_EQ(Device::LanguageFromLocale(locale), language) << locale;
  }
}

TEST(DeviceTest, EnvironmentLanguageFollowsLocalePrecedence) {
  struct Case {
    const char* language;
    const char* lcAll;
    const char* lcMessages;
    const char* lang;
    const char* expected;
  };
  // A null pointer means the variable is not set. LC_ALL wins over LC_MESSAGES, which wins over
  // LANG. LANGUAGE comes before them, but counts only when they yield a locale other than C, so
  // "ja" with nothing else set still gives "en". It is a list: in "x1:de" the first entry is no
  // language, so the second is used.
  const Case cases[] = {
      {nullptr, nullptr, nullptr, "ja_JP.UTF-8", "ja"},
      {nullptr, nullptr, nullptr, nullptr, "en"},
      {nullptr, nullptr, "ja_JP.UTF-8", "en_US.UTF-8", "ja"},
      {nullptr, "en_US.UTF-8", "ja_JP.UTF-8", "ja_JP.UTF-8", "en"},
      {nullptr, "", "", "ja_JP.UTF-8", "ja"},  // empty variables do not count
      {"ja:en", nullptr, nullptr, "en_US.UTF-8", "ja"},
      {"x1:de", nullptr, nullptr, "en_US.UTF-8", "de"},
      {"ja", nullptr, nullptr, "C", "en"},  // a C locale switches translations off
      {"ja", nullptr, nullptr, nullptr, "en"},
      {nullptr, nullptr, nullptr, "C.UTF-8", "en"},
      {nullptr, nullptr, nullptr, "klingon", "en"},
  };
  for (const auto& c : cases) {
    services_test::EnvGuard env;
    // Keeps an unset variable apart from one set to an empty text; the table has rows for both.
    auto opt = [](const char* v) { return v ? std::optional<std::string>(v) : std::nullopt; };
    // All four variables are written in each round, so neither the machine's own settings nor the
    // previous row can affect the result.
    env.Set("LANGUAGE", opt(c.language));
    env.Set("LC_ALL", opt(c.lcAll));
    env.Set("LC_MESSAGES", opt(c.lcMessages));
    env.Set("LANG", opt(c.lang));
    EXPECT_EQ(Device::LanguageFromEnvironment(), c.expected)
        << (c.language ? c.language : "-") << " " << (c.lcAll ? c.lcAll : "-") << " "
        << (c.lcMessages ? c.lcMessages : "-") << " " << (c.lang ? c.lang : "-");
  }
}

TEST(DeviceTest, OverrideBeatsProfileBeatsEnvironment) {
  engine::Runtime runtime;
  services_test::EnvGuard env;
  // These three would take part in the choice before LANG, so they are cleared to leave LANG in
  // charge.
  env.Set("LANGUAGE", std::nullopt);
  env.Set("LC_ALL", std::nullopt);
  env.Set("LC_MESSAGES", std::nullopt);
  env.Set("LANG", "ja_JP.UTF-8");

  // A copy, so giving it a language does not change the profile that other tests look up.
  DeviceProfile english = *DeviceProfile::ByName("iphone-x");
  english.language = "en";

  // The default profile names no language of its own, so the answer comes from LANG.
  Device::Use(DeviceProfile::Default());
  EXPECT_TRUE(Device::Current().IsJapanese());
  Device::Use(english);
  EXPECT_EQ(Device::Current().systemLanguage(), "en");
  EXPECT_FALSE(Device::Current().IsJapanese());
  Device::SetSystemLanguage("ja");
  EXPECT_TRUE(Device::Current().IsJapanese());
  Device::Use(DeviceProfile::Default());  // the override outlives a profile change
  EXPECT_TRUE(Device::Current().IsJapanese());
  // Changed while the override is still in force. Once the empty text removes the override, "de"
  // shows that the environment is read afresh and the earlier "ja" was not kept.
  env.Set("LANG", "de_DE.UTF-8");
  Device::SetSystemLanguage("");
  EXPECT_EQ(Device::Current().systemLanguage(), "de");

  // With no override left, the remaining facts must come from the profile now in use.
  Device::Use(english);
  EXPECT_EQ(Device::Current().platform(), RuntimePlatform::IPhonePlayer);
  EXPECT_EQ(Device::Current().screenWidth(), 1125);
  EXPECT_EQ(Device::Current().screenHeight(), 2436);
  EXPECT_EQ(Device::Current().safeArea(), english.safeArea);
  EXPECT_EQ(Device::Current().profileName(), "iphone-x");
  EXPECT_FALSE(Device::appVersion().empty());
}

}  // namespace

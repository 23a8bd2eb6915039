/*
 * Tests a shared game component and the scene music player against a real engine and a settings
 * store in a temporary folder. The fixture opens the store and loads an empty scene; tests then
 * swap in device profiles, which decide the screen class, whether haptics play and whether the
 * store page opens. Other tests cover how both singletons deal with duplicates and scene loads,
 * and how random strings and the game id are made.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <set>

#include "core/KbCommonAction.h"
#include "core/MainSoundScript.h"
#include "engine/core/Application.h"
#include "engine/services/BuildConfig.h"
#include "engine/services/AudioSource.h"
#include "engine/device/Device.h"
#include "engine/device/DeviceProfile.h"
#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/core/Runtime.h"
#include "engine/device/Haptics.h"
#include "engine/services/Random.h"
#include "engine/device/Screen.h"
#include "engine/services/SettingsStore.h"

using namespace engine;

namespace {

// The safe area starts at the top left and spans the full width, so the space lost to it is simply
// h - safeHeight, all at one end.
DeviceProfile Phone(RuntimePlatform platform, std::string model, int w, int h, float safeHeight) {
  DeviceProfile p = DeviceProfile::Default();
  p.platform = platform;
  p.model = std::move(model);
  p.screenWidth = w;
  p.screenHeight = h;
  p.safeArea = Rect{0, 0, static_cast<float>(w), safeHeight};
  return p;
}

// Every test gets a fresh folder, store and engine. Runtime is declared before Engine, so it is
// built first and destroyed last. TearDown runs before either is destroyed, so the folder is
// already gone by then.
class KbCommonActionTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The test's name in the path keeps the tests of this suite apart. The same path can come back
    // in a later run, so leftovers are deleted before the folder is created.
    dir = std::filesystem::temp_directory_path() / ("kbca-" + std::to_string(::testing::UnitTest::GetInstance()->random_seed()) +
                                                    "-" + ::testing::UnitTest::GetInstance()->current_test_info()->name());
    std::filesystem::remove_all(dir);
    std::filesystem::create_directories(dir);
    SettingsStore::SetInstance(SettingsStore::Open(dir));
    engine.scenes().Register("S", [](Scene&) {});
    engine.scenes().LoadNow("S");
  }
  void TearDown() override { std::filesystem::remove_all(dir); }
  // Platform and model go in through Device, sizes through Screen; setting both from one profile
  // keeps them in agreement.
  void UseDevice(const DeviceProfile& p) {
    Device::Use(p);
    Screen::Set(p.screenWidth, p.screenHeight, p.dpi, p.safeArea);
  }
  std::filesystem::path dir;
  Runtime runtime;
  Engine engine;
};

TEST_F(KbCommonActionTest, InstanceIsCreatedOnceAndSurvivesSceneLoads) {
  KbCommonAction* first = KbCommonAction::Instance();
  EXPECT_EQ(first, KbCommonAction::Instance());
  engine.scenes().Register("T", [](Scene&) {});
  SceneManager::LoadScene("T");
  // The step lets the requested load take place before the instance is looked up again.
  engine.Step();
  EXPECT_EQ(first, KbCommonAction::Instance());
  EXPECT_EQ(first->groundMode, GroundMode::Normal);

  // A second component waking while one is registered removes itself, not its object.
  GameObject* other = GameObject::Create("Other");
  other->AddComponent<KbCommonAction>();
  // The duplicate is looked for only after a step, when it has had its chance to remove itself.
  engine.Step();
  EXPECT_NE(GameObject::Find("Other"), nullptr);
  EXPECT_EQ(other->GetComponent<KbCommonAction>(), nullptr);
  EXPECT_EQ(KbCommonAction::Instance(), first);
}

// The last three flags are the expected answers; the fields before them describe the device.
struct ScreenCase {
  const char* what;
  RuntimePlatform platform;
  const char* model;
  int w, h;
  float safeHeight;
  bool tablet, iphonex, mini;
};

TEST_F(KbCommonActionTest, DeviceRules) {
  // Rows sit close to the limits. A safe area 2400 - 2360 = 40 shorter does not count as iphonex,
  // while 2400 - 2312 = 88 does. A ratio of 1450 / 1000 = 1.45 is not a tablet, but 1.449 is. The
  // 1080 x 2340 size counts as iphonex even with a full safe area, yet as a mini only on the
  // iPhone.
  const ScreenCase cases[] = {
      {"iPad with a listed size", RuntimePlatform::IPhonePlayer, "iPad13,1", 1125, 2436, 2300, true, false, false},
      {"iPhone 12", RuntimePlatform::IPhonePlayer, "iPhone13,2", 1170, 2532, 2532, false, true, false},
      {"landscape 12 falls to safe area, full", RuntimePlatform::IPhonePlayer, "iPhone13,2", 2532, 1170, 1170, true, false, false},
      {"safe area 40 shorter", RuntimePlatform::Android, "Pixel", 1080, 2400, 2360, false, false, false},
      {"safe area 20 shorter", RuntimePlatform::Android, "Pixel", 1080, 2400, 2380, false, false, false},
      {"safe area 88 shorter", RuntimePlatform::Android, "Pixel", 1080, 2400, 2312, false, true, false},
      {"iPhone mini", RuntimePlatform::IPhonePlayer, "iPhone13,1", 1080, 2340, 2250, false, true, true},
      {"mini size on Android", RuntimePlatform::Android, "Pixel", 1080, 2340, 2340, false, true, false},
      {"ratio exactly 1.45", RuntimePlatform::Android, "Tab", 1000, 1450, 1450, false, false, false},
      {"ratio 1.449", RuntimePlatform::Android, "Tab", 1000, 1449, 1449, true, false, false},
  };
  for (const auto& c : cases) {
    UseDevice(Phone(c.platform, c.model, c.w, c.h, c.safeHeight));
    // One instance lives through all rows, so its answers must follow the current device and not
    // the one it was created under.
    KbCommonAction* k = KbCommonAction::Instance();
    EXPECT_EQ(k->isTablet(), c.tablet) << c.what;
    EXPECT_EQ(k->iphonex(), c.iphonex) << c.what;
    EXPECT_EQ(KbCommonAction::isIPhoneMini(), c.mini) << c.what;
  }
  UseDevice(Phone(RuntimePlatform::IPhonePlayer, "iPhone10,3", 1125, 2436, 2300));
  // Height over width of the whole screen: 2436 / 1125 = 2.16533. The safe height of 2300 would
  // give 2.044.
  EXPECT_NEAR(KbCommonAction::Instance()->GetScreenTateYokoRation(), 2.1653333f, 1e-6);
}

TEST_F(KbCommonActionTest, RandomStringsUseTheAlphabetAndTheGameIdIsMadeOnce) {
  KbCommonAction* k = KbCommonAction::Instance();
  EXPECT_EQ(k->GenerateRandomStr(0), "");
  EXPECT_EQ(k->GenerateRandomStr(-3), "");
  const std::string s = k->GenerateRandomStr(18);
  ASSERT_EQ(s.size(), 18u);
  for (char ch : s) EXPECT_NE(KbCommonAction::passwordChars.find(ch), std::string::npos);

  SettingsStore::Instance().SetString("gameuserid", "");
  const std::string id = k->GenerateGameID();
  EXPECT_EQ(id.size(), 16u);
  EXPECT_EQ(k->GenerateGameID(), id);
  // The store opened next starts from the folder, so the id has to be on disk first.
  ASSERT_TRUE(SettingsStore::Instance().Save());
  SettingsStore::SetInstance(SettingsStore::Open(dir));  // a restart
  EXPECT_EQ(k->GenerateGameID(), id);
}

// A recording carries the game's seed, so credentials drawn from the seeded generator could be
// rebuilt by anyone holding one; drawing them must not shift the game's sequence either.
TEST_F(KbCommonActionTest, RandomStringsIgnoreTheGameSeedAndLeaveItsSequenceAlone) {
  KbCommonAction* k = KbCommonAction::Instance();
  Random::Instance().Seed(42);
  const std::string first = k->GenerateRandomStr(18);
  const uint32_t gameDraw = Random::Instance().NextUInt32();
  Random::Instance().Seed(42);
  EXPECT_NE(k->GenerateRandomStr(18), first);
  // A fresh generator's first draw must equal the game's draw made after the string, which shows
  // that the string took nothing from the sequence.
  EXPECT_EQ(gameDraw, Random(42).NextUInt32());
}

TEST_F(KbCommonActionTest, HapticsFollowTheirOwnSwitches) {
  // An iPhone profile is needed for the counts to rise; the Android part at the end expects
  // silence.
  UseDevice(Phone(RuntimePlatform::IPhonePlayer, "iPhone13,2", 1170, 2532, 2400));
  KbCommonAction* k = KbCommonAction::Instance();
  SettingsStore::Instance().SetInt("haptic", 0);
  k->ButtonPressedHaptic();
  EXPECT_EQ(Haptics::TotalPlayed(), 0);
  k->HapticAction(1);  // gated by "isUseHaptic", not by "haptic"
  EXPECT_EQ(Haptics::PlayedCount(HapticFeedback::LightImpact), 1);
  SettingsStore::Instance().SetInt("haptic", 1);
  k->ButtonPressedHaptic();
  EXPECT_EQ(Haptics::PlayedCount(HapticFeedback::Selection), 1);

  UseDevice(Phone(RuntimePlatform::Android, "Pixel", 1080, 2400, 2400));
  k->HapticAction(2);
  // Nothing earlier in this test asks for a medium impact, so a count of zero shows that the
  // Android call played nothing.
  EXPECT_EQ(Haptics::PlayedCount(HapticFeedback::MediumImpact), 0);
}

TEST_F(KbCommonActionTest, StorePageOpensOnlyOnPhones) {
  BuildConfig::Layers installedOnly;
  // Leaving out the user's file and the environment keeps settings of the machine running the test
  // from changing the result.
  installedOnly.userFile.clear();
  installedOnly.environment = false;
  BuildConfig config;
  ASSERT_TRUE(config.Load(installedOnly)) << config.error();
  BuildConfig::SetInstance(std::move(config));
  KbCommonAction* k = KbCommonAction::Instance();
  // The list of opened addresses accumulates, so the platform that must open nothing goes first;
  // the later count of one then belongs to the phone alone.
  UseDevice(Phone(RuntimePlatform::OtherPlatform, "PC", 1080, 2340, 2340));
  k->OpenStorePage();
  EXPECT_TRUE(Application::OpenedUrls().empty());
  UseDevice(Phone(RuntimePlatform::Android, "Pixel", 1080, 2340, 2340));
  k->OpenStorePage();
  ASSERT_EQ(Application::OpenedUrls().size(), 1u);
  // rfind with position 0 can match only at the start, so this is a prefix test.
  EXPECT_EQ(Application::OpenedUrls()[0].rfind("market://details?id=", 0), 0u);
}

TEST_F(KbCommonActionTest, ReloadingASceneWithTheMusicKeepsOnePlayer) {
  // The builder makes a new player on every load, so the second load brings a rival to the one
  // that survived.
  engine.scenes().Register("Music", [](Scene& s) {
    GameObject* music = s.CreateGameObject("MainSoundScript");
    music->AddComponent<MainSoundScript>();
    music->AddComponent<AudioSource>()->loop = true;
  });
  engine.scenes().LoadNow("Music");
  engine.Step();
  MainSoundScript* first = MainSoundScript::Instance();
  ASSERT_NE(first, nullptr);
  SceneManager::LoadScene("Music");
  // Runs several frames so that the newcomer can be removed before the players are counted.
  engine.RunFor(0.1);
  EXPECT_EQ(MainSoundScript::Instance(), first);
  int players = 0;
  // The surviving player may sit in the persistent scene and a duplicate in the active one, so
  // both are counted.
  for (GameObject* o : engine.scenes().persistent().Objects()) players += o->GetComponent<MainSoundScript>() ? 1 : 0;
  for (GameObject* o : engine.scenes().active().Objects()) players += o->GetComponent<MainSoundScript>() ? 1 : 0;
  EXPECT_EQ(players, 1);
}

}  // namespace

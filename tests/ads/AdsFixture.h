/*
 * Gives ad tests a complete engine that moves only when told to. A test boots a scene, which
 * selects the device, renews the scripted network and loads the scene, then advances time with
 * Step, RunFor or PassRealTime, taps UI elements and inspects the app's singletons. The network is
 * a member that SetUp registers by address, and TearDown detaches it once the engine is gone.
 * Stored settings carry over from one boot to the next within a test, and the settings instance is
 * cleared at its end.
 */
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "ads/AdmobDirector2.h"
#include "ads/AdmobRewardDirector.h"
#include "ads/AppOpenAdManager.h"
#include "ads/ChangeCountRewardMenu.h"
#include "ads/ScriptedAdNetwork.h"
#include "core/KbCommonAction.h"
#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/core/SceneManager.h"
#include "engine/device/Device.h"
#include "engine/device/DeviceProfile.h"
#include "engine/device/Input.h"
#include "engine/device/Screen.h"
#include "engine/services/AdNetwork.h"
#include "engine/services/BuildConfig.h"
#include "engine/services/Log.h"
#include "engine/services/Random.h"
#include "engine/services/SettingsStore.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Text.h"
#include "play/AnimalGenerator.h"
#include "play/GameDirector.h"
#include "scenes/GameSceneBuilder.h"
#include "scenes/SceneObjectNames.h"
#include "scenes/TitleSceneBuilder.h"
#include "support/PointerSteps.h"

using Format = engine::FullScreenAdFormat;

// Boots the real title and game scenes headless with a scripted ad network, so every ad path can
// be driven step by step on the virtual clock.
class AdsTest : public ::testing::Test, public PointerSteps<AdsTest> {
  // Lets the base, which receives this class as its template argument, reach the protected members
  // below.
  friend class PointerSteps<AdsTest>;

 protected:
  void SetUp() override {
    engine::Input::Reset();
    engine::BuildConfig::SetInstance(engine::BuildConfig());
    // Boot later assigns a new value to this same member, so the registered address stays good
    // across boots.
    engine::AdNetwork::SetCurrent(&network);
    engine::Log::SetEnabled(true);
  }
  void TearDown() override {
    // The engine goes first, so its objects are destroyed while the network and the settings they
    // may use are still in place.
    engine_.reset();
    engine::AdNetwork::SetCurrent(nullptr);
    engine::Input::Reset();
    engine::SettingsStore::SetInstance(nullptr);
    engine::Device::SetSystemLanguage("");
    // TitleManager::Awake switches the log off for the whole process, so it is switched on again
    // for whatever runs next.
    engine::Log::SetEnabled(true);
  }

  static engine::SettingsStore& settings() { return engine::SettingsStore::Instance(); }

  void UseDevice(const std::string& name, const std::string& language = "en") {
    const engine::DeviceProfile* profile = engine::DeviceProfile::ByName(name);
    ASSERT_NE(profile, nullptr) << name;
    engine::Device::Use(*profile);
    engine::Device::SetSystemLanguage(language);
    const auto& device = engine::Device::Current();
    // The screen takes its size, dpi and safe area from the profile before a scene is loaded,
    // because layout code such as TitleManager::FitLayout runs only once, at the start.
    engine::Screen::Set(device.screenWidth(), device.screenHeight(), device.dpi(), device.safeArea());
  }

  // A fresh engine on `scene`; the stored settings stay.
  void Boot(const std::string& scene, const std::string& device = "desktop", const std::string& language = "en") {
    UseDevice(device, language);
    // The same seed at each boot makes random choices repeat from run to run.
    engine::Random::Instance().Seed(7);
    // Destroyed explicitly, since assigning the new engine directly would build it while the old
    // one still lived. It also has to be gone before the network's records are replaced.
    engine_.reset();
    network = ScriptedAdNetwork();  // what the last engine asked for is gone with it
    engine::Input::Reset();
    engine_ = std::make_unique<engine::Engine>();
    engine_->scenes().Register("TitleScene", &TitleSceneBuilder::Build);
    engine_->scenes().Register("GameScene", &GameSceneBuilder::Build);
    // An empty scene is enough for the settings panel to have somewhere to go.
    engine_->scenes().Register("GroundSettingScene", [](engine::Scene&) {});
    engine_->scenes().LoadNow(scene);
    Step();
  }

  // The title's start with the network's initialisation completed.
  void BootTitleWithAds(const std::string& device = "desktop", const std::string& language = "en") {
    Boot("TitleScene", device, language);
    // Has to follow Boot, which replaces the network and runs the title's start that asks for the
    // set-up. A plain Boot leaves the initialisation pending, so tests can also look at that
    // state.
    network.CompleteInitialization();
    Step();
  }

  void Load(const std::string& scene) {
    engine::SceneManager::LoadScene(scene);
    // Unlike LoadNow in Boot, LoadScene is not relied on to finish at once, so two frames pass
    // before the caller looks at the new scene.
    Step(2);
  }

  engine::Engine& engine() { return *engine_; }
  void Step(int frames = 1) {
    for (int i = 0; i < frames; ++i) engine_->Step();
  }
  void RunFor(double seconds) { engine_->RunFor(seconds); }
  // Real time moves on without frames (the app away, the player reading).
  void PassRealTime(double seconds) { engine_->PassRealTime(seconds); }

  static AdmobDirector2& ads() { return *AdmobDirector2::Instance(); }
  static AdmobRewardDirector& reward() { return *AdmobRewardDirector::Instance(); }
  static AppOpenAdManager& appOpen() { return *AppOpenAdManager::Instance(); }
  static KbCommonAction& common() { return *KbCommonAction::Instance(); }

  template <class T>
  static T* ComponentOn(const char* name) {
    engine::GameObject* object = engine::GameObject::Find(name);
    return object ? object->GetComponent<T>() : nullptr;
  }
  static ChangeCountRewardMenu& Menu(const char* name) {
    auto* menu = ComponentOn<ChangeCountRewardMenu>(name);
    EXPECT_NE(menu, nullptr) << name;
    return *menu;
  }
  static GameDirector& director() { return *ComponentOn<GameDirector>(SceneObjectNames::GameDirector); }
  static AnimalGenerator& generator() { return *ComponentOn<AnimalGenerator>(SceneObjectNames::AnimalGenerator); }

  // Parents count too: an object that is active itself but sits under an inactive parent is not
  // shown.
  static bool Shown(const engine::Ref<engine::GameObject>& object) { return object && object->activeInHierarchy(); }

  // Taps a UI element at its centre, the way a finger would.
  void TapObject(const std::string& name) {
    engine::GameObject* object = engine::GameObject::Find(name);
    ASSERT_NE(object, nullptr) << name;
    // The object must carry a RectTransform. A rectangle at x 100 that is 40 wide is tapped at x
    // 120.
    const engine::Rect r = object->GetComponent<engine::RectTransform>()->ScreenRect();
    Tap({r.x + r.width / 2, r.y + r.height / 2});
  }

  // Declared before engine_, so by the reverse order of destruction it outlives the engine even if
  // TearDown has not reset it.
  ScriptedAdNetwork network;
  std::unique_ptr<engine::Engine> engine_;
};

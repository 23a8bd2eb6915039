#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "core/KbCommonAction.h"
#include "engine/core/Application.h"
#include "engine/services/BuildConfig.h"
#include "engine/draw/Camera.h"
#include "engine/device/Device.h"
#include "engine/device/DeviceProfile.h"
#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/core/Runtime.h"
#include "engine/device/Haptics.h"
#include "engine/device/Input.h"
#include "engine/services/Log.h"
#include "engine/core/Scene.h"
#include "engine/device/Screen.h"
#include "engine/services/SettingsStore.h"
#include "engine/ui/Button.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Text.h"
#include "scenes/GroundSettingSceneBuilder.h"
#include "scenes/TitleSceneBuilder.h"

// Boots the title or the zoom scene headless on a device profile in a fresh runtime (memory-only
// settings; whatever the title switches, such as the log, goes with the test). "GameScene" is a stand-in that only counts its loads, so these tests see the title's own
// behaviour and nothing of the game.
class TitleSceneTest : public ::testing::Test {
 protected:
  struct Options {
    std::string device = "desktop";
    std::string language = "en";
    int screenWidth = 0;  // 0: the profile's screen
    int screenHeight = 0;
  };

  void SetUp() override {
    engine::BuildConfig config;
    ASSERT_TRUE(config.MergeText(R"({"storePageUrlAndroid": "market://store", "storePageUrlIos": "itms://store",
                                     "reviewPageUrlIos": "itms://review"})",
                                 "test"));
    engine::BuildConfig::SetInstance(std::move(config));
  }

  static engine::SettingsStore& settings() { return engine::SettingsStore::Instance(); }

  // A fresh engine (the stored settings stay), then the scene's first frame.
  void Boot(const std::string& scene, const Options& options) {
    const engine::DeviceProfile* profile = engine::DeviceProfile::ByName(options.device);
    ASSERT_NE(profile, nullptr) << options.device;
    engine::Device::Use(*profile);
    engine::Device::SetSystemLanguage(options.language);
    const auto& device = engine::Device::Current();
    const int w = options.screenWidth ? options.screenWidth : device.screenWidth();
    const int h = options.screenHeight ? options.screenHeight : device.screenHeight();
    engine::Screen::Set(w, h, device.dpi(),
                        options.screenWidth ? engine::Rect{0, 0, float(w), float(h)} : device.safeArea());
    engine_.reset();
    engine::Input::Reset();
    engine_ = std::make_unique<engine::Engine>();
    gameLoads_ = 0;
    engine_->scenes().Register("TitleScene", &TitleSceneBuilder::Build);
    engine_->scenes().Register("GroundSettingScene", &GroundSettingSceneBuilder::Build);
    engine_->scenes().Register("GameScene", [this](engine::Scene&) { ++gameLoads_; });
    engine_->scenes().LoadNow(scene);
    engine_->Step();
  }
  void Boot(const std::string& scene) { Boot(scene, Options{}); }
  void BootTitle(const Options& options) { Boot("TitleScene", options); }
  void BootTitle() { Boot("TitleScene", Options{}); }

  engine::Engine& engine() { return *engine_; }
  void Step(int frames = 1) {
    for (int i = 0; i < frames; ++i) engine_->Step();
  }
  void RunFor(double seconds) { engine_->RunFor(seconds); }
  int gameLoads() const { return gameLoads_; }
  std::string ActiveScene() const { return engine_->scenes().active().name(); }

  static engine::GameObject* Object(const std::string& name) {
    engine::GameObject* object = engine_find(name);
    EXPECT_NE(object, nullptr) << name;
    return object;
  }
  template <class T>
  static T* Get(const std::string& name) {
    engine::GameObject* object = Object(name);
    T* component = object ? object->GetComponent<T>() : nullptr;
    EXPECT_NE(component, nullptr) << name;
    return component;
  }
  static std::string LabelText(const std::string& name) {
    auto* text = Get<engine::Text>(name);
    return text ? text->text : "<no label " + name + ">";
  }
  // A tap at the centre of a UI element, through the real pointer path.
  void Tap(const std::string& name) {
    const engine::Rect r = Get<engine::RectTransform>(name)->ScreenRect();
    const engine::Vec2 p{r.x + r.width / 2, r.y + r.height / 2};
    engine::Input::PointerDown(p);
    Step();
    engine::Input::PointerUp(p);
    Step();
  }
  void Key(engine::Key key) {
    engine::Input::KeyDown(key);
    Step();
    engine::Input::KeyUp(key);
    Step();
  }

 private:
  // Also finds inactive objects (hidden panels and switches).
  static engine::GameObject* engine_find(const std::string& name) {
    engine::Scene& scene = engine::Engine::Current().scenes().active();
    if (engine::GameObject* found = scene.Find(name, true)) return found;
    return engine::Engine::Current().scenes().persistent().Find(name, true);
  }

  engine::Runtime runtime_;
  std::unique_ptr<engine::Engine> engine_;
  int gameLoads_ = 0;
};

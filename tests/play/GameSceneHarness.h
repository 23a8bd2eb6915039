#pragma once

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>

#include "core/KbCommonAction.h"
#include "engine/draw/Camera.h"
#include "engine/device/Device.h"
#include "engine/device/DeviceProfile.h"
#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/core/Runtime.h"
#include "engine/device/Input.h"
#include "engine/services/Random.h"
#include "engine/physics/Rigidbody2D.h"
#include "engine/device/Screen.h"
#include "engine/services/SettingsStore.h"
#include "engine/time/Time.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Text.h"
#include "play/AnimalGenerator.h"
#include "play/GameDirector.h"
#include "scenes/GameSceneBuilder.h"
#include "support/PointerSteps.h"

// Boots "GameScene" headless on a device profile with a fresh runtime (memory-only settings, no
// leftovers of other tests) and a seeded generator, and drives it with touches at screen positions and keys, frame by frame.
class GameSceneTest : public ::testing::Test, public PointerSteps<GameSceneTest> {
  friend class PointerSteps<GameSceneTest>;

 protected:
  struct Options {
    std::string device = "desktop";
    std::string language = "en";
    uint64_t seed = 1;
    GroundMode ground = GroundMode::Normal;
    // Runs once the engine exists, just before the scene loads.
    std::function<void()> beforeLoad = {};
  };

  // Settings written before Boot are what the game finds when it starts.
  static engine::SettingsStore& settings() { return engine::SettingsStore::Instance(); }

  void Boot(const Options& options) {
    const engine::DeviceProfile* profile = engine::DeviceProfile::ByName(options.device);
    ASSERT_NE(profile, nullptr) << options.device;
    engine::Device::Use(*profile);
    engine::Device::SetSystemLanguage(options.language);
    const auto& device = engine::Device::Current();
    engine::Screen::Set(device.screenWidth(), device.screenHeight(), device.dpi(), device.safeArea());
    engine::Random::Instance().Seed(options.seed);
    engine_.reset();  // one engine at a time: the old one hands back the current slot first
    engine::Input::Reset();
    engine_ = std::make_unique<engine::Engine>();
    KbCommonAction::Instance()->groundMode = options.ground;
    if (options.beforeLoad) options.beforeLoad();
    engine_->scenes().Register("GameScene", &GameSceneBuilder::Build);
    engine_->scenes().LoadNow("GameScene");
  }
  void Boot() { Boot(Options{}); }

  engine::Engine& engine() { return *engine_; }
  double now() const { return engine_->gameTime(); }
  void Step(int frames = 1) {
    for (int i = 0; i < frames; ++i) engine_->Step();
  }
  void RunFor(double seconds) { engine_->RunFor(seconds); }
  // Runs the frames whose game time is at most `t` (seconds since boot).
  void RunUntilTime(double t) {
    while (engine_->gameTime() + engine::Time::kFixedStep <= t + 1e-9) engine_->Step();
  }
  bool RunUntil(const std::function<bool()>& done, double maxSeconds) {
    return engine_->RunUntil(done, maxSeconds);
  }

  AnimalGenerator& generator() {
    return *engine::GameObject::Find("AnimalGenerator")->GetComponent<AnimalGenerator>();
  }
  GameDirector& director() {
    return *engine::GameObject::Find("GameDirector")->GetComponent<GameDirector>();
  }
  engine::GameObject* top() { return AnimalGenerator::TopAnimal(); }
  engine::Camera& camera() {
    return *engine::GameObject::Find("Main Camera")->GetComponent<engine::Camera>();
  }
  static std::string LabelText(const std::string& objectName) {
    engine::GameObject* object = engine::GameObject::Find(objectName);
    auto* text = object ? object->GetComponent<engine::Text>() : nullptr;
    return text ? text->text : "<no label " + objectName + ">";
  }

  // Screen pixel of a world point, and of the centre of a UI element.
  engine::Vec2 ScreenOf(engine::Vec2 world) {
    return camera().WorldToScreenPoint({world.x, world.y, 0}).xy();
  }
  static engine::Vec2 CentreOf(const std::string& objectName) {
    engine::GameObject* object = engine::GameObject::Find(objectName);
    EXPECT_NE(object, nullptr) << objectName;
    const engine::Rect r = object->GetComponent<engine::RectTransform>()->ScreenRect();
    return {r.x + r.width / 2, r.y + r.height / 2};
  }
  // A point of the open play field, clear of every panel and button, at a world x.
  engine::Vec2 FieldPoint(float worldX) { return {ScreenOf({worldX, 0}).x, ScreenOf({0, 0}).y}; }

  void Key(engine::Key key) {
    engine::Input::KeyDown(key);
    Step();
    engine::Input::KeyUp(key);
    Step();
  }

  // Waits for the first waiting animal (1.2 s into the game) or the next one after a settle.
  bool WaitForTopAnimal(double maxSeconds = 20) {
    return RunUntil([this] { return top() != nullptr && generator().canDrop; }, maxSeconds);
  }
  // Drops the waiting animal at a world x with a tap on the field, then waits for the tower to
  // rest and the next animal to wait.
  bool DropAt(float worldX, double maxSeconds = 30) {
    Tap(FieldPoint(worldX));
    const size_t count = generator().createdAnimals.size();
    return RunUntil([this, count] { return generator().score == static_cast<int>(count) && top(); },
                    maxSeconds);
  }

 private:
  engine::Runtime runtime_;
  std::unique_ptr<engine::Engine> engine_;
};

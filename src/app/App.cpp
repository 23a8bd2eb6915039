#include "app/App.h"

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <iostream>

#include "app/StateDump.h"
#include "engine/Application.h"
#include "engine/BuildConfig.h"
#include "engine/Device.h"
#include "engine/DeviceProfile.h"
#include "engine/Engine.h"
#include "engine/Log.h"
#include "engine/Random.h"
#include "engine/Screen.h"
#include "engine/SettingsStore.h"
#include "scenes/SceneRegistry.h"

namespace fs = std::filesystem;

App::App(CommandLineOptions options) : options_(std::move(options)) {}

App::~App() = default;

std::string App::DefaultDataDir() {
  if (const char* xdg = std::getenv("XDG_DATA_HOME"); xdg && *xdg) return std::string(xdg) + "/critterstack";
  if (const char* home = std::getenv("HOME"); home && *home) return std::string(home) + "/.local/share/critterstack";
  return ".critterstack";
}

bool App::Configure() {
  engine::BuildConfig::Layers layers;
  layers.explicitFile = options_.configFile;
  engine::BuildConfig config;
  if (!config.Load(layers)) {
    std::cerr << "critterstack: " << config.error() << '\n';
    return false;
  }
  engine::BuildConfig::SetInstance(std::move(config));
  return true;
}

bool App::ApplyDeviceProfile() {
  const std::string name = options_.device.empty() ? "desktop" : options_.device;
  const engine::DeviceProfile* profile = engine::DeviceProfile::ByName(name);
  if (!profile) {
    std::cerr << "critterstack: unknown device '" << name << "' (see --list-devices)\n";
    return false;
  }
  engine::Device::Use(*profile);
  if (!options_.language.empty()) engine::Device::SetSystemLanguage(options_.language);
  const auto& device = engine::Device::Current();
  engine::Screen::Set(device.screenWidth(), device.screenHeight(), device.dpi(), device.safeArea());
  return true;
}

bool App::OpenSettings() {
  dataDir_ = options_.dataDir.empty() ? DefaultDataDir() : options_.dataDir;
  std::error_code ec;
  fs::create_directories(dataDir_, ec);
  if (ec) {
    std::cerr << "critterstack: cannot create data folder " << dataDir_ << ": " << ec.message() << '\n';
    return false;
  }
  engine::SettingsStore::SetInstance(engine::SettingsStore::Open(dataDir_));
  return true;
}

int App::Run() {
  if (options_.help) {
    std::cout << CommandLine::HelpText();
    return 0;
  }
  if (options_.listDevices) {
    for (const auto& profile : engine::DeviceProfile::All()) std::cout << profile.name << '\n';
    return 0;
  }
  if (!Configure() || !ApplyDeviceProfile() || !OpenSettings()) return 2;
  if (options_.printSettings) {
    std::cout << engine::SettingsStore::Instance().AllAsJson().dump() << '\n';
    return 0;
  }
  if (options_.seed) engine::Random::Instance().Seed(*options_.seed);

  engine_ = std::make_unique<engine::Engine>(engine::Engine::Options{options_.headless});
  RegisterGameScenes(engine_->scenes());
  const std::string first = options_.scene.empty() ? FirstSceneName() : options_.scene;
  if (!engine_->scenes().HasScene(first)) {
    std::cerr << "critterstack: unknown scene '" << first << "'\n";
    return 2;
  }
  engine_->scenes().LoadNow(first);

  const int code = options_.headless ? RunHeadless() : RunWindowed();
  Finish();
  return code;
}

int App::RunHeadless() {
  const double limit = options_.quitAfterSeconds.value_or(0);
  while (!engine::Application::QuitRequested()) {
    if (options_.quitAfterSeconds && engine_->gameTime() >= limit - 1e-9) break;
    engine_->Step();
  }
  return 0;
}

int App::RunWindowed() { return RunHeadless(); }

void App::Finish() {
  if (!options_.dumpStateFile.empty()) {
    std::string error;
    if (!StateDump::WriteFile(options_.dumpStateFile, &error)) std::cerr << "critterstack: " << error << '\n';
  }
  engine::SettingsStore::Instance().Save();
  engine_.reset();
}

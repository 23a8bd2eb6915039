// Scene switches between the title and the game, headless on the desktop profile: the time of one
// switch each way (the load and the first frame, without the fade), and the resident memory after
// 200 title <-> game round trips compared with after the first 10 (the "rss_growth_mb" counter,
// which must stay under 5). Run a release build without sanitizers: their quarantine inflates the
// resident set.
#include <benchmark/benchmark.h>

#include <unistd.h>

#include <fstream>
#include <memory>

#include "engine/device/Device.h"
#include "engine/device/DeviceProfile.h"
#include "engine/core/Engine.h"
#include "engine/services/Log.h"
#include "engine/device/Screen.h"
#include "engine/services/SettingsStore.h"
#include "scenes/SceneRegistry.h"

namespace {

std::unique_ptr<engine::Engine> MakeEngine() {
  engine::SettingsStore::SetInstance(nullptr);
  engine::Device::Use(*engine::DeviceProfile::ByName("desktop"));
  const auto& device = engine::Device::Current();
  engine::Screen::Set(device.screenWidth(), device.screenHeight(), device.dpi(), device.safeArea());
  auto engine = std::make_unique<engine::Engine>();
  RegisterGameScenes(engine->scenes());
  return engine;
}

void SwitchTo(engine::Engine& engine, const char* scene) {
  engine.scenes().LoadNow(scene);
  engine.Step();
}

double ResidentMegabytes() {
  std::ifstream statm("/proc/self/statm");
  long size = 0, resident = 0;
  statm >> size >> resident;
  return static_cast<double>(resident) * static_cast<double>(sysconf(_SC_PAGESIZE)) / (1024.0 * 1024.0);
}

void BM_TitleToGame(benchmark::State& state) {
  auto engine = MakeEngine();
  SwitchTo(*engine, "TitleScene");
  for (auto _ : state) {
    SwitchTo(*engine, "GameScene");
    state.PauseTiming();
    state.counters["game_objects"] = static_cast<double>(engine->scenes().active().ObjectCount());
    SwitchTo(*engine, "TitleScene");
    state.ResumeTiming();
  }
  engine::Log::SetEnabled(true);
}
BENCHMARK(BM_TitleToGame)->Unit(benchmark::kMillisecond);

void BM_GameToTitle(benchmark::State& state) {
  auto engine = MakeEngine();
  SwitchTo(*engine, "GameScene");
  for (auto _ : state) {
    SwitchTo(*engine, "TitleScene");
    state.PauseTiming();
    state.counters["title_objects"] = static_cast<double>(engine->scenes().active().ObjectCount());
    SwitchTo(*engine, "GameScene");
    state.ResumeTiming();
  }
  engine::Log::SetEnabled(true);
}
BENCHMARK(BM_GameToTitle)->Unit(benchmark::kMillisecond);

void BM_RoundTripMemory(benchmark::State& state) {
  constexpr int kWarmUp = 10;
  constexpr int kTrips = 200;
  for (auto _ : state) {
    auto engine = MakeEngine();
    auto trip = [&] {
      SwitchTo(*engine, "TitleScene");
      engine->RunFor(0.5);  // a few frames of each, so tweens, routines and bodies get going
      SwitchTo(*engine, "GameScene");
      engine->RunFor(1.5);
    };
    for (int i = 0; i < kWarmUp; ++i) trip();
    const double before = ResidentMegabytes();
    for (int i = kWarmUp; i < kTrips; ++i) trip();
    const double after = ResidentMegabytes();
    state.counters["rss_mb"] = after;
    state.counters["rss_growth_mb"] = after - before;
  }
  engine::Log::SetEnabled(true);
}
BENCHMARK(BM_RoundTripMemory)->Iterations(1)->Unit(benchmark::kMillisecond);

}  // namespace

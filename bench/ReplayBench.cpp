// A recorded game replayed headless without drawing (no clip, no screenshots): simulated game
// time per wall-clock second, the game's own speed with nothing else in the process. The
// recording is bench/recordings/tower25.json (about 25 drops from the title on), or
// CRITTER_BENCH_REPLAY=FILE. CRITTER_BENCH_DUMP=FILE writes the state at the end, to check that
// a change to the engine left the game exactly as it was.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <iostream>
#include <memory>
#include <string>

#include "app/StateDump.h"
#include "bot/InputReplayer.h"
#include "engine/core/Engine.h"
#include "engine/core/Runtime.h"
#include "engine/core/SceneManager.h"
#include "engine/device/Device.h"
#include "engine/device/DeviceProfile.h"
#include "engine/device/Screen.h"
#include "scenes/SceneRegistry.h"

namespace {

std::string RecordingPath() {
  if (const char* path = std::getenv("CRITTER_BENCH_REPLAY")) return path;
  return (std::filesystem::path(__FILE__).parent_path() / "recordings" / "tower25.json").string();
}

struct ReplayRun {
  double gameSeconds = 0;
  double wallSeconds = 0;
  uint64_t frames = 0;
};

ReplayRun Replay(const InputReplayer& recording) {
  engine::Runtime runtime;  // a fresh install each run
  engine::Device::Use(*engine::DeviceProfile::ByName(recording.device()));
  const auto& device = engine::Device::Current();
  engine::Screen::Set(device.screenWidth(), device.screenHeight(), device.dpi(), device.safeArea());
  engine::Engine engine(engine::Engine::Options{true});
  RegisterGameScenes(engine.scenes());
  InputReplayer replayer = recording;
  replayer.Apply();
  const auto start = std::chrono::steady_clock::now();
  engine.scenes().LoadNow(FirstSceneName());
  ReplayRun run;
  while (!replayer.Finished(engine)) {
    replayer.BeforeStep(engine);
    engine.Step();
    ++run.frames;
  }
  run.wallSeconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  run.gameSeconds = engine.gameTime();
  if (const char* dump = std::getenv("CRITTER_BENCH_DUMP")) {
    std::string error;
    if (!StateDump::WriteFile(dump, &error)) std::cerr << error << '\n';
  }
  return run;
}

void BM_ReplayWithoutDrawing(benchmark::State& state) {
  InputReplayer recording;
  std::string error;
  if (!recording.Load(RecordingPath(), &error)) {
    state.SkipWithError(error.c_str());
    return;
  }
  ReplayRun run;
  double game = 0, wall = 0;
  for (auto _ : state) {
    run = Replay(recording);
    game += run.gameSeconds;
    wall += run.wallSeconds;
  }
  state.counters["game_s"] = run.gameSeconds;
  state.counters["frames"] = static_cast<double>(run.frames);
  state.counters["game_s_per_wall_s"] = game / std::max(wall, 1e-9);
}
BENCHMARK(BM_ReplayWithoutDrawing)->Unit(benchmark::kMillisecond)->Iterations(5);

}  // namespace

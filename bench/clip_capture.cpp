// The clip of a game, as the headless app makes it: a bot game records through the real
// recorder. Figures: the game thread's cost of one captured frame (reading the drawn frame back
// and handing it over; the draw is counted apart, since a window draws every frame anyway),
// median and worst; the same for a window-sized frame (scaled down on the worker); the worker's
// time to quantise and encode the game's 50-frame clip; the clip's size in bytes; the game thread's
// cost of unpacking one frame of the finished clip for the preview (median and worst).
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <vector>

#include "bot/AutoPlayer.h"
#include "core/KbCommonAction.h"
#include "engine/core/Engine.h"
#include "engine/device/Device.h"
#include "engine/device/DeviceProfile.h"
#include "engine/device/Screen.h"
#include "engine/draw/WorldDrawBuilder.h"
#include "engine/services/ClipRecorder.h"
#include "engine/services/Random.h"
#include "engine/services/SettingsStore.h"
#include "engine/time/MainThreadQueue.h"
#include "engine/ui/UiDrawBuilder.h"
#include "platform/headless/HeadlessRenderer.h"
#include "platform/services/GifClipRecorder.h"
#include "scenes/GameSceneBuilder.h"

namespace {

using Clock = std::chrono::steady_clock;

double Ms(Clock::duration d) { return std::chrono::duration<double, std::milli>(d).count(); }

double Median(std::vector<double> v) {
  if (v.empty()) return 0;
  std::sort(v.begin(), v.end());
  return v[v.size() / 2];
}

struct ClipRun {
  std::vector<double> copyMs;
  std::vector<double> drawMs;
  std::vector<double> grabMs;
  std::vector<double> unpackMs;
  double encodeMs = 0;
  uintmax_t bytes = 0;
  size_t frames = 0;
};

// `frameScale` is the size the frame is drawn at, relative to the 1080-pixel-wide screen.
ClipRun RecordBotGame(float frameScale) {
  engine::SettingsStore::SetInstance(nullptr);
  engine::Device::Use(*engine::DeviceProfile::ByName("desktop"));
  const auto& device = engine::Device::Current();
  engine::Screen::Set(device.screenWidth(), device.screenHeight(), device.dpi(), device.safeArea());
  engine::Random::Instance().Seed(7);
  const auto dir = std::filesystem::temp_directory_path() / "critter-clip-bench";
  std::filesystem::create_directories(dir);

  ClipRun run;
  platform::GifClipRecorder recorder(dir.string());
  engine::ClipRecorder::SetCurrent(&recorder);
  {
    engine::Engine engine;
    KbCommonAction::Instance()->groundMode = GroundMode::Normal;
    engine.scenes().Register("GameScene", &GameSceneBuilder::Build);
    engine.scenes().LoadNow("GameScene");
    AutoPlayer::Options options;
    options.games = 1;
    options.maxGameSeconds = 600;
    AutoPlayer bot(engine, options, nullptr);
    platform::HeadlessRenderer renderer(frameScale);
    bool stopped = false;
    while (!bot.Finished()) {
      bot.BeforeStep();
      engine.Step();
      bot.AfterStep();
      if (recorder.WantsFrame()) {
        engine::DrawList list;
        engine::WorldDrawBuilder::Build(list);
        engine::UiDrawBuilder::Append(list);
        const auto drawn = Clock::now();
        renderer.Draw(list);
        const auto copied = Clock::now();
        double grabMs = 0;
        recorder.DeliverFrame([&renderer, &grabMs](platform::RgbaImage& into) {
          const auto start = Clock::now();
          renderer.CopyFrameBgra(into);
          grabMs = Ms(Clock::now() - start);
        });
        run.grabMs.push_back(grabMs);
        run.drawMs.push_back(Ms(copied - drawn));
        run.copyMs.push_back(Ms(Clock::now() - copied));
      }
      if (!stopped && !recorder.recording() && bot.results().size() == 1) {
        // The stop has just handed the clip to the worker: time it until the worker is done.
        stopped = true;
        const auto start = Clock::now();
        recorder.WaitForWorker();
        run.encodeMs = Ms(Clock::now() - start);
      }
    }
    recorder.WaitForWorker();
    run.frames = recorder.selector().frames().size();
    engine::MainThreadQueue::Instance().Drain();
    if (const auto clip = recorder.LastClip()) {
      for (size_t i = 0; i < clip->frames.size(); ++i) {
        const auto start = Clock::now();
        benchmark::DoNotOptimize(clip->Picture(i));
        run.unpackMs.push_back(Ms(Clock::now() - start));
      }
    }
  }
  engine::ClipRecorder::SetCurrent(nullptr);
  std::error_code ec;
  run.bytes = std::filesystem::file_size(recorder.clipPath(), ec);
  std::filesystem::remove_all(dir, ec);
  return run;
}

void Report(benchmark::State& state, const ClipRun& run) {
  state.counters["copy_median_ms"] = Median(run.copyMs);
  state.counters["copy_worst_ms"] = run.copyMs.empty() ? 0 : *std::max_element(run.copyMs.begin(), run.copyMs.end());
  state.counters["draw_median_ms"] = Median(run.drawMs);
  state.counters["readback_median_ms"] = Median(run.grabMs);
  state.counters["captures"] = static_cast<double>(run.copyMs.size());
  state.counters["clip_frames"] = static_cast<double>(run.frames);
  state.counters["encode_ms"] = run.encodeMs;
  state.counters["clip_bytes"] = static_cast<double>(run.bytes);
  state.counters["unpack_median_ms"] = Median(run.unpackMs);
  state.counters["unpack_worst_ms"] =
      run.unpackMs.empty() ? 0 : *std::max_element(run.unpackMs.begin(), run.unpackMs.end());
}

// Headless: the frame is drawn at the clip's own width.
void BM_ClipOfABotGameHeadless(benchmark::State& state) {
  ClipRun run;
  for (auto _ : state) run = RecordBotGame(static_cast<float>(platform::GifClipRecorder::kClipWidth) / 1080.0f);
  Report(state, run);
}
BENCHMARK(BM_ClipOfABotGameHeadless)->Unit(benchmark::kMillisecond)->Iterations(1);

// A window about half the phone's size: the full frame is read back and scaled on the worker.
void BM_ClipOfABotGameWindowSizedFrames(benchmark::State& state) {
  ClipRun run;
  for (auto _ : state) run = RecordBotGame(0.5f);
  Report(state, run);
}
BENCHMARK(BM_ClipOfABotGameWindowSizedFrames)->Unit(benchmark::kMillisecond)->Iterations(1);

}  // namespace

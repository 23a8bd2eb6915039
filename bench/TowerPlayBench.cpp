// Bot games of the tower play, headless: simulated game time per wall-clock second (without and
// with rendering at 1080 x 2340), the settle time from first contact to a sleeping tower, and the
// tower the bot reaches on each ground.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <iostream>
#include <memory>
#include <vector>

#include "bot/AutoPlayer.h"
#include "core/KbCommonAction.h"
#include "engine/device/Device.h"
#include "engine/device/DeviceProfile.h"
#include "engine/core/Engine.h"
#include "engine/core/Runtime.h"
#include "engine/services/Random.h"
#include "engine/device/Screen.h"
#include "engine/services/SettingsStore.h"
#include "engine/draw/WorldDrawBuilder.h"
#include "engine/ui/UiDrawBuilder.h"
#include "platform/headless/HeadlessRenderer.h"
#include "scenes/GameSceneBuilder.h"

namespace {

// What one PlayBot call hands back: the benchmarks turn these raw figures into counters and do no
// timing of their own. The vectors may hold different numbers of entries, since results has one
// per game and settles one per onSettled call.
struct BotRun {
  std::vector<AutoPlayer::GameResult> results;
  std::vector<double> settles;
  double gameSeconds = 0;
  double wallSeconds = 0;
  double planSeconds = 0;  // of wallSeconds, the bot choosing its drops in scratch worlds
  // Highest count among results, left at 0 when there are none.
  int best = 0;
};

// Plays bot games on one ground from a fixed seed. With a null renderer no draw list is built in
// the loop, so the timing covers the bot and the engine steps alone.
BotRun PlayBot(int games, GroundMode ground, uint64_t seed, platform::HeadlessRenderer* renderer,
               bool verbose) {
  // Declared first so that it is destroyed last, after the bot and the engine.
  engine::Runtime runtime;  // each run starts as a fresh install
  engine::Device::Use(*engine::DeviceProfile::ByName("desktop"));
  const auto& device = engine::Device::Current();
  engine::Screen::Set(device.screenWidth(), device.screenHeight(), device.dpi(), device.safeArea());
  engine::Random::Instance().Seed(seed);
  engine::Engine engine;
  // Set before LoadNow, so the scene is built with the chosen ground already in place.
  KbCommonAction::Instance()->groundMode = ground;
  engine.scenes().Register("GameScene", &GameSceneBuilder::Build);
  engine.scenes().LoadNow("GameScene");

  BotRun run;
  AutoPlayer::Options options;
  options.games = games;
  options.maxGameSeconds = 1200;
  AutoPlayer bot(engine, options, verbose ? &std::cerr : nullptr);
  // CRITTER_BENCH_SHOTS=DIR keeps a picture of every settled tower, for looking at the bot's play.
  const char* shots = std::getenv("CRITTER_BENCH_SHOTS");
  // The callback holds a reference to run, which is declared before the bot and so outlives it.
  // Pictures are drawn within the timed loop and therefore lower the reported speed. The push
  // comes first, so numbering starts at settle1.png.
  bot.onSettled = [&run, shots](double s) {
    run.settles.push_back(s);
    if (!shots) return;
    platform::HeadlessRenderer camera(0.5f);
    engine::DrawList list;
    engine::WorldDrawBuilder::Build(list);
    engine::UiDrawBuilder::Append(list);
    camera.Draw(list);
    camera.WritePng(std::string(shots) + "/settle" + std::to_string(run.settles.size()) + ".png");
  };
  // The clock starts after the scene is loaded, which keeps loading out of wallSeconds.
  const auto start = std::chrono::steady_clock::now();
  while (!bot.Finished()) {
    bot.BeforeStep();
    engine.Step();
    bot.AfterStep();
    if (renderer) {
      engine::DrawList list;
      engine::WorldDrawBuilder::Build(list);
      engine::UiDrawBuilder::Append(list);
      renderer->Draw(list);
    }
  }
  run.wallSeconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  run.gameSeconds = engine.gameTime();
  run.results = bot.results();
  run.planSeconds = bot.timing().copySeconds + bot.timing().waitSeconds;
  for (const auto& r : run.results) run.best = std::max(run.best, r.count);
  return run;
}

// Takes its values by copy, so sorting leaves the caller's order alone. It picks an existing value
// without interpolating: for 30 values and q 0.95, 28.5 is cut to index 28, the second largest.
double Quantile(std::vector<double> values, double q) {
  if (values.empty()) return 0;
  std::sort(values.begin(), values.end());
  // The clamp matters at q = 1, where the product equals the size, one past the last index.
  const size_t i = std::min(values.size() - 1, static_cast<size_t>(q * static_cast<double>(values.size())));
  return values[i];
}

// With an even number of games this is the upper middle count: 3 and 8 give 8.
int MedianCount(const BotRun& run) {
  std::vector<double> counts;
  for (const auto& r : run.results) counts.push_back(r.count);
  return static_cast<int>(Quantile(counts, 0.5));
}

// The game's own speed leaves out the bot's thinking: a player does not slow the game down.
void ReportSpeed(benchmark::State& state, const BotRun& run) {
  // For 600 game seconds in 40 wall seconds, 10 of them planning, this gives 20 and the next
  // counter 15. The floor keeps the divisor above zero.
  state.counters["game_s_per_wall_s"] = run.gameSeconds / std::max(run.wallSeconds - run.planSeconds, 1e-9);
  state.counters["with_bot_planning"] = run.gameSeconds / run.wallSeconds;
  state.counters["game_s"] = run.gameSeconds;
  state.counters["plan_wait_s"] = run.planSeconds;
}

// Being set is enough: even a value of 0 turns the bot's log on.
bool Verbose() { return std::getenv("CRITTER_BENCH_VERBOSE") != nullptr; }

void BM_BotGamesHeadless(benchmark::State& state) {
  BotRun run;
  for (auto _ : state) run = PlayBot(static_cast<int>(state.range(0)), GroundMode::Normal, 11, nullptr, Verbose());
  ReportSpeed(state, run);
  state.counters["median_count"] = MedianCount(run);
}
BENCHMARK(BM_BotGamesHeadless)->Arg(5)->Unit(benchmark::kMillisecond)->Iterations(1);

void BM_BotGamesRendered1080x2340(benchmark::State& state) {
  BotRun run;
  for (auto _ : state) {
    // Created outside PlayBot's own clock, so its setup counts in the benchmark's time but not in
    // the speed counters.
    platform::HeadlessRenderer renderer(1.0f);
    run = PlayBot(static_cast<int>(state.range(0)), GroundMode::Normal, 11, &renderer, Verbose());
  }
  ReportSpeed(state, run);
}
BENCHMARK(BM_BotGamesRendered1080x2340)->Arg(1)->Unit(benchmark::kMillisecond)->Iterations(1);

// Settle times and tower counts over many games on one ground.
void BM_BotSettleAndHeight(benchmark::State& state) {
  // The second argument picks the ground: 0 is Normal, anything else Small.
  const GroundMode ground = state.range(1) == 0 ? GroundMode::Normal : GroundMode::Small;
  BotRun run;
  for (auto _ : state) run = PlayBot(static_cast<int>(state.range(0)), ground, 29, nullptr, Verbose());
  state.counters["settle_median_s"] = Quantile(run.settles, 0.5);
  state.counters["settle_p95_s"] = Quantile(run.settles, 0.95);
  state.counters["settles"] = static_cast<double>(run.settles.size());
  state.counters["median_count"] = MedianCount(run);
  state.counters["best_count"] = run.best;
  ReportSpeed(state, run);
}
// Each pair is games, then ground. One iteration suffices, as the seed is fixed and a further run
// would overwrite the earlier one's figures.
BENCHMARK(BM_BotSettleAndHeight)->Args({100, 0})->Args({100, 1})->Args({30, 0})->Unit(benchmark::kMillisecond)->Iterations(1);

}  // namespace

// Frame cost of showing house ads in the real game scene at 1080 x 2340: critter-server with its
// default inventory on loopback, the game's stored settings in a file on disk (so the saves the
// ads ask for do reach the disk), and every frame stepped, built and drawn the way the game's
// window does it (SDL window when there is a display, e.g. under xvfb-run; SDL's software
// renderer off screen otherwise). Each case waits until the ads are loaded, then measures one
// second of frames with no ad, shows the ad, and measures the next two seconds.
// Counters: worst_ms (worst frame after the show), first_ms (the frame of the show call and the
// next one), baseline_ms (worst frame before it), and the worst step and draw parts.
// Run: xvfb-run -a -s "-screen 0 1200x2600x24" build/bench/bench/bench_ad_frames
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <memory>
#include <stdexcept>
#include <string>
#include <thread>
#include <unistd.h>
#include <vector>

#include <nlohmann/json.hpp>

#include "ads/AdmobDirector2.h"
#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/core/Runtime.h"
#include "engine/device/Device.h"
#include "engine/device/DeviceProfile.h"
#include "engine/device/Screen.h"
#include "engine/draw/WorldDrawBuilder.h"
#include "engine/services/AdNetwork.h"
#include "engine/services/BuildConfig.h"
#include "engine/services/HttpClient.h"
#include "engine/services/SettingsStore.h"
#include "engine/ui/UiDrawBuilder.h"
#include "platform/headless/HeadlessRenderer.h"
#include "platform/net/CurlHttpClient.h"
#include "platform/sdl/SdlWindow.h"
#include "platform/services/HouseAdNetwork.h"
#include "scenes/SceneRegistry.h"
#include "server/ListenAddress.h"
#include "server/ScoreServer.h"
#include "server/ServerConfig.h"
#include "server/SqliteScoreStore.h"

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

namespace {

double Ms(Clock::duration d) { return std::chrono::duration<double, std::milli>(d).count(); }

fs::path MakeTempDir() {
  std::string pattern = (fs::temp_directory_path() / "critter-adframes-XXXXXX").string();
  if (!mkdtemp(pattern.data())) throw std::runtime_error("no temporary folder");
  return pattern;
}

// critter-server's own classes with the default house-ad inventory on an ephemeral port.
class AdServer {
 public:
  explicit AdServer(const fs::path& dir) : store_((dir / "scores.db").string()) {
    critter_server::ServerConfig config;
    config.scorePayloadKeyText = "f8CFfCcN590BK9YAqy4lrcQ3nf1jmATv1qicWSVF7xTCMfzClCopZExig2jF";
    config.passwordHashIterations = 1000;
    config.accessLog = false;
    config.httpThreads = 4;
    server_ = std::make_unique<critter_server::ScoreServer>(config, store_);
    port_ = server_->Bind(*critter_server::ListenAddress::Parse("127.0.0.1:0"));
    thread_ = std::thread([this] { server_->Serve(); });
  }
  ~AdServer() {
    server_->Stop();
    thread_.join();
  }
  std::string Url() const { return "http://127.0.0.1:" + std::to_string(port_); }

 private:
  critter_server::SqliteScoreStore store_;
  std::unique_ptr<critter_server::ScoreServer> server_;
  std::thread thread_;
  int port_ = 0;
};

// The window when there is a display, else the off-screen software renderer.
class Display {
 public:
  Display() {
    try {
      window_ = std::make_unique<platform::SdlWindow>();
    } catch (const std::exception&) {
      headless_ = std::make_unique<platform::HeadlessRenderer>(1.0f);
    }
  }
  const char* kind() const { return window_ ? "window" : "offscreen"; }
  void Poll() {
    if (window_) window_->PollEvents();
  }
  void Draw(const engine::DrawList& list) {
    if (!window_) return headless_->Draw(list);
    if (!window_->NeedsDrawing(list)) return;
    window_->Draw(list);
    window_->Present();
  }
  void Wait() {
    if (window_) window_->WaitForNextFrame();
    else std::this_thread::sleep_for(std::chrono::microseconds(16667));
  }

 private:
  std::unique_ptr<platform::SdlWindow> window_;
  std::unique_ptr<platform::HeadlessRenderer> headless_;
};

struct FrameTime {
  double total = 0, step = 0, draw = 0;
};

// One game run from a fresh install: the game scene with its first animal waiting, the ads of the
// network loaded.
class AdScene {
 public:
  AdScene() : dir_(MakeTempDir()), server_(dir_) {
    engine::Device::Use(*engine::DeviceProfile::ByName("desktop"));
    const auto& device = engine::Device::Current();
    engine::Screen::Set(device.screenWidth(), device.screenHeight(), device.dpi(), device.safeArea());
    engine::BuildConfig config;
    config.MergeText(nlohmann::json{{"scoreServerBaseUrl", server_.Url()}}.dump(), "bench");
    engine::BuildConfig::SetInstance(std::move(config));
    fs::create_directories(dir_ / "data");
    engine::SettingsStore::SetInstance(engine::SettingsStore::Open(dir_ / "data"));
    http_ = std::make_unique<platform::CurlHttpClient>(platform::CurlHttpClient::Options{});
    engine::HttpClient::SetDefault(http_.get());
    network_ = std::make_unique<platform::HouseAdNetwork>(platform::HouseAdNetwork::OptionsFromBuildConfig());
    engine::AdNetwork::SetCurrent(network_.get());
    screen_ = std::make_unique<Display>();  // the window takes the device's aspect
    engine_ = std::make_unique<engine::Engine>(engine::Engine::Options{false});
    RegisterGameScenes(engine_->scenes());
    engine_->scenes().LoadNow("GameScene");
    AdmobDirector2::Instance()->AdmobSetUpFirst();
  }
  ~AdScene() {
    engine_.reset();
    engine::AdNetwork::SetCurrent(nullptr);
    network_.reset();
    engine::HttpClient::SetDefault(nullptr);
    http_->Shutdown(1);
    http_.reset();
    std::error_code ec;
    fs::remove_all(dir_, ec);
  }

  FrameTime Frame() {
    const auto start = Clock::now();
    screen_->Poll();
    engine_->Step();
    const auto stepped = Clock::now();
    engine::DrawList list;
    engine::WorldDrawBuilder::Build(list);
    engine::UiDrawBuilder::Append(list);
    screen_->Draw(list);
    const auto end = Clock::now();
    screen_->Wait();
    return {Ms(end - start), Ms(stepped - start), Ms(end - stepped)};
  }
  bool RunUntil(const std::function<bool()>& done, double seconds = 20) {
    const auto until = Clock::now() + std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(seconds));
    while (!done()) {
      if (Clock::now() > until) return false;
      Frame();
    }
    return true;
  }
  std::vector<FrameTime> Measure(int frames) {
    std::vector<FrameTime> out;
    for (int i = 0; i < frames; ++i) out.push_back(Frame());
    return out;
  }
  const char* screenKind() const { return screen_->kind(); }
  bool LoadsDone() const { return network_->pendingLoads() == 0; }

 private:
  engine::Runtime runtime_;  // first in, last out: everything below lives in it
  fs::path dir_;
  AdServer server_;
  std::unique_ptr<platform::CurlHttpClient> http_;
  std::unique_ptr<platform::HouseAdNetwork> network_;
  std::unique_ptr<Display> screen_;
  std::unique_ptr<engine::Engine> engine_;
};

double Worst(const std::vector<FrameTime>& frames, double FrameTime::*part) {
  double worst = 0;
  for (const auto& f : frames) worst = std::max(worst, f.*part);
  return worst;
}

// CRITTER_BENCH_VERBOSE=1: every frame's total, step and draw milliseconds on stderr.
void PrintFrames(const char* when, const std::vector<FrameTime>& frames) {
  for (size_t i = 0; i < frames.size(); ++i) {
    std::fprintf(stderr, "%s %zu %.1f %.1f %.1f\n", when, i, frames[i].total, frames[i].step, frames[i].draw);
  }
}

bool InterstitialReady() {
  const auto& ad = AdmobDirector2::Instance()->interstitial;
  return ad && ad->CanShow();
}

// Shows one ad in a fresh run and reports the frames around it; repeated a few times, the worst
// and the median of the runs' worst frames are reported.
void MeasureShow(benchmark::State& state, const std::function<void()>& show) {
  constexpr int kRuns = 5;
  std::vector<double> worsts, firsts, baselines, steps, draws;
  const char* kind = "";
  for (auto _ : state) {
    for (int run = 0; run < kRuns; ++run) {
      AdScene scene;
      kind = scene.screenKind();
      if (!scene.RunUntil([&] { return InterstitialReady() && scene.LoadsDone(); })) {
        state.SkipWithError("the ads did not load");
        return;
      }
      scene.Measure(60);  // the waiting animal's entrance is over
      const auto before = scene.Measure(60);
      show();
      const auto after = scene.Measure(120);
      if (std::getenv("CRITTER_BENCH_VERBOSE")) {
        PrintFrames("before", before);
        PrintFrames("after", after);
      }
      worsts.push_back(Worst(after, &FrameTime::total));
      firsts.push_back(std::max(after[0].total, after[1].total));
      baselines.push_back(Worst(before, &FrameTime::total));
      steps.push_back(Worst(after, &FrameTime::step));
      draws.push_back(Worst(after, &FrameTime::draw));
    }
  }
  auto median = [](std::vector<double> v) {
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
  };
  state.counters["worst_ms"] = *std::max_element(worsts.begin(), worsts.end());
  state.counters["worst_median_ms"] = median(worsts);
  state.counters["first_ms"] = *std::max_element(firsts.begin(), firsts.end());
  state.counters["baseline_ms"] = *std::max_element(baselines.begin(), baselines.end());
  state.counters["step_ms"] = *std::max_element(steps.begin(), steps.end());
  state.counters["draw_ms"] = *std::max_element(draws.begin(), draws.end());
  state.SetLabel(kind);
}

void BM_ShowInterstitial(benchmark::State& state) {
  MeasureShow(state, [] { AdmobDirector2::Instance()->ShowInterstitial(); });
}
BENCHMARK(BM_ShowInterstitial)->Iterations(1)->Unit(benchmark::kMillisecond);

// The rectangle loaded hidden at start, shown at game over.
void BM_ShowRectangleBanner(benchmark::State& state) {
  MeasureShow(state, [] { AdmobDirector2::Instance()->RequestRectangleBanner(false); });
}
BENCHMARK(BM_ShowRectangleBanner)->Iterations(1)->Unit(benchmark::kMillisecond);

// A rectangle too old to show: a new one is loaded and shows itself when it arrives.
void BM_LoadAndShowRectangleBanner(benchmark::State& state) {
  MeasureShow(state, [] {
    AdmobDirector2* ads = AdmobDirector2::Instance();
    ads->rectangleBannerLoadedTime = -AdmobDirector2::kRectangleFreshSeconds;
    ads->RequestRectangleBanner(false);
  });
}
BENCHMARK(BM_LoadAndShowRectangleBanner)->Iterations(1)->Unit(benchmark::kMillisecond);

void BM_ShowTopBanner(benchmark::State& state) {
  MeasureShow(state, [] { AdmobDirector2::Instance()->RequestBanner(true); });
}
BENCHMARK(BM_ShowTopBanner)->Iterations(1)->Unit(benchmark::kMillisecond);

}  // namespace

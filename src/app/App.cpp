/*
 * Takes a parsed set of options through one whole session and turns it into an exit code. Run
 * prepares configuration, replay, device and settings in that order, installs the services, builds
 * the engine and its scenes, then hands over to the headless or the windowed loop. Both loops
 * advance the game through StepFrame and ask ShouldStop when to end. The services are reached
 * through process-wide current pointers while App owns the objects behind them, so Finish writes
 * the outputs and destroys the engine before StopServices clears those pointers. A failed setup
 * exits with 2, an unwritten output with 1.
 */
#include "app/App.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <iostream>
#include <thread>

#include "bot/AutoPlayer.h"
#include "core/SaveFailureNotice.h"
#include "core/SettingsKeys.h"
#include "bot/InputRecorder.h"
#include "bot/InputReplayer.h"
#include "app/FrameStats.h"
#include "engine/device/ScreenCapture.h"
#include "app/PanelOpener.h"
#include "app/StateDump.h"
#include "ranking/KbScoreEnctyptManager.h"
#include "engine/core/Application.h"
#include "engine/services/BuildConfig.h"
#include "engine/device/Device.h"
#include "engine/device/DeviceProfile.h"
#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/device/Input.h"
#include "engine/core/SceneManager.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/SceneFader.h"
#include "engine/services/Log.h"
#include "engine/services/Random.h"
#include "engine/device/Screen.h"
#include "engine/time/MainThreadQueue.h"
#include "engine/time/Time.h"
#include "engine/services/SettingsStore.h"
#include "engine/draw/WorldDrawBuilder.h"
#include "engine/ui/UiDrawBuilder.h"
#include "engine/services/AudioBackend.h"
#include "engine/services/AdNetwork.h"
#include "engine/services/PushNotifications.h"
#include "engine/services/TrackingAuthorization.h"
#include "platform/services/CritterPushClient.h"
#include "platform/services/SimulatedTrackingPrompt.h"
#include "engine/services/HttpClient.h"
#include "engine/services/PartnerAdSdk.h"
#include "engine/services/PlayerService.h"
#include "platform/headless/HeadlessRenderer.h"
#include "platform/headless/NullAudio.h"
#include "platform/net/CurlHttpClient.h"
#include "platform/services/HouseAdNetwork.h"
#include "platform/services/LoggedPartnerAdSdk.h"
#include "platform/services/DesktopReviewFlow.h"
#include "platform/services/DesktopShareSheet.h"
#include "platform/services/FrameCaptureService.h"
#include "platform/services/GifClipRecorder.h"
#include "engine/services/ClipRecorder.h"
#include "engine/services/ReviewFlow.h"
#include "engine/services/ShareSheet.h"
#include "platform/services/CritterPlayerService.h"
#include "platform/sdl/SdlAudio.h"
#include "platform/sdl/SdlRenderer.h"
#include "engine/ui/TextMetrics.h"
#include "platform/sdl/FontTextMetrics.h"
#include "platform/sdl/SdlWindow.h"
#include "scenes/SceneObjectNames.h"
#include "scenes/SceneRegistry.h"

namespace fs = std::filesystem;

App::App(CommandLineOptions options) : options_(std::move(options)) {}

// Defined here because the header only forward-declares many of the types its unique_ptr members
// hold, and deleting them needs the full definitions.
App::~App() = default;

// A variable that is set but empty counts as unset. With XDG_DATA_HOME=/data the result is
// /data/critterstack; with only HOME=/home/a it is /home/a/.local/share/critterstack; with neither
// it is a folder relative to the working directory.
std::string App::DefaultDataDir() {
  if (const char* xdg = std::getenv("XDG_DATA_HOME"); xdg && *xdg) return std::string(xdg) + "/critterstack";
  if (const char* home = std::getenv("HOME"); home && *home) return std::string(home) + "/.local/share/critterstack";
  return ".critterstack";
}

// Loads into a local object and installs it only on success. It has to come before StartServices,
// which reads addresses and file names from the installed instance.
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

// Must follow LoadReplay, which may fill in options_.device from the recording. An empty name
// means "desktop"; an unknown one fails the run instead of falling back.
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
  // A folder that already exists is no error here, so a second run in the same place passes.
  fs::create_directories(dataDir_, ec);
  if (ec) {
    std::cerr << "critterstack: cannot create data folder " << dataDir_ << ": " << ec.message() << '\n';
    return false;
  }
  engine::SettingsStore::SetInstance(engine::SettingsStore::Open(dataDir_));
  engine::Application::SetPersistentDataPath(dataDir_);
  SaveFailureNotice::Install();
  return true;
}

int App::Run() {
  if (options_.help) {
    std::cout << CommandLine::HelpText();
    return 0;
  }
  if (options_.version) {
    std::cout << "critterstack " << engine::Device::appVersion() << '\n';
    return 0;
  }
  if (options_.listDevices) {
    for (const auto& profile : engine::DeviceProfile::All()) std::cout << profile.name << '\n';
    return 0;
  }
  // The chain stops at the first step that fails, and each step prints its own message. No service
  // or engine exists yet, so returning needs no Finish.
  if (!Configure() || !LoadReplay() || !ApplyDeviceProfile() || !OpenSettings()) return 2;
  // Leaves before Finish, so printing the settings does not save them.
  if (options_.printSettings) {
    std::cout << PrintableSettings().dump() << '\n';
    return 0;
  }

  StartServices();
  engine_ = std::make_unique<engine::Engine>(engine::Engine::Options{options_.headless});
  RegisterGameScenes(engine_->scenes());
  const std::string first = options_.scene.empty() ? FirstSceneName() : options_.scene;
  if (!engine_->scenes().HasScene(first)) {
    std::cerr << "critterstack: unknown scene '" << first << "'\n";
    return 2;
  }
  // The random generator is seeded here, before the first scene loads, so that draws made during
  // loading already belong to the repeatable sequence.
  if (!StartInputDrivers() || !OpenFrameStats()) return 2;
  engine_->scenes().LoadNow(first);
  if (const PanelOpener::Entry* panel = PanelOpener::Find(options_.openPanel)) {
    panelOpener_ = std::make_unique<PanelOpener>(*engine_, *panel);
  }
  if (options_.autoplayGames > 0) {
    AutoPlayer::Options bot;
    bot.games = options_.autoplayGames;
    // A window must never stall on the bot's thinking; a headless run must stay repeatable.
    bot.waitForPlans = options_.headless;
    autoPlayer_ = std::make_unique<AutoPlayer>(*engine_, bot, &std::cout);
  }
  // Read the payload key while the log is still on, so a missing key is reported at start.
  KbScoreEnctyptManager::Instance();

  const int code = options_.headless ? RunHeadless() : RunWindowed();
  // Finish runs whatever the loop returned, so settings are saved and services stopped even after
  // a failed window screenshot. The loop's own code then wins over the output status.
  const bool outputsWritten = Finish();
  // A screenshot or state dump that was asked for and not written is a failed run: scripts and
  // tests that read the file must not go on as if it were there.
  return code != 0 ? code : outputsWritten ? 0 : kOutputFailed;
}

nlohmann::json App::PrintableSettings() {
  // Credentials stay in the private settings file; a terminal or a bug report gets a mask.
  static const char* const kSecrets[] = {SettingsKeys::scoreserverpassword.name, SettingsKeys::zpplayfabid2.name};
  nlohmann::json all = engine::SettingsStore::Instance().AllAsJson();
  for (const char* key : kSecrets) {
    // The contains check matters: assigning through [] would add a missing key and show a hidden
    // value where none is stored.
    if (all.contains(key)) all[key] = "(hidden)";
  }
  return all;
}

// No replay file counts as success and leaves replayer_ null. A device named in the options wins
// over the recorded one, which only fills an empty name.
bool App::LoadReplay() {
  if (options_.replayFile.empty()) return true;
  replayer_ = std::make_unique<InputReplayer>();
  std::string error;
  if (!replayer_->Load(options_.replayFile, &error)) {
    std::cerr << "critterstack: cannot replay " << options_.replayFile << ": " << error << '\n';
    return false;
  }
  // A replay runs on the device it was recorded on.
  if (options_.device.empty()) options_.device = replayer_->device();
  return true;
}

// Picks one source of input and randomness: a replay comes first and ignores the record file and
// the seed option, then recording, then a plain seed.
bool App::StartInputDrivers() {
  if (replayer_) {
    replayer_->Apply();  // reseeds and plays on a memory-only copy of the recorded settings
    return true;
  }
  if (!options_.recordFile.empty()) {
    const uint64_t seed = InputRecorder::ChooseSeed(options_.seed);
    // The same seed goes to the generator and to the recorder, so the recording describes the
    // sequence this run really plays.
    engine::Random::Instance().Seed(seed);
    // Uses the same fallback as ApplyDeviceProfile, so the recorded name is the profile in use.
    const std::string device = options_.device.empty() ? "desktop" : options_.device;
    recorder_ = std::make_unique<InputRecorder>(options_.recordFile, seed, device);
    if (!recorder_->ok()) {
      std::cerr << "critterstack: cannot write " << options_.recordFile << '\n';
      return false;
    }
    return true;
  }
  // Tests whether a seed was given, not its value: a seed of 0 is used like any other.
  if (options_.seed) engine::Random::Instance().Seed(*options_.seed);
  return true;
}

void App::TapTitlePlayButton() {
  // The bot starts every run from the title like a player: a tap on the play button, repeated
  // until the fade to the game begins (taps during the title's launch wait are ignored).
  if (engine::SceneManager::ActiveSceneName() != "TitleScene" || engine::SceneFader::IsFading()) return;
  // Limits the taps to frames 10, 20, 30 and so on.
  if (engine_->frameCount() % 10 != 0) return;
  engine::GameObject* button = engine::GameObject::Find(SceneObjectNames::PlayButton);
  auto* rect = button ? button->GetComponent<engine::RectTransform>() : nullptr;
  if (!rect) return;
  const engine::Rect r = rect->ScreenRect();
  const engine::Vec2 centre{r.x + r.width / 2, r.y + r.height / 2};
  // Both halves of the tap are handed over before the same engine step. For a button at x 100 with
  // width 60 they land at x 130.
  engine::Input::PointerDown(centre);
  engine::Input::PointerUp(centre);
}

// Order matters: whatever feeds the game runs before the engine step, with the replayer first, and
// whatever looks at the result runs after it. The loops call this once for each fixed step, so a
// window catching up may call it several times per picture.
void App::StepFrame() {
  if (replayer_) replayer_->BeforeStep(*engine_);
  if (panelOpener_) panelOpener_->BeforeStep();
  if (autoPlayer_) TapTitlePlayButton();
  if (autoPlayer_) autoPlayer_->BeforeStep();
  if (push_) push_->Tick(engine_->realTime());
  engine_->Step();
  if (autoPlayer_) autoPlayer_->AfterStep();
  if (recorder_) recorder_->AfterStep(*engine_);
}

// Without a time limit, a bot or a replay, only a quit request from the game ends the run here;
// the windowed loop also ends when its window closes.
bool App::ShouldStop() const {
  if (engine::Application::QuitRequested() || QuitAfterReached()) return true;
  if (autoPlayer_ && autoPlayer_->Finished()) return true;
  return replayer_ && replayer_->Finished(*engine_);
}

int App::RunHeadless() {
  audio_ = std::make_unique<platform::NullAudio>();
  engine::AudioBackend::SetCurrent(audio_.get());
  StartCaptureServices(false);
  const auto start = std::chrono::steady_clock::now();
  // Counting starts at 1 because the frame number times the step is the time at which that frame
  // should be over.
  for (uint64_t frame = 1; !ShouldStop(); ++frame) {
    // Only unpaced runs wait here; a paced run gives loads their time through the sleep at the end
    // of the loop.
    if (!options_.realtime) WaitForAdLoads();
    if (frameStats_) frameStats_->BeginFrame();
    StepFrame();
    Lap(FrameStats::Phase::Step);
    frameCapture_->AfterHeadlessStep();
    Lap(FrameStats::Phase::Draw);
    if (frameStats_) frameStats_->EndFrame();
    // Network answers take real time; a paced run gives them the time its game time claims.
    if (options_.realtime) {
      // The deadline is counted from the start of the run, not from the last frame, so small sleep
      // errors do not add up. A late frame finds its deadline past and goes on at once, which lets
      // the run catch up.
      std::this_thread::sleep_until(start + std::chrono::duration_cast<std::chrono::steady_clock::duration>(
                                                std::chrono::duration<double>(frame * engine::Time::kFixedStep)));
    }
  }
  return 0;
}

void App::WaitForAdLoads() {
  // The virtual clock stands still while an ad is on its way, as a phone's would barely move.
  const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(kAdLoadWaitSeconds);
  while (ads_ && ads_->pendingLoads() > 0 && std::chrono::steady_clock::now() < until) {
    // Queued main-thread work ends the wait early, so the frame can go on although loads are still
    // pending. The time limit is set anew on each call and bounds the wait of one frame, not of a
    // whole load.
    if (engine::MainThreadQueue::Instance().PendingCount() > 0) return;
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
}

// Called by both loops once audio is set, with the clipboard only for a window; a headless run
// passes the share sheet an empty writer.
void App::StartCaptureServices(bool withClipboard) {
  platform::GifClipRecorder::Options clipOptions;
  clipOptions.finishOnStop = options_.headless;
  clips_ = std::make_unique<platform::GifClipRecorder>(dataDir_, clipOptions);
  platform::DesktopShareSheet::ClipboardWriter clipboard;
  if (withClipboard) clipboard = platform::DesktopShareSheet::SdlClipboard();
  shareSheet_ = std::make_unique<platform::DesktopShareSheet>(std::string{}, std::move(clipboard));
  reviewFlow_ = std::make_unique<platform::DesktopReviewFlow>(
      engine::BuildConfig::Instance().GetString("storePageUrlAndroid", ""));
  // Gets a bare pointer to clips_, so clips_ must outlive it; StopServices destroys them in that
  // order. A render scale of 0 or less becomes 1.
  frameCapture_ = std::make_unique<platform::FrameCaptureService>(clips_.get(), &App::BuildFrame,
                                                                  options_.renderScale > 0 ? options_.renderScale : 1.0f);
  engine::ClipRecorder::SetCurrent(clips_.get());
  engine::ShareSheet::SetCurrent(shareSheet_.get());
  engine::ReviewFlow::SetCurrent(reviewFlow_.get());
}

void App::StartServices() {
  textMetrics_ = std::make_unique<platform::FontTextMetrics>();
  engine::TextMetrics::SetCurrent(textMetrics_.get());
  platform::CurlHttpClient::Options http;
  http.caFile = engine::BuildConfig::Instance().GetString("caFile", "");
  // Created before the push client, which is handed a reference to it.
  http_ = std::make_unique<platform::CurlHttpClient>(http);
  engine::HttpClient::SetDefault(http_.get());
  ads_ = std::make_unique<platform::HouseAdNetwork>(platform::HouseAdNetwork::OptionsFromBuildConfig());
  engine::AdNetwork::SetCurrent(ads_.get());
  for (int i = 0; i < 2; ++i) {
    partnerAds_[i] = std::make_unique<platform::LoggedPartnerAdSdk>(i == 0 ? "first" : "second");
    engine::PartnerAdSdk::SetNetwork(i, partnerAds_[i].get());
  }

  const engine::BuildConfig& config = engine::BuildConfig::Instance();
  platform::CritterPushClient::Options push;
  // Falls back in two stages: the push address, then the score server's address, then an empty
  // string. The install file lies in dataDir_, so OpenSettings must have run.
  push.baseUrl = config.GetString("pushServiceUrl", config.GetString("scoreServerBaseUrl", ""));
  push.installFile = std::filesystem::path(dataDir_) / "push-install.json";
  push_ = std::make_unique<platform::CritterPushClient>(*http_, push);
  engine::PushNotifications::SetCurrent(push_.get());
  tracking_ = std::make_unique<platform::SimulatedTrackingPrompt>();
  engine::TrackingAuthorization::SetCurrent(tracking_.get());
  playerService_ = std::make_unique<platform::CritterPlayerService>(platform::CritterPlayerService::OptionsFromBuildConfig());
  engine::PlayerService::SetDefault(playerService_.get());
}

// Undoes StartServices and StartCaptureServices. Each current pointer is cleared before its object
// is destroyed, so none is left dangling. The engine must already be gone.
void App::StopServices() {
  engine::ClipRecorder::SetCurrent(nullptr);
  engine::ShareSheet::SetCurrent(nullptr);
  engine::ReviewFlow::SetCurrent(nullptr);
  frameCapture_.reset();
  reviewFlow_.reset();
  shareSheet_.reset();
  clips_.reset();
  // Results sent just before quitting still get a few seconds to arrive.
  engine::AdNetwork::SetCurrent(nullptr);
  for (int i = 0; i < 2; ++i) engine::PartnerAdSdk::SetNetwork(i, nullptr);
  // Comes before push_ is destroyed, while http_ itself is freed only after push_, which was given
  // a reference to it. The wait is limited to kQuitGraceSeconds, 3 seconds.
  if (http_) http_->Shutdown(kQuitGraceSeconds);
  engine::PushNotifications::SetCurrent(nullptr);
  engine::TrackingAuthorization::SetCurrent(nullptr);
  push_.reset();
  tracking_.reset();
  engine::PlayerService::SetDefault(nullptr);
  engine::HttpClient::SetDefault(nullptr);
  engine::AudioBackend::SetCurrent(nullptr);
  ads_.reset();
  for (auto& sdk : partnerAds_) sdk.reset();
  playerService_.reset();
  http_.reset();
  audio_.reset();
  engine::TextMetrics::SetCurrent(nullptr);
  textMetrics_.reset();
}

// An unset limit never stops the run. The tiny tolerance covers rounding in the game clock: with a
// limit of 2 seconds, a clock at 1.9999999999 counts as there, where an exact test would run one
// more step.
bool App::QuitAfterReached() const {
  return options_.quitAfterSeconds && engine_->gameTime() >= *options_.quitAfterSeconds - 1e-9;
}

int App::RunWindowed() {
  platform::SdlWindow::Options windowOptions;
  windowOptions.softwareRenderer = options_.softwareRenderer;
  platform::SdlWindow window(windowOptions);
  if (frameStats_) std::cerr << "renderer: " << window.rendererName() << '\n';
  // When no sound device opens, silent audio takes its place, so the backend pointer is set in
  // either case.
  if (auto sdlAudio = platform::SdlAudio::Open()) audio_ = std::move(sdlAudio);
  else audio_ = std::make_unique<platform::NullAudio>();
  engine::AudioBackend::SetCurrent(audio_.get());
  StartCaptureServices(true);
  window.onPause = [this](bool paused) {
    engine_->SetPaused(paused);
    // Saved on pause as well as in Finish, because a program in the background may be ended
    // without reaching its normal exit.
    if (paused) engine::SettingsStore::Instance().Save();
  };

  using Clock = std::chrono::steady_clock;
  auto last = Clock::now();
  // Real time not yet played as game steps, in seconds. It carries the remainder from one pass to
  // the next.
  double owed = 0;
  if (frameStats_) frameStats_->BeginFrame();
  while (!ShouldStop()) {
    if (!window.PollEvents() || window.closed()) break;
    window.SetTargetFrameRate(engine::Application::targetFrameRate);
    const auto now = Clock::now();
    owed += std::chrono::duration<double>(now - last).count();
    last = now;
    // Game time moves in fixed steps; after a stall, catch up a little rather than all at once.
    owed = std::min(owed, 4.0 * engine::Time::kFixedStep);
    Lap(FrameStats::Phase::Input);
    // With 2.5 steps owed, two run and 0.5 is carried over; after a long stall the cap allows
    // four. The body runs at least once, so 0.4 steps owed becomes -0.6, which the next pass
    // starts from. ShouldStop is asked between steps so that catching up does not run past the
    // end.
    do {
      StepFrame();
      owed -= engine::Time::kFixedStep;
    } while (owed >= engine::Time::kFixedStep && !ShouldStop());
    Lap(FrameStats::Phase::Step);
    // Built once after all the steps of this pass, so steps made only to catch up are not drawn.
    const engine::DrawList list = BuildFrame();
    Lap(FrameStats::Phase::Build);
    // A frame that shows nothing new is left out: an idle window then costs next to nothing.
    // A frame the clip or a screenshot takes is drawn all the same (an OpenGL back buffer does
    // not keep the last frame).
    if (window.NeedsDrawing(list) || frameCapture_->Wanted()) {
      // A screenshot the game asked for shows every picture and label, not their stand-ins.
      if (engine::ScreenCapture::HasPending()) window.renderer().FinishBackgroundWork();
      window.Draw(list);
      // Has to sit between Draw and Present, while the back buffer still holds this frame.
      frameCapture_->AfterWindowDraw(window.renderer());
      Lap(FrameStats::Phase::Draw);
      window.Present();
      Lap(FrameStats::Phase::Present);
    }
    // The frame is closed before the wait and the next one opened after it, which keeps idle time
    // out of the statistics.
    if (frameStats_) frameStats_->EndFrame();
    window.WaitForNextFrame();
    if (frameStats_) frameStats_->BeginFrame();
  }
  // Taken here and not in Finish because the window is local to this method. The frame is drawn
  // afresh, since the last pass may have skipped drawing.
  if (!options_.screenshotFile.empty()) {
    window.renderer().FinishBackgroundWork();
    window.Draw(BuildFrame());
    if (!window.renderer().WritePng(options_.screenshotFile)) {
      std::cerr << "critterstack: cannot write screenshot " << options_.screenshotFile << '\n';
      return kOutputFailed;
    }
  }
  return 0;
}

// Static, so that it can be passed to the capture service as a plain function. It reads the live
// scene, so it must be called before engine_ is destroyed.
engine::DrawList App::BuildFrame() {
  engine::DrawList list;
  engine::WorldDrawBuilder::Build(list);
  engine::UiDrawBuilder::Append(list);
  return list;
}

// The headless way to a screenshot, with a renderer made for this one picture. A false result
// travels through Finish to exit code 1.
bool App::WriteScreenshot(const std::string& path) {
  platform::HeadlessRenderer renderer(options_.renderScale > 0 ? options_.renderScale : 1.0f);
  renderer.Draw(BuildFrame());
  ReportFirstFrame();
  if (!renderer.WritePng(path)) {
    std::cerr << "critterstack: cannot write screenshot " << path << '\n';
    return false;
  }
  return true;
}

// The variable only has to exist; even an empty value turns the report on. The clock starts when
// the App object is constructed.
void App::ReportFirstFrame() const {
  // For the start-up benchmark: time from process start to the first drawn frame, before the PNG
  // encoder (which costs more than everything else together) runs.
  if (!std::getenv("CRITTER_REPORT_FIRST_FRAME")) return;
  const double ms = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - processStart_).count();
  std::fprintf(stderr, "first frame after %.1f ms\n", ms);
}

// Does nothing without statistics, so the loops can mark their phases unconditionally.
void App::Lap(FrameStats::Phase phase) {
  if (frameStats_) frameStats_->Lap(phase);
}

// No file name means success with frameStats_ left null, which the loops test before each use.
bool App::OpenFrameStats() {
  if (options_.frameStatsFile.empty()) return true;
  frameStats_ = std::make_unique<FrameStats>(options_.frameStatsFile);
  if (frameStats_->ok()) return true;
  std::cerr << "critterstack: cannot write " << options_.frameStatsFile << '\n';
  return false;
}

// A failed output only clears the result; the remaining outputs, the save and the shutdown still
// happen.
bool App::Finish() {
  if (frameStats_) std::cerr << frameStats_->Finish().ToString() << '\n';
  bool written = true;
  // A windowed run has already written its screenshot in RunWindowed.
  if (!options_.screenshotFile.empty() && options_.headless) written = WriteScreenshot(options_.screenshotFile);
  if (!options_.dumpStateFile.empty()) {
    std::string error;
    if (!StateDump::WriteFile(options_.dumpStateFile, &error)) {
      std::cerr << "critterstack: " << error << '\n';
      written = false;
    }
  }
  // The recorder needs the engine to close, so this comes before engine_ is reset.
  if (recorder_) recorder_->Close(*engine_);
  engine::SettingsStore::Instance().Save();
  if (autoPlayer_) std::cerr << "bot timing: " << autoPlayer_->timing().ToJson() << '\n';
  // The bot and the panel opener were built with a reference to the engine and therefore go first.
  // The services stop last, so they are still in place while the engine is torn down.
  autoPlayer_.reset();
  panelOpener_.reset();
  engine_.reset();
  StopServices();
  return written;
}

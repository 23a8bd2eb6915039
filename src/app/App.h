#pragma once

#include <array>
#include <chrono>
#include <memory>
#include <string>

#include "app/CommandLine.h"
#include "app/FrameStats.h"
#include "engine/core/Runtime.h"
#include "engine/draw/DrawList.h"

#include <nlohmann/json.hpp>

namespace platform {
class HouseAdNetwork;
class LoggedPartnerAdSdk;
}  // namespace platform

class AutoPlayer;
class InputRecorder;
class InputReplayer;
class PanelOpener;

namespace platform {
class DesktopReviewFlow;
class DesktopShareSheet;
class FrameCaptureService;
class GifClipRecorder;
}

namespace engine {
class AudioBackend;
class Engine;
class HttpClient;
class PlayerService;
}
namespace platform {
class CritterPushClient;
class FontTextMetrics;
class SimulatedTrackingPrompt;
}  // namespace platform

// Wires a platform to the engine: configuration, device profile, stored settings, scenes, the
// frame loop, and what happens at exit (saving, the state dump, the screenshot).
class App {
 public:
  explicit App(CommandLineOptions options);
  ~App();
  // Returns the process exit code.
  int Run();

  static std::string DefaultDataDir();

 private:
  bool Configure();
  bool ApplyDeviceProfile();
  bool OpenSettings();
  int RunHeadless();
  int RunWindowed();
  // Writes the outputs asked for and shuts down; false when an output could not be written.
  bool Finish();
  void StartServices();
  void WaitForAdLoads();
  void StartCaptureServices(bool withClipboard);
  void StopServices();
  bool QuitAfterReached() const;
  bool LoadReplay();
  bool StartInputDrivers();
  // One frame with the bot, the recorder and the replayer around it.
  void StepFrame();
  bool ShouldStop() const;
  void TapTitlePlayButton();
  static nlohmann::json PrintableSettings();
  static engine::DrawList BuildFrame();
  bool WriteScreenshot(const std::string& path);
  void ReportFirstFrame() const;
  bool OpenFrameStats();
  void Lap(FrameStats::Phase phase);

  // First member: every other part of the app lives inside this run's app-wide state.
  engine::Runtime runtime_;
  CommandLineOptions options_;
  std::string dataDir_;
  static constexpr double kQuitGraceSeconds = 3.0;
  static constexpr int kAdLoadWaitSeconds = 5;
  // Exit status of a run whose screenshot or state dump could not be written.
  static constexpr int kOutputFailed = 1;

  std::unique_ptr<platform::FontTextMetrics> textMetrics_;
  std::unique_ptr<engine::HttpClient> http_;
  std::unique_ptr<platform::HouseAdNetwork> ads_;
  std::array<std::unique_ptr<platform::LoggedPartnerAdSdk>, 2> partnerAds_;
  std::unique_ptr<platform::CritterPushClient> push_;
  std::unique_ptr<platform::SimulatedTrackingPrompt> tracking_;
  std::unique_ptr<engine::PlayerService> playerService_;
  std::unique_ptr<engine::AudioBackend> audio_;
  std::unique_ptr<platform::GifClipRecorder> clips_;
  std::unique_ptr<platform::DesktopShareSheet> shareSheet_;
  std::unique_ptr<platform::DesktopReviewFlow> reviewFlow_;
  std::unique_ptr<platform::FrameCaptureService> frameCapture_;
  std::unique_ptr<engine::Engine> engine_;
  std::unique_ptr<AutoPlayer> autoPlayer_;
  std::unique_ptr<InputRecorder> recorder_;
  std::unique_ptr<InputReplayer> replayer_;
  std::unique_ptr<FrameStats> frameStats_;
  std::unique_ptr<PanelOpener> panelOpener_;
  std::chrono::steady_clock::time_point processStart_ = std::chrono::steady_clock::now();
};

#pragma once

#include <array>
#include <chrono>
#include <cstdint>
#include <fstream>
#include <string>
#include <vector>

// Where each frame's time goes (--frame-stats FILE): one CSV row a frame with the milliseconds
// spent reading input, stepping the engine, building the draw list, drawing and presenting, and a
// summary line at exit. Waiting for the next frame's turn is not counted: it is not work.
// Each row also gives the processor time the game thread itself used in those phases: a frame
// much longer than its processor time waited (for the display server, or for a processor on a
// busy machine) rather than worked.
class FrameStats {
 public:
  enum class Phase { Input, Step, Build, Draw, Present };
  static constexpr int kPhases = 5;

  struct Summary {
    size_t frames = 0;
    double median = 0, p99 = 0, worst = 0;  // milliseconds of work per frame
    size_t over16_7 = 0, over20 = 0;
    double cpuMedian = 0, cpuWorst = 0;  // processor time of the game thread per frame
    size_t cpuOver20 = 0;
    std::string ToString() const;
  };
  // Summary of per-frame totals and processor times in milliseconds (`cpu` may be empty).
  static Summary Summarize(std::vector<double> totals, std::vector<double> cpu = {});

  explicit FrameStats(const std::string& path);
  bool ok() const { return static_cast<bool>(out_); }

  // Starts timing a frame; each Lap gives the time since the last mark to `phase`.
  void BeginFrame();
  void Lap(Phase phase);
  // Leaves out the time since the last mark (the wait for the frame's turn).
  void Skip();
  void EndFrame();

  Summary Finish() const { return Summarize(totals_, cpu_); }

 private:
  using Clock = std::chrono::steady_clock;
  std::ofstream out_;
  static double ThreadCpuMs();
  std::array<double, kPhases> phases_{};
  Clock::time_point mark_;
  double cpuMark_ = 0, cpuFrame_ = 0;
  std::vector<double> totals_, cpu_;
  uint64_t frame_ = 0;
};

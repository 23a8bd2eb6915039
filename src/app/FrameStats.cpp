/*
 * Splits each frame's time among its phases on two clocks, elapsed time and the thread's processor
 * time. A frame is BeginFrame, then Lap after each phase, with Skip after any wait, and finally
 * EndFrame, which writes the row and keeps the totals. Those stored totals are what Summarize
 * later sorts into medians, percentiles and counts.
 */
#include "app/FrameStats.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <ctime>
#include <numeric>

namespace {

// The input must be sorted and not empty. With 250 frames and q = 0.99 the rank is ceil(247.5) =
// 248, which is index 247.
double Rank(const std::vector<double>& sorted, double q) {
  // Nearest rank: the smallest value with at least q of the frames at or below it.
  const auto rank = static_cast<size_t>(std::ceil(q * static_cast<double>(sorted.size())));
  return sorted[std::clamp<size_t>(rank, 1, sorted.size()) - 1];
}

// Needs sorted, non-empty input; with four values it averages indices 1 and 2.
double Median(const std::vector<double>& sorted) {
  const size_t n = sorted.size();
  return n % 2 ? sorted[n / 2] : (sorted[n / 2 - 1] + sorted[n / 2]) / 2;
}

size_t CountOver(const std::vector<double>& values, double limit) {
  return static_cast<size_t>(std::count_if(values.begin(), values.end(), [limit](double t) { return t > limit; }));
}

}  // namespace

std::string FrameStats::Summary::ToString() const {
  char line[300];
  std::snprintf(line, sizeof line,
                "frame stats: %zu frames, median %.2f ms, p99 %.2f ms, worst %.2f ms, over 16.7 ms: %zu, "
                "over 20 ms: %zu; game thread cpu: median %.2f ms, worst %.2f ms, over 20 ms: %zu",
                frames, median, p99, worst, over16_7, over20, cpuMedian, cpuWorst, cpuOver20);
  return line;
}

// Takes its vectors by value because it sorts them, so the caller's frame order survives. Empty
// input leaves the matching fields at zero and keeps Median and Rank from indexing nothing.
FrameStats::Summary FrameStats::Summarize(std::vector<double> totals, std::vector<double> cpu) {
  Summary s;
  s.frames = totals.size();
  if (totals.empty()) return s;
  std::sort(totals.begin(), totals.end());
  s.median = Median(totals);
  s.p99 = Rank(totals, 0.99);
  s.worst = totals.back();
  s.over16_7 = CountOver(totals, 16.7);
  s.over20 = CountOver(totals, 20.0);
  if (cpu.empty()) return s;
  std::sort(cpu.begin(), cpu.end());
  s.cpuMedian = Median(cpu);
  s.cpuWorst = cpu.back();
  s.cpuOver20 = CountOver(cpu, 20.0);
  return s;
}

// The clock belongs to the calling thread, so all marks of a frame must be taken on the same one.
double FrameStats::ThreadCpuMs() {
  timespec now{};
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
  return static_cast<double>(now.tv_sec) * 1e3 + static_cast<double>(now.tv_nsec) / 1e6;
}

FrameStats::FrameStats(const std::string& path) : out_(path, std::ios::trunc) {
  if (out_) out_ << "frame,input_ms,step_ms,build_ms,draw_ms,present_ms,total_ms,cpu_ms\n";
}

void FrameStats::BeginFrame() {
  phases_.fill(0);
  cpuFrame_ = 0;
  mark_ = Clock::now();
  cpuMark_ = ThreadCpuMs();
}

void FrameStats::Lap(Phase phase) {
  const Clock::time_point now = Clock::now();
  const double cpuNow = ThreadCpuMs();
  // Adds rather than assigns, so a phase timed twice in a frame gets the sum. The same reading
  // becomes the next mark, leaving no gap between laps.
  phases_[static_cast<size_t>(phase)] += std::chrono::duration<double, std::milli>(now - mark_).count();
  cpuFrame_ += cpuNow - cpuMark_;
  mark_ = now;
  cpuMark_ = cpuNow;
}

void FrameStats::Skip() {
  mark_ = Clock::now();
  cpuMark_ = ThreadCpuMs();
}

void FrameStats::EndFrame() {
  // Summing the phases, instead of subtracting the start time, is what keeps skipped time out of
  // the total.
  const double total = std::accumulate(phases_.begin(), phases_.end(), 0.0);
  totals_.push_back(total);
  cpu_.push_back(cpuFrame_);
  char row[200];
  std::snprintf(row, sizeof row, "%llu,%.3f,%.3f,%.3f,%.3f,%.3f,%.3f,%.3f\n",
                static_cast<unsigned long long>(frame_++), phases_[0], phases_[1], phases_[2], phases_[3], phases_[4],
                total, cpuFrame_);
  out_ << row;
}

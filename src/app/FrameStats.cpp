#include "app/FrameStats.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <numeric>

namespace {

double Rank(const std::vector<double>& sorted, double q) {
  // Nearest rank: the smallest value with at least q of the frames at or below it.
  const auto rank = static_cast<size_t>(std::ceil(q * static_cast<double>(sorted.size())));
  return sorted[std::clamp<size_t>(rank, 1, sorted.size()) - 1];
}

}  // namespace

std::string FrameStats::Summary::ToString() const {
  char line[200];
  std::snprintf(line, sizeof line,
                "frame stats: %zu frames, median %.2f ms, p99 %.2f ms, worst %.2f ms, over 16.7 ms: %zu, "
                "over 20 ms: %zu",
                frames, median, p99, worst, over16_7, over20);
  return line;
}

FrameStats::Summary FrameStats::Summarize(std::vector<double> totals) {
  Summary s;
  s.frames = totals.size();
  if (totals.empty()) return s;
  std::sort(totals.begin(), totals.end());
  const size_t n = totals.size();
  s.median = n % 2 ? totals[n / 2] : (totals[n / 2 - 1] + totals[n / 2]) / 2;
  s.p99 = Rank(totals, 0.99);
  s.worst = totals.back();
  s.over16_7 = static_cast<size_t>(std::count_if(totals.begin(), totals.end(), [](double t) { return t > 16.7; }));
  s.over20 = static_cast<size_t>(std::count_if(totals.begin(), totals.end(), [](double t) { return t > 20.0; }));
  return s;
}

FrameStats::FrameStats(const std::string& path) : out_(path, std::ios::trunc) {
  if (out_) out_ << "frame,input_ms,step_ms,build_ms,draw_ms,present_ms,total_ms\n";
}

void FrameStats::BeginFrame() {
  phases_.fill(0);
  mark_ = Clock::now();
}

void FrameStats::Lap(Phase phase) {
  const Clock::time_point now = Clock::now();
  phases_[static_cast<size_t>(phase)] += std::chrono::duration<double, std::milli>(now - mark_).count();
  mark_ = now;
}

void FrameStats::Skip() { mark_ = Clock::now(); }

void FrameStats::EndFrame() {
  const double total = std::accumulate(phases_.begin(), phases_.end(), 0.0);
  totals_.push_back(total);
  char row[160];
  std::snprintf(row, sizeof row, "%llu,%.3f,%.3f,%.3f,%.3f,%.3f,%.3f\n", static_cast<unsigned long long>(frame_++),
                phases_[0], phases_[1], phases_[2], phases_[3], phases_[4], total);
  out_ << row;
}

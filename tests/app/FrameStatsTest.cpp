/*
 * Checks the frame timer in two ways. The first test feeds hand-made lists of frame times to the
 * static summary and compares the statistics. The second drives a live recorder through two frames
 * in the order begin, laps, end, then finish, and reads back the CSV it wrote to check that the
 * columns agree with each other.
 */
#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "app/FrameStats.h"

namespace {

TEST(FrameStatsTest, SummaryCountsSlowFramesAndSeparatesTheThreadsOwnTime) {
  struct Case {
    const char* name;
    std::vector<double> totals, cpu;
    double median, p99, worst;
    size_t over16_7, over20;
    double cpuMedian, cpuWorst;
    size_t cpuOver20;
  };
  std::vector<double> hundred(100, 1.0);
  hundred[98] = 30;  // the 99th frame of 100 is the p99
  hundred[99] = 40;
  // An even count takes the mean of the two middle values: 16.7, 16.8, 20.0, 20.1 gives (16.8 +
  // 20.0) / 2 = 18.4. The same row has three frames over 16.7 and one over 20, because a frame
  // exactly on a limit does not count.
  const Case cases[] = {
      {"no frames", {}, {}, 0, 0, 0, 0, 0, 0, 0, 0},
      {"odd count", {3, 1, 2}, {}, 2, 3, 3, 0, 0, 0, 0, 0},
      {"even count", {4, 1, 3, 2}, {}, 2.5, 4, 4, 0, 0, 0, 0, 0},
      {"limits are exclusive", {16.7, 16.8, 20.0, 20.1}, {}, 18.4, 20.1, 20.1, 3, 1, 0, 0, 0},
      {"p99 by nearest rank", hundred, {}, 1, 30, 40, 2, 2, 0, 0, 0},
      {"a long frame that mostly waited", {2, 25, 3}, {1.5, 4, 2}, 3, 25, 25, 1, 1, 2, 4, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const FrameStats::Summary s = FrameStats::Summarize(c.totals, c.cpu);
    EXPECT_EQ(s.frames, c.totals.size());
    EXPECT_DOUBLE_EQ(s.median, c.median);
    EXPECT_DOUBLE_EQ(s.p99, c.p99);
    EXPECT_DOUBLE_EQ(s.worst, c.worst);
    EXPECT_EQ(s.over16_7, c.over16_7);
    EXPECT_EQ(s.over20, c.over20);
    EXPECT_DOUBLE_EQ(s.cpuMedian, c.cpuMedian);
    EXPECT_DOUBLE_EQ(s.cpuWorst, c.cpuWorst);
    EXPECT_EQ(s.cpuOver20, c.cpuOver20);
  }
}

TEST(FrameStatsTest, EachFrameIsARowOfPhasesTotalAndProcessorTime) {
  // The process id keeps test runs going on at the same time from writing to one file.
  const auto path =
      std::filesystem::temp_directory_path() / ("critter_frame_stats_" + std::to_string(::getpid()) + ".csv");
  {
    FrameStats stats(path.string());
    ASSERT_TRUE(stats.ok());
    for (int frame = 0; frame < 2; ++frame) {
      stats.BeginFrame();
      stats.Lap(FrameStats::Phase::Input);
      // Busy work the thread's own clock sees.
      volatile double sink = 0;
      // The volatile sink keeps the compiler from dropping the loop, which would leave cpu_ms with
      // almost nothing to measure.
      for (int i = 0; i < 200000; ++i) sink = sink + i * 0.5;
      stats.Lap(FrameStats::Phase::Step);
      stats.Skip();
      stats.Lap(FrameStats::Phase::Present);
      stats.EndFrame();
    }
    EXPECT_EQ(stats.Finish().frames, 2u);
  }
  std::ifstream in(path);
  std::string line;
  std::getline(in, line);
  EXPECT_EQ(line, "frame,input_ms,step_ms,build_ms,draw_ms,present_ms,total_ms,cpu_ms");
  int rows = 0;
  while (std::getline(in, line)) {
    std::vector<double> fields;
    std::stringstream row(line);
    for (std::string field; std::getline(row, field, ',');) fields.push_back(std::stod(field));
    // Fatal, because the checks below index up to fields[7].
    ASSERT_EQ(fields.size(), 8u) << line;
    EXPECT_EQ(fields[0], rows);
    EXPECT_NEAR(fields[6], fields[1] + fields[2] + fields[3] + fields[4] + fields[5], 0.01);
    EXPECT_GT(fields[7], 0) << "the busy step used processor time";
    EXPECT_LE(fields[7], fields[6] + 0.01) << "a thread cannot use more processor time than passed";
    ++rows;
  }
  EXPECT_EQ(rows, 2);
  std::filesystem::remove(path);
}

}  // namespace

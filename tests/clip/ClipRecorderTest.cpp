#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <memory>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "engine/time/MainThreadQueue.h"
#include "platform/services/ClipFrameSelector.h"
#include "platform/services/GifClipFile.h"
#include "platform/services/GifClipRecorder.h"
#include "services/ServicesTestSupport.h"

using engine::ClipOverflow;
using engine::ClipRecordingSettings;
using platform::ClipFrameSelector;
using platform::GifClipRecorder;

namespace {

std::vector<double> TimesOf(const ClipFrameSelector& selector) {
  std::vector<double> times;
  for (const auto& frame : selector.frames()) times.push_back(frame.time);
  return times;
}

bool Has(const std::vector<double>& times, double t) {
  for (double x : times) {
    if (std::abs(x - t) < 1e-9) return true;
  }
  return false;
}

// A picture of the clip's size with a coloured block that moves with `step`, over a sky gradient.
engine::RasterImage TestFrame(int step, int width = 320, int height = 693) {
  engine::RasterImage image;
  image.width = width;
  image.height = height;
  image.rgba.resize(static_cast<size_t>(width) * height * 4);
  for (int y = 0; y < height; ++y) {
    for (int x = 0; x < width; ++x) {
      uint8_t* p = &image.rgba[(static_cast<size_t>(y) * width + x) * 4];
      const bool block = x >= step * 5 && x < step * 5 + 60 && y >= 300 && y < 360;
      p[0] = block ? 240 : static_cast<uint8_t>(140 + y * 60 / height);
      p[1] = block ? 120 : static_cast<uint8_t>(200 + y * 40 / height);
      p[2] = block ? 40 : 245;
      p[3] = 255;
    }
  }
  return image;
}

void Fill(platform::RgbaImage& into, const engine::RasterImage& image) {
  into.width = image.width;
  into.height = image.height;
  into.pixels = image.rgba;
  into.bgra = false;
}

nlohmann::json ReadWithPillow(const std::string& path) {
  const std::string command = "/usr/bin/python3 " CRITTER_SOURCE_DIR "/tests/clip/read_gif.py '" + path + "'";
  std::unique_ptr<FILE, int (*)(FILE*)> pipe(popen(command.c_str(), "r"), pclose);
  std::string out;
  char buffer[4096];
  while (pipe && fgets(buffer, sizeof buffer, pipe.get())) out += buffer;
  return nlohmann::json::parse(out, nullptr, false);
}

}  // namespace

// The capture moments of a 50-drop game: the start, then for each animal the cloud, its name
// (forced) and the frame 0.7 s after it was placed, then the three forced frames of the game over.
TEST(ClipFrameSelectorTest, FiftyDropGameKeepsAtMostFiftyFramesSpreadOverTheWholeGame) {
  ClipFrameSelector selector{ClipRecordingSettings{}};
  const double start = 0.2;
  selector.Offer(start, false, ClipOverflow::Timelapse);
  double t = 1.0;
  for (int drop = 0; drop < 50; ++drop, t += 3.7) {
    selector.Offer(t, false, ClipOverflow::Timelapse);
    selector.Offer(t + 0.2, true, ClipOverflow::Timelapse);
    selector.Offer(t + 0.9, false, ClipOverflow::Timelapse);
  }
  const double end = t + 1.5;
  for (double moment : {end, end + 0.4, end + 0.6}) selector.Offer(moment, true, ClipOverflow::Timelapse);

  const std::vector<double> times = TimesOf(selector);
  ASSERT_LE(times.size(), 50u);
  EXPECT_GE(times.size(), 48u);
  EXPECT_DOUBLE_EQ(times.front(), start);
  for (double moment : {end, end + 0.4, end + 0.6}) EXPECT_TRUE(Has(times, moment)) << moment;
  // Every tenth of the game keeps its share of frames: no stretch of the game is left out.
  const double span = end + 0.6 - start;
  for (int tenth = 0; tenth < 10; ++tenth) {
    const double from = start + span * tenth / 10, to = start + span * (tenth + 1) / 10;
    int inside = 0;
    for (double x : times) inside += x >= from && x < to;
    EXPECT_GE(inside, 3) << "tenth " << tenth;
  }
}

TEST(ClipFrameSelectorTest, CaptureRateAndForcedFrames) {
  struct Case {
    double time;
    bool forced;
    bool taken;
  };
  // 10 frames per second: an unforced capture needs 0.1 s since the last frame taken.
  const Case cases[] = {
      {0.00, false, true}, {0.05, false, false}, {0.10, false, true}, {0.12, true, true},
      {0.15, false, false}, {0.22, false, true}, {0.23, true, true},  {0.23, true, true},
  };
  ClipFrameSelector selector{ClipRecordingSettings{}};
  for (const Case& c : cases) {
    const auto decision = selector.Offer(c.time, c.forced, ClipOverflow::Timelapse);
    EXPECT_EQ(decision.added.has_value(), c.taken) << c.time << (c.forced ? " forced" : "");
  }
}

TEST(ClipFrameSelectorTest, OverflowStrategies) {
  ClipRecordingSettings settings;
  settings.maxFrames = 4;
  struct Case {
    ClipOverflow overflow;
    std::vector<double> kept;
  };
  const Case cases[] = {
      // Spread out: the start and the newest stay, the frames between thin out.
      {ClipOverflow::Timelapse, {0, 4, 7, 8}},
      {ClipOverflow::KeepLatest, {5, 6, 7, 8}},
  };
  for (const Case& c : cases) {
    ClipFrameSelector selector{settings};
    std::vector<uint64_t> dropped;
    for (int i = 0; i <= 8; ++i) {
      auto decision = selector.Offer(i, false, c.overflow);
      dropped.insert(dropped.end(), decision.dropped.begin(), decision.dropped.end());
    }
    EXPECT_EQ(TimesOf(selector), c.kept);
    EXPECT_EQ(dropped.size(), 5u);  // every frame that left was reported once
  }
}

// Plays one recording of `frames` frames through the recorder as the app does: ask, deliver the
// drawn frame, and stop; then waits for the worker and hands the finished clip to the game thread.
class GifClipRecorderTest : public ::testing::Test {
 protected:
  void Record(GifClipRecorder& recorder, int frames) {
    recorder.StartRecording(ClipRecordingSettings{});
    for (int i = 0; i < frames; ++i) {
      now_ += 0.5;
      recorder.CaptureFrame(i % 3 == 0);
      recorder.DeliverFrame([i](platform::RgbaImage& into) { Fill(into, TestFrame(i)); });
    }
    recorder.StopRecording();
    recorder.WaitForWorker();
    engine::MainThreadQueue::Instance().Drain();
  }
  GifClipRecorder::Options options() {
    GifClipRecorder::Options o;
    o.clock = [this] { return now_; };
    return o;
  }

  services_test::TempFolder folder_;
  double now_ = 0;
};

TEST_F(GifClipRecorderTest, ClipPlaysAtFourFramesPerSecondAndRestsOnTheLastFrame) {
  GifClipRecorder recorder(folder_.path().string(), options());
  Record(recorder, 80);
  ASSERT_NE(recorder.LastClip(), nullptr);

  const nlohmann::json gif = ReadWithPillow(recorder.clipPath());
  ASSERT_TRUE(gif.is_object()) << "Pillow could not read " << recorder.clipPath();
  EXPECT_EQ(gif["width"], 320);
  EXPECT_EQ(gif["height"], 693);
  EXPECT_EQ(gif["frames"], 50);
  EXPECT_EQ(gif["loop"], 0);  // loops for ever
  std::vector<int> durations = gif["durations"].get<std::vector<int>>();
  ASSERT_EQ(durations.size(), 50u);
  EXPECT_EQ(durations.back(), 1300);
  durations.pop_back();
  for (int ms : durations) EXPECT_EQ(ms, 250);

  // The preview plays what the file holds, frame for frame.
  EXPECT_EQ(recorder.LastClip()->frames.size(), 50u);
  EXPECT_EQ(recorder.LastClip()->totalMs(), 49 * 250 + 1300);
}

TEST_F(GifClipRecorderTest, ColoursSurviveThePaletteAndEachGameReplacesTheClip) {
  GifClipRecorder recorder(folder_.path().string(), options());
  Record(recorder, 12);
  ASSERT_NE(recorder.LastClip(), nullptr);
  const auto& first = *recorder.LastClip()->frames.front().image;
  const engine::RasterImage source = TestFrame(0);
  ASSERT_EQ(first.rgba.size(), source.rgba.size());
  double error = 0;
  int worst = 0;
  for (size_t i = 0; i < source.rgba.size(); i += 4) {
    for (int c = 0; c < 3; ++c) {
      const int d = std::abs(int(first.rgba[i + c]) - int(source.rgba[i + c]));
      error += d;
      worst = std::max(worst, d);
    }
  }
  EXPECT_LT(error / (source.rgba.size() / 4 * 3), 2.0);  // mean error per channel
  EXPECT_LT(worst, 24);

  Record(recorder, 5);
  ASSERT_NE(recorder.LastClip(), nullptr);
  EXPECT_EQ(recorder.LastClip()->frames.size(), 5u);
  EXPECT_EQ(ReadWithPillow(recorder.clipPath())["frames"], 5);
  // Nothing but the clip (and no half-written file) is left in the data folder.
  std::vector<std::string> names;
  for (const auto& entry : std::filesystem::directory_iterator(folder_.path())) names.push_back(entry.path().filename());
  EXPECT_EQ(names, std::vector<std::string>{GifClipRecorder::kClipFileName});
}

TEST_F(GifClipRecorderTest, LargerFramesAreScaledToTheClipWidth) {
  GifClipRecorder recorder(folder_.path().string(), options());
  recorder.StartRecording(ClipRecordingSettings{});
  recorder.CaptureFrame(true);
  recorder.DeliverFrame([](platform::RgbaImage& into) { Fill(into, TestFrame(0, 1080, 2340)); });
  recorder.StopRecording();
  recorder.WaitForWorker();
  engine::MainThreadQueue::Instance().Drain();
  ASSERT_NE(recorder.LastClip(), nullptr);
  const auto& image = *recorder.LastClip()->frames.front().image;
  EXPECT_EQ(image.width, 320);
  EXPECT_EQ(image.height, 693);
}

TEST_F(GifClipRecorderTest, NothingIsCapturedOutsideARecording) {
  GifClipRecorder recorder(folder_.path().string(), options());
  recorder.CaptureFrame(true);
  EXPECT_FALSE(recorder.WantsFrame());
  recorder.StopRecording();
  recorder.WaitForWorker();
  EXPECT_EQ(recorder.LastClip(), nullptr);
  EXPECT_FALSE(std::filesystem::exists(recorder.clipPath()));
}

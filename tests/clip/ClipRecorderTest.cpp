#include <gtest/gtest.h>
#include <omp.h>
#include <openssl/evp.h>
#include <sys/resource.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "engine/time/MainThreadQueue.h"
#include "platform/services/ClipFrameSelector.h"
#include "platform/services/DesktopShareSheet.h"
#include "platform/services/GifClipFile.h"
#include "platform/services/GifClipRecorder.h"
#include "platform/services/PackedPixels.h"
#include "platform/services/WorkerThread.h"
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

nlohmann::json ReadWithPillow(const std::string& path, const std::string& flags = "") {
  const std::string command =
      "/usr/bin/python3 " CRITTER_SOURCE_DIR "/tests/clip/read_gif.py " + flags + " '" + path + "'";
  std::unique_ptr<FILE, int (*)(FILE*)> pipe(popen(command.c_str(), "r"), pclose);
  std::string out;
  char buffer[4096];
  while (pipe && fgets(buffer, sizeof buffer, pipe.get())) out += buffer;
  return nlohmann::json::parse(out, nullptr, false);
}

// A picture with many colours: a hue sweep across, brightness down, and a block that moves with
// `step`, so the quantiser's parallel parts have real work.
engine::RasterImage ColourfulFrame(int step, int width = 320, int height = 693) {
  engine::RasterImage image = TestFrame(step, width, height);
  for (int y = 0; y < height; ++y) {
    for (int x = 0; x < width; ++x) {
      uint8_t* p = &image.rgba[(static_cast<size_t>(y) * width + x) * 4];
      if (p[2] != 245) continue;  // the block
      p[0] = static_cast<uint8_t>((x * 255 / width + step * 7) % 256);
      p[1] = static_cast<uint8_t>(y * 255 / height);
      p[2] = static_cast<uint8_t>(((x + y) * 3 + step * 11) % 256);
    }
  }
  return image;
}

std::vector<platform::GifClipFile::Frame> PackedFrames(int count) {
  std::vector<platform::GifClipFile::Frame> frames;
  for (int i = 0; i < count; ++i) {
    auto picture = std::make_shared<const platform::PackedPixels>(platform::PackedPixels::Of(ColourfulFrame(i)));
    frames.push_back({std::move(picture), 250});
  }
  return frames;
}

std::string FileBytes(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

std::string Sha256OfRgb(const engine::RasterImage& image) {
  std::vector<uint8_t> rgb;
  rgb.reserve(image.rgba.size() / 4 * 3);
  for (size_t i = 0; i + 3 < image.rgba.size(); i += 4) {
    rgb.insert(rgb.end(), {image.rgba[i], image.rgba[i + 1], image.rgba[i + 2]});
  }
  unsigned char digest[EVP_MAX_MD_SIZE];
  unsigned int length = 0;
  EVP_Digest(rgb.data(), rgb.size(), digest, &length, EVP_sha256(), nullptr);
  std::string hex;
  char byte[3];
  for (unsigned int i = 0; i < length; ++i) {
    std::snprintf(byte, sizeof byte, "%02x", digest[i]);
    hex += byte;
  }
  return hex;
}

}  // namespace

// The quantiser runs on one thread so that the game keeps its processors; the clip must come out
// byte for byte as it does with every core, and the limit must not outlive the write.
TEST(GifClipFileTest, OneQuantiserThreadWritesTheSameClipAsEveryCore) {
  services_test::TempFolder folder;
  const auto frames = PackedFrames(24);
  const int everyCore = std::max(4, omp_get_num_procs());
  const int before = omp_get_max_threads();
  std::string error;
  ASSERT_TRUE(platform::GifClipFile::Write((folder.path() / "cores.gif").string(), frames, &error, everyCore)) << error;
  ASSERT_TRUE(platform::GifClipFile::Write((folder.path() / "one.gif").string(), frames, &error, 1)) << error;
  EXPECT_EQ(omp_get_max_threads(), before);
  const std::string reference = FileBytes(folder.path() / "cores.gif");
  ASSERT_FALSE(reference.empty());
  EXPECT_TRUE(FileBytes(folder.path() / "one.gif") == reference) << "the clip depends on the quantiser's threads";
}

// The preview keeps the clip packed and unpacks one frame at a time; each frame must still show
// exactly what another decoder makes of the file.
TEST(GifClipFileTest, ReadBackFramesShowWhatTheFileHolds) {
  services_test::TempFolder folder;
  const std::string path = (folder.path() / "clip.gif").string();
  std::string error;
  ASSERT_TRUE(platform::GifClipFile::Write(path, PackedFrames(12), &error)) << error;
  const auto movie = platform::GifClipFile::Read(path, &error);
  ASSERT_NE(movie, nullptr) << error;
  const nlohmann::json gif = ReadWithPillow(path, "--digests");
  ASSERT_TRUE(gif.is_object()) << "Pillow could not read " << path;
  const auto digests = gif["digests"].get<std::vector<std::string>>();
  ASSERT_EQ(movie->frames.size(), digests.size());
  for (size_t i = 0; i < digests.size(); ++i) {
    EXPECT_EQ(movie->frames[i].image, nullptr) << "frame " << i << " is kept unpacked";
    const auto picture = movie->Picture(i);
    ASSERT_NE(picture, nullptr) << "frame " << i;
    EXPECT_EQ(Sha256OfRgb(*picture), digests[i]) << "frame " << i;
  }
}

// The encoder works below the game's priority; the thread that made the worker keeps its own.
TEST(WorkerThreadTest, BackgroundWorkerRunsNicerThanTheGameThread) {
  errno = 0;
  const int game = getpriority(PRIO_PROCESS, static_cast<id_t>(gettid()));
  ASSERT_EQ(errno, 0);
  struct Case {
    platform::WorkerThread::Priority priority;
    int expected;
  };
  const Case cases[] = {
      {platform::WorkerThread::Priority::Normal, game},
      {platform::WorkerThread::Priority::Background, std::min(19, game + platform::WorkerThread::kBackgroundNiceness)},
  };
  for (const Case& c : cases) {
    platform::WorkerThread worker(c.priority);
    int seen = -100;
    worker.Post([&seen] { seen = getpriority(PRIO_PROCESS, static_cast<id_t>(gettid())); });
    worker.WaitIdle();
    EXPECT_EQ(seen, c.expected);
  }
  EXPECT_EQ(getpriority(PRIO_PROCESS, static_cast<id_t>(gettid())), game);
}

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
  const auto firstPicture = recorder.LastClip()->Picture(0);
  ASSERT_NE(firstPicture, nullptr);
  const auto& first = *firstPicture;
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

// The clip's share hands the GIF itself to the sheet: a copy lands in the pictures folder and the
// text on the clipboard; the listener hears where the copy went.
TEST_F(GifClipRecorderTest, SharingTheClipSavesTheGifAndCopiesTheText) {
  services_test::TempFolder pictures;
  platform::DesktopShareSheet sheet(pictures.path().string());
  engine::ShareSheet::SetCurrent(&sheet);
  GifClipRecorder recorder(folder_.path().string(), options());
  Record(recorder, 6);
  std::string saved;
  recorder.ShareLastClip("stacked a 3.45meter animal tower with 12 animals\n #CritterStack",
                         [&saved](const engine::ShareOutcome& outcome) { saved = outcome.savedPath; });
  sheet.WaitForCopies();
  engine::MainThreadQueue::Instance().Drain();
  engine::ShareSheet::SetCurrent(nullptr);
  ASSERT_FALSE(saved.empty());
  EXPECT_EQ(std::filesystem::path(saved).parent_path(), pictures.path() / "Critter Stack");
  EXPECT_EQ(std::filesystem::path(saved).extension(), ".gif");
  EXPECT_EQ(ReadWithPillow(saved)["frames"], 6);
  EXPECT_EQ(sheet.clipboardText(), "stacked a 3.45meter animal tower with 12 animals\n #CritterStack");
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
  const auto picture = recorder.LastClip()->Picture(0);
  ASSERT_NE(picture, nullptr);
  const auto& image = *picture;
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

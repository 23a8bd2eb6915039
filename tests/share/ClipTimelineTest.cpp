/*
 * Runs the game scene on simulated time with a fake clip recorder in place and checks when the
 * game starts, captures, forces and stops. The fake stores each recording call with its game time
 * and returns a ready three-frame clip, which the preview widgets then play. Later tests cover
 * playback timing, the large preview for two devices, and the exact share texts. The fixture
 * installs the fake before a test boots the scene, so the calls from the first frame on are seen.
 */
#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "engine/services/ClipRecorder.h"
#include "engine/time/Time.h"
#include "engine/ui/Button.h"
#include "engine/ui/ClipPlayer.h"
#include "play/GameSceneHarness.h"
#include "scenes/SceneObjectNames.h"
#include "share/KbClipManager.h"
#include "share/ShareTexts.h"

using engine::ClipOverflow;
using engine::GameObject;

namespace {

// Notes every call the game makes, with the game time it came at.
class FakeClipRecorder : public engine::ClipRecorder {
 public:
  struct Call {
    std::string what;
    double time;
    // Stays false for start and stop. The overflow field is filled only by the capture overload
    // that takes settings, so it also tells the two overloads apart.
    bool forced = false;
    std::optional<ClipOverflow> overflow;
  };
  std::vector<Call> calls;
  std::optional<engine::ClipRecordingSettings> settings;
  std::shared_ptr<engine::ClipMovie> clip = MakeClip();
  std::vector<std::string> shared;

  void StartRecording(const engine::ClipRecordingSettings& s) override {
    settings = s;
    calls.push_back({"start", engine::Time::time(), false, std::nullopt});
  }
  void CaptureFrame(bool forceAdd) override { calls.push_back({"frame", engine::Time::time(), forceAdd, std::nullopt}); }
  void CaptureFrame(const engine::ClipCaptureSettings& s) override {
    calls.push_back({"frame", engine::Time::time(), false, s.overflow});
  }
  void StopRecording() override { calls.push_back({"stop", engine::Time::time(), false, std::nullopt}); }
  std::shared_ptr<const engine::ClipMovie> LastClip() const override { return clip; }
  void ShareLastClip(const std::string& message) override { shared.push_back(message); }

  std::vector<Call> Since(double t) const {
    std::vector<Call> out;
    for (const Call& c : calls) {
      // The small tolerance keeps a call made at exactly time t despite rounding.
      if (c.time >= t - 1e-9) out.push_back(c);
    }
    return out;
  }

 private:
  static std::shared_ptr<engine::ClipMovie> MakeClip() {
    auto movie = std::make_shared<engine::ClipMovie>();
    for (int i = 0; i < 3; ++i) {
      auto image = std::make_shared<engine::RasterImage>();
      image->width = image->height = 2;
      // A 2 x 2 image with four bytes per pixel needs 16 bytes. The three frames are filled with
      // 0, 80 and 160, so they differ.
      image->rgba.assign(16, static_cast<uint8_t>(i * 80));
      movie->frames.push_back({image, i == 2 ? 1300 : 250});
    }
    return movie;
  }
};

constexpr double kFrame = engine::Time::kFixedStep;

class ClipTimelineTest : public GameSceneTest {
 protected:
  void SetUp() override {
    GameSceneTest::SetUp();
    engine::ClipRecorder::SetCurrent(&recorder_);
  }
  // The recorder stays installed while the base class tears down, and the pointer is cleared
  // before recorder_ itself is destroyed.
  void TearDown() override {
    GameSceneTest::TearDown();
    engine::ClipRecorder::SetCurrent(nullptr);
  }
  static void ExpectCall(const FakeClipRecorder::Call& call, const std::string& what, double time, bool forced) {
    EXPECT_EQ(call.what, what) << "at " << call.time;
    // Game time moves in fixed steps, so an event may land up to one step away from its nominal
    // time.
    EXPECT_NEAR(call.time, time, kFrame + 1e-6) << what;
    EXPECT_EQ(call.forced, forced) << what << " at " << call.time;
    // Every unforced frame asks for the timelapse; forced ones come without settings.
    if (what == "frame") {
      EXPECT_EQ(call.overflow, forced ? std::nullopt : std::optional(ClipOverflow::Timelapse));
    }
  }
  static engine::Vec3 ScaleOf(const engine::Ref<GameObject>& object) { return object->transform().localScale; }

  FakeClipRecorder recorder_;
};

}  // namespace

TEST_F(ClipTimelineTest, OneGameFromTheFirstFrameToThePreview) {
  Boot();
  RunUntilTime(0.15);
  EXPECT_TRUE(recorder_.calls.empty());
  ASSERT_TRUE(WaitForTopAnimal());
  RunFor(0.8);

  ASSERT_TRUE(recorder_.settings.has_value());
  const engine::ClipRecordingSettings& s = *recorder_.settings;
  EXPECT_EQ(s.captureFramesPerSecond, 10);
  EXPECT_EQ(s.playbackFramesPerSecond, 4);
  EXPECT_EQ(s.maxFrames, 50);
  EXPECT_EQ(s.lastFrameDelayMs, 1300);
  EXPECT_FLOAT_EQ(s.peakLocation, 0.7f);
  EXPECT_EQ(s.overflow, ClipOverflow::Timelapse);

  // Recording and its first frame at 0.2 s, the cloud at 1.0 s, the name when the animal hangs
  // there at 1.2 s, one more frame 0.7 s later.
  ASSERT_EQ(recorder_.calls.size(), 5u);
  ExpectCall(recorder_.calls[0], "start", 0.2, false);
  ExpectCall(recorder_.calls[1], "frame", 0.2, false);
  ExpectCall(recorder_.calls[2], "frame", 1.0, false);
  ExpectCall(recorder_.calls[3], "frame", 1.2, true);
  ExpectCall(recorder_.calls[4], "frame", 1.9, false);

  // An exchange chooses a new animal: its cloud, its name and the frame after it come again.
  const double exchange = now();
  generator().ChangeButtonPressed();
  RunFor(1.0);
  std::vector<FakeClipRecorder::Call> again = recorder_.Since(exchange);
  // Just the calls from the exchange on are looked at: the cloud, the forced name frame and the
  // later unforced one.
  ASSERT_EQ(again.size(), 3u);
  EXPECT_FALSE(again[0].forced);
  EXPECT_TRUE(again[1].forced);
  EXPECT_FALSE(again[2].forced);

  const double end = now();
  director().RunGameOverAction();
  // The preview stays hidden until the recording has stopped, which happens 0.7 s after the end of
  // the game. The 0.9 s run below goes past that point.
  EXPECT_FALSE(director().clipPreviewObject->activeSelf());
  EXPECT_FALSE(director().clipPreviewObjectOutline->activeSelf());
  RunFor(0.9);
  const std::vector<FakeClipRecorder::Call> last = recorder_.Since(end);
  ASSERT_EQ(last.size(), 4u);
  ExpectCall(last[0], "frame", end, true);
  ExpectCall(last[1], "frame", end + 0.4, true);
  ExpectCall(last[2], "frame", end + 0.6, true);
  ExpectCall(last[3], "stop", end + 0.7, false);

  // The small preview takes the screen's shape (1080 x 2340) and plays the clip in its frame.
  EXPECT_TRUE(director().clipPreviewObject->activeSelf());
  EXPECT_TRUE(director().clipPreviewObjectOutline->activeSelf());
  const engine::Vec3 preview = ScaleOf(director().clipPreviewObject);
  const engine::Vec3 outline = ScaleOf(director().clipPreviewObjectOutline);
  EXPECT_FLOAT_EQ(preview.x, 1.0f);
  // The height is 2340 / 1080 = 2.1667 for a width of 1. The outline adds 0.1 to both axes and
  // does not scale them, giving 1.1 and 2.2667.
  EXPECT_NEAR(preview.y, 2.1666667f, 1e-5);
  EXPECT_FLOAT_EQ(outline.x, 1.1f);
  EXPECT_NEAR(outline.y, 2.2666667f, 1e-5);
  auto* player = director().clipPreviewObject->GetComponent<engine::ClipPlayer>();
  ASSERT_NE(player, nullptr);
  EXPECT_TRUE(player->playing());
}

// The preview widget shows each frame for its own time: 250 ms twice, then 1300 ms on the last.
TEST_F(ClipTimelineTest, PreviewPlaysTheClipAtItsOwnFrameTimes) {
  Boot();
  RunFor(0.3);
  auto* player = director().clipPreviewObject->GetComponent<engine::ClipPlayer>();
  // No game over happens in this test, so the preview is switched on by hand before it plays.
  director().clipPreviewObject->SetActive(true);
  player->Play();
  struct Sample {
    double at;  // seconds after Play
    int frame;
  };
  // The frames change at 0.25 s and 0.5 s, and the clip restarts at 1.8 s. So 1.85 s shows frame 0
  // again, and 2.15 s is 0.35 s into the second round, which is frame 1.
  const Sample samples[] = {{0.2, 0}, {0.3, 1}, {0.45, 1}, {0.55, 2}, {1.75, 2}, {1.85, 0}, {2.15, 1}};
  double played = 0;
  for (const Sample& sample : samples) {
    // Sample times count from Play, so only the difference to the previous sample is run.
    RunFor(sample.at - played);
    played = sample.at;
    EXPECT_EQ(player->frameIndex(), sample.frame) << sample.at << " s";
  }
}

TEST_F(ClipTimelineTest, LargePreviewOpensAtTheScreenShapeAndSharesTheResult) {
  struct Case {
    const char* device;
    const char* language;
    float ratio;
    float shareScale;
  };
  // The ratio is screen height over width: about 2.167 for the desktop case and 1.333 for the ipad
  // case, which also expects a smaller share button.
  const Case cases[] = {{"desktop", "en", 2340.0f / 1080, 1.0f}, {"ipad", "ja", 2048.0f / 1536, 0.8f}};
  for (const Case& c : cases) {
    Boot({.device = c.device, .language = c.language});
    RunFor(0.3);
    auto* clips = GameObject::Find(SceneObjectNames::KbClipManager)->GetComponent<KbClipManager>();
    EXPECT_FALSE(clips->clipObjects->activeSelf()) << c.device;
    // Through the small preview's button, as a player opens it.
    director().clipPreviewObject->transform().parent()->gameObject().GetComponent<engine::Button>()->Press();
    EXPECT_TRUE(clips->clipObjects->activeSelf()) << c.device;
    auto* player = clips->previewObject->GetComponentInChildren<engine::ClipPlayer>();
    // Opening shows the panel at once, but playback begins a moment later, within the 0.12 s run
    // below.
    EXPECT_FALSE(player->playing());
    RunFor(0.12);
    EXPECT_TRUE(player->playing()) << c.device;
    EXPECT_NEAR(clips->previewObject->transform().localScale.y, c.ratio, 1e-5) << c.device;
    EXPECT_FLOAT_EQ(clips->shareClipButton->transform().localScale.x, c.shareScale) << c.device;

    // The score and height are set directly, so the expected text does not depend on how the
    // animals were stacked.
    generator().score = 12;
    generator().scoreHeight = 3.45f;
    clips->ClipShare();
    ASSERT_FALSE(recorder_.shared.empty());
    // The list keeps the message from the previous device, so the newest entry is the one to
    // compare.
    EXPECT_EQ(recorder_.shared.back(), ShareTexts::ClipText(12, 3.45f, std::string(c.language) == "ja"));
    clips->CloseClip();
    EXPECT_FALSE(clips->clipObjects->activeSelf()) << c.device;
  }
}

TEST(ShareTextsTest, BothLanguagesWordForWord) {
  struct Case {
    std::string text;
    std::string expected;
  };
  // The height is written without padding, so 3.45 stays 3.45 and zero becomes a plain 0. In the
  // screenshot text the first link goes to the iOS line and the second to the Android line, in
  // both languages.
  const Case cases[] = {
      {ShareTexts::ClipText(12, 3.45f, true), "12匹で3.45mのクリッタースタックを作りました！\n #クリッタースタック #CritterStack"},
      {ShareTexts::ClipText(12, 3.45f, false), "stacked a 3.45meter animal tower with 12 animals\n #CritterStack"},
      {ShareTexts::ClipText(0, 0.0f, false), "stacked a 0meter animal tower with 0 animals\n #CritterStack"},
      {ShareTexts::ScreenshotText(23, false, "https://i.example/app", "https://a.example/app"),
       "23 Animals！\niOS:https://i.example/app\nAndroid: https://a.example/app\n#CritterStack"},
      {ShareTexts::ScreenshotText(23, true, "I", "A"), "23匹積みました！\niOS:I\nAndroid: A\n#クリッタースタック #CritterStack"},
  };
  for (const Case& c : cases) EXPECT_EQ(c.text, c.expected);
}

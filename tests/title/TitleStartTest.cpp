/*
 * Drives the title scene from boot to the fade into the game and checks the launch wait, the
 * update alert, the layout per screen shape, the room around the swaying animal, the back key and
 * the return to the title. A test boots the scene through the harness, sends taps or keys, lets
 * time pass, and then reads live objects, engine state or the harness's load counter. Settings and
 * engine values that the start must react to are set before the boot. Counters shared by the whole
 * application are reset just before the action they measure.
 */
#include "TitleSceneHarness.h"
#include "core/KbSimpleAlert.h"
#include "scenes/SampleTowerBuilder.h"
#include "scenes/SceneObjectNames.h"
#include "engine/ui/SceneFader.h"
#include "engine/ui/StyledText.h"
#include "title/TitleManager.h"

namespace {

using engine::HapticFeedback;
using engine::Haptics;
using engine::SceneFader;

// Looks the manager up afresh on each call, so it finds the one in the scene that is up now, also
// after a reload. The results are dereferenced unchecked, so the title scene must be active.
TitleManager& Manager() { return *engine::GameObject::Find("TitleManager")->GetComponent<TitleManager>(); }

// The comparisons are strict, so rectangles that merely touch do not overlap: one from x 0 to 2
// and one starting at 2 fail 2 < 2. Widths and heights must not be negative.
bool Overlap(const engine::Rect& a, const engine::Rect& b) {
  return a.x < b.x + b.width && b.x < a.x + a.width && a.y < b.y + b.height && b.y < a.y + a.height;
}

// Only the backdrop child is switched off when the alert closes; the root stays findable, which
// lets this be called in both states.
bool AlertOpen() { return engine::GameObject::Find("SimpleAlert")->FindChild("Backdrop")->activeSelf(); }

TEST_F(TitleSceneTest, PlayWaitsForTheLaunchThenStartsExactlyOneFadeToTheGame) {
  BootTitle();
  Tap("PlayButton");
  EXPECT_FALSE(SceneFader::IsFading()) << "a press within 0.4 s of the start is ignored";
  EXPECT_FALSE(Manager().performingTransition);

  RunFor(TitleManager::kLaunchWaitSeconds);
  // The earlier press is kept out of the count, so the single haptic expected below belongs to the
  // accepted press alone.
  Haptics::ResetCounts();
  Tap("PlayButton");
  EXPECT_TRUE(SceneFader::IsFading());
  EXPECT_TRUE(Manager().performingTransition);
  // The curtain swallows taps, so the guard itself is exercised by calling the handler.
  Manager().ToGameScene();
  Manager().ToGameScene();
  EXPECT_EQ(Haptics::PlayedCount(HapticFeedback::Selection), 1) << "later presses do nothing at all";

  // Long enough for the fade and the load. One load in total shows that the repeated handler calls
  // queued no second one.
  RunFor(2.0);
  EXPECT_EQ(ActiveScene(), "GameScene");
  EXPECT_EQ(gameLoads(), 1);
}

TEST_F(TitleSceneTest, EveryPressShowsTheUpdateAlertWhileAnUpdateIsRequired) {
  settings().SetBool("requireupdate", true);
  BootTitle();
  Tap("PlayButton");  // also within the launch wait
  ASSERT_TRUE(AlertOpen());
  RunFor(0.3);
  EXPECT_EQ(Get<KbSimpleAlert>("SimpleAlert")->titleText->text, TitleManager::kUpdateTextEn);
  Tap("OkButton");
  EXPECT_FALSE(AlertOpen());
  // Must stop the test on failure, because the next check indexes the first entry.
  ASSERT_EQ(engine::Application::OpenedUrls().size(), 1u);
  EXPECT_EQ(engine::Application::OpenedUrls()[0], "market://store");

  // The alert has to come back after each dismissal. At least 0.8 s have passed by the first tap
  // here, so these presses fall after the 0.4 s launch wait, unlike the one above.
  for (int press = 0; press < 3; ++press) {
    RunFor(0.5);
    Tap("PlayButton");
    EXPECT_TRUE(AlertOpen()) << press;
    RunFor(0.3);
    Tap("OkButton");
  }
  // The play test needs no more than this for a fade and a load, so one started by these presses
  // would show by now.
  RunFor(2.0);
  EXPECT_FALSE(SceneFader::IsFading());
  EXPECT_EQ(gameLoads(), 0);
  EXPECT_EQ(ActiveScene(), "TitleScene");
}

TEST_F(TitleSceneTest, UpdateAlertSpeaksJapaneseOnAJapaneseDevice) {
  settings().SetBool("requireupdate", true);
  BootTitle({.language = "ja"});
  Tap("PlayButton");
  EXPECT_EQ(Get<KbSimpleAlert>("SimpleAlert")->titleText->text, TitleManager::kUpdateTextJp);
}

TEST_F(TitleSceneTest, LayoutFollowsTheScreenShape) {
  using L = TitleSceneBuilder;
  struct Case {
    int width, height;
    bool smallerButtons, shortScreen;
  };
  // The ratio is height over width, so the last row is 2.17. The 1.5 row tells the two switches
  // apart: it shrinks the buttons but keeps the normal title and segment.
  const Case cases[] = {
      {1536, 2048, true, true},    // r = 1.33
      {1080, 1620, true, false},   // r = 1.5
      {1080, 1920, false, false},  // r = 1.78
      {1080, 2340, false, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.width) + "x" + std::to_string(c.height));
    BootTitle({.screenWidth = c.width, .screenHeight = c.height});
    EXPECT_FLOAT_EQ(Object("SettingButton")->transform().localScale.x, c.smallerButtons ? 0.9f : 1.0f);
    EXPECT_FLOAT_EQ(Object("SettingButton")->transform().localScale.z, c.smallerButtons ? 0.9f : 1.0f);

    EXPECT_FLOAT_EQ(Get<engine::StyledText>("TitleText1")->fontSize, c.shortScreen ? 84 : L::kTitleFontSize);
    EXPECT_FLOAT_EQ(Get<engine::StyledText>("TitleText2")->fontSize, c.shortScreen ? 84 : L::kTitleFontSize);
    // Positions are measured from the builder's constants, so they may be moved there freely. The
    // shifts of 35, 5 and 30, the font size 84 and the scales 0.9 and 0.88 are fixed here and must
    // change together with the layout code.
    EXPECT_FLOAT_EQ(Object("TitleText1")->transform().localPosition.y, L::kTitle1Pos.y - (c.shortScreen ? 35 : 0));
    EXPECT_FLOAT_EQ(Object("TitleText2")->transform().localPosition.y, L::kTitle2Pos.y - (c.shortScreen ? 5 : 0));
    engine::GameObject* segment = Object("GroundModeSegment");
    EXPECT_FLOAT_EQ(segment->transform().localScale.y, c.shortScreen ? 0.88f : 1.0f);
    EXPECT_FLOAT_EQ(segment->transform().localPosition.y, L::kSegmentPos.y + (c.shortScreen ? 30 : 0));
  }
}

// The swaying animal above the sample tower passes over it, never through it, on every screen.
TEST_F(TitleSceneTest, TheSwayingAnimalStaysClearOfTheTower) {
  for (const auto& profile : engine::DeviceProfile::All()) {
    SCOPED_TRACE(profile.name);
    BootTitle({.device = profile.name});
    const float swaySeconds = TitleSceneBuilder::kSwaySeconds;
    // Covers two sway times at 60 frames a second and checks after every step, since a contact
    // could last just a few frames.
    for (int frame = 0; frame < static_cast<int>(2 * swaySeconds * 60); ++frame) {
      Step();
      const engine::Rect hanging = SampleTowerBuilder::ShapeBounds(*Object("NextAnimal"));
      for (int i = 0; i < 3; ++i) {
        const std::string name = "SampleAnimal" + std::to_string(i);
        ASSERT_FALSE(Overlap(hanging, SampleTowerBuilder::ShapeBounds(*Object(name)))) << name << " at frame " << frame;
      }
    }
  }
}

// The swaying animal never slips behind the reward badge beside the title, with its pulse, in
// either language; where there is room it still swings its full width.
TEST_F(TitleSceneTest, TheSwayingAnimalStaysClearOfTheRewardBadge) {
  for (const auto& profile : engine::DeviceProfile::All()) {
    for (const char* language : {"en", "ja"}) {
      SCOPED_TRACE(profile.name + " " + language);
      BootTitle({.device = profile.name, .language = language});
      const engine::Camera* camera = engine::Camera::main();
      engine::GameObject* badge = Object(SceneObjectNames::RewardMenuButton);
      // An inactive badge would make the overlap check below meaningless.
      ASSERT_TRUE(badge->activeInHierarchy());
      // Starts at 0, so only swings towards positive x are recorded.
      float widest = 0;
      for (int frame = 0; frame < static_cast<int>(2 * TitleSceneBuilder::kSwaySeconds * 60); ++frame) {
        Step();
        const engine::Rect world = SampleTowerBuilder::ShapeBounds(*Object("NextAnimal"));
        // The animal's bounds are in world units and the badge's in screen units, so both corners
        // go through the camera before they are compared.
        const engine::Vec3 low = camera->WorldToScreenPoint({world.x, world.y, 0});
        const engine::Vec3 high = camera->WorldToScreenPoint({world.x + world.width, world.y + world.height, 0});
        const engine::Rect animal{low.x, low.y, high.x - low.x, high.y - low.y};
        // The badge's rectangle is read anew in each frame because its pulse changes it.
        ASSERT_FALSE(Overlap(animal, badge->GetComponent<engine::RectTransform>()->ScreenRect())) << "frame " << frame;
        widest = std::max(widest, Object("NextAnimal")->transform().localPosition.x);
      }
      // Other profiles may narrow the swing to clear the badge, so the full width is required on
      // this one alone.
      if (profile.name == "ipad") {
        EXPECT_NEAR(widest, TitleSceneBuilder::kSwayX, 0.01f);
      }
    }
  }
}

// The desktop profile quits too; of these four, the two iOS ones ignore the key.
TEST_F(TitleSceneTest, BackKeyQuitsOnAndroidOnly) {
  const struct {
    const char* device;
    bool quits;
  } cases[] = {{"android-2400", true}, {"desktop", true}, {"iphone-8", false}, {"ipad", false}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.device);
    // A request left by an earlier row would otherwise carry over into the rows that expect none.
    engine::Application::ResetQuit();
    BootTitle({.device = c.device});
    Key(engine::Key::Escape);
    EXPECT_EQ(engine::Application::QuitRequested(), c.quits);
  }
}

TEST_F(TitleSceneTest, WakingFixesTheFrameRateAndSilencesTheLog) {
  // Both values differ from the expected ones, so the checks pass only if waking really sets them.
  engine::Application::vSyncCount = 1;
  engine::Application::targetFrameRate = 30;
  BootTitle();
  EXPECT_EQ(engine::Application::vSyncCount, 0);
  EXPECT_EQ(engine::Application::targetFrameRate, 60);
  EXPECT_FALSE(engine::Log::Enabled());
}

TEST_F(TitleSceneTest, EveryReturnToTheTitleRunsTheStartAgain) {
  BootTitle();
  RunFor(TitleManager::kLaunchWaitSeconds);
  Tap("PlayButton");
  RunFor(2.0);
  ASSERT_EQ(ActiveScene(), "GameScene");
  engine().scenes().RequestLoad("TitleScene");
  Step(2);
  ASSERT_EQ(ActiveScene(), "TitleScene");
  EXPECT_FALSE(Manager().endWaitingLaunch);
  EXPECT_FALSE(Manager().performingTransition);
  // Two steps after the load request is well inside the new launch wait, so this press must be
  // ignored as on a first start.
  Tap("PlayButton");
  EXPECT_FALSE(SceneFader::IsFading());
  RunFor(TitleManager::kLaunchWaitSeconds);
  Tap("PlayButton");
  EXPECT_TRUE(SceneFader::IsFading());
  RunFor(2.0);
  // One load for each trip; the counter runs on through the whole test.
  EXPECT_EQ(gameLoads(), 2);
}

}  // namespace

/*
 * Checks the zoom slider of the ground setting scene: its range per device, how a stored zoom is
 * shown, and what the Default and Decide buttons do. Slider and camera size move together at once,
 * while the stored OrthographicSize stays as it was until Decide is tapped. The last test follows
 * Decide back to the title and checks which taps count around the scene change.
 */
#include "TitleSceneHarness.h"
#include "engine/ui/Slider.h"
#include "title/GroundSettingDirector.h"

namespace {

engine::Slider& ZoomSlider() { return *engine::GameObject::Find("ZoomSlider")->GetComponent<engine::Slider>(); }
float CameraSize() { return engine::Camera::main()->orthographicSize; }

TEST_F(TitleSceneTest, ZoomRangeAndStartFollowTheDevice) {
  // The range is the start value plus and minus 1.2 in each row: 5.75 gives 4.55 to 6.95.
  const struct {
    const char* device;
    float min, start, max;
  } cases[] = {
      {"ipad", 4.55f, 5.75f, 6.95f},         {"iphone-x", 5.8f, 7.0f, 8.2f},
      {"iphone-8", 4.8f, 6.0f, 7.2f},        {"android-2400", 6.0f, 7.2f, 8.4f},
      {"android-1920", 4.8f, 6.0f, 7.2f},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.device);
    Boot("GroundSettingScene", {.device = c.device});
    EXPECT_NEAR(ZoomSlider().minValue, c.min, 1e-5f);
    EXPECT_NEAR(ZoomSlider().maxValue, c.max, 1e-5f);
    EXPECT_FLOAT_EQ(ZoomSlider().value(), c.start);
    EXPECT_FLOAT_EQ(CameraSize(), c.start);
  }
}

TEST_F(TitleSceneTest, StoredZoomIsShownAndClampedToTheRange) {
  // This device allows 4.8 to 7.2, so 9 is cut to 7.2, 1 is raised to 4.8 and 6.5 passes
  // unchanged.
  const struct {
    float stored, shown;
  } cases[] = {{9.0f, 7.2f}, {1.0f, 4.8f}, {6.5f, 6.5f}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.stored);
    settings().SetFloat("OrthographicSize", c.stored);
    Boot("GroundSettingScene", {.device = "android-1920"});
    EXPECT_FLOAT_EQ(ZoomSlider().value(), c.shown);
    EXPECT_FLOAT_EQ(CameraSize(), c.shown);
    EXPECT_FLOAT_EQ(settings().GetFloat("OrthographicSize"), c.stored) << "showing stores nothing";
  }
}

TEST_F(TitleSceneTest, DefaultButtonMovesTheZoomButStoresNothingDecideStoresAndReturns) {
  Boot("GroundSettingScene", {.device = "android-2400"});
  // 8.0 lies within this device's 6.0 to 8.4, so no clamping blurs the result.
  ZoomSlider().SetValue(8.0f);
  EXPECT_FLOAT_EQ(CameraSize(), 8.0f) << "a slider move shows at once";
  Tap("DefaultButton");
  EXPECT_FLOAT_EQ(ZoomSlider().value(), 7.2f);
  EXPECT_FLOAT_EQ(CameraSize(), 7.2f);
  // Covers both the slider move and the Default tap: neither may create the key.
  EXPECT_FALSE(settings().HasKey("OrthographicSize"));

  ZoomSlider().SetValue(6.4f);
  Tap("DecideButton");
  EXPECT_FLOAT_EQ(settings().GetFloat("OrthographicSize"), 6.4f);
  Step();
  EXPECT_EQ(ActiveScene(), "TitleScene");
}

// The second tap of a double tap on Done lands on the title that Done brought up; it must not
// press what the title shows there. A tap once the title is up works as ever.
TEST_F(TitleSceneTest, ATapDuringTheSceneChangeIsIgnored) {
  Boot("GroundSettingScene", {.device = "iphone-x"});
  const auto centre = [this](const std::string& name) {
    const engine::Rect r = Get<engine::RectTransform>(name)->ScreenRect();
    return engine::Vec2{r.x + r.width / 2, r.y + r.height / 2};
  };
  // Press and release each get their own frame, so one tap takes two steps.
  const auto tapAt = [this](engine::Vec2 p) {
    engine::Input::PointerDown(p);
    Step();
    engine::Input::PointerUp(p);
    Step();
  };
  const auto settingsOpen = [] {
    return engine::GameObject::Find("SettingView")->FindChild("Backdrop")->activeSelf();
  };
  tapAt(centre("DecideButton"));
  ASSERT_EQ(ActiveScene(), "TitleScene");
  Step(4);  // a quick second tap, 0.1 s after the first
  tapAt(centre("SettingButton"));
  // Gives the ignored tap time to show an effect, and lets enough time pass for the next tap to
  // count.
  RunFor(0.5);
  EXPECT_FALSE(settingsOpen());

  tapAt(centre("SettingButton"));
  RunFor(0.3);
  EXPECT_TRUE(settingsOpen());
}

}  // namespace

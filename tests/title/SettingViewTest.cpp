/*
 * Drives the title's settings panel headless and checks what it shows and stores. A test boots the
 * title, taps the settings button and lets the popup grow, then reads labels and sliders or taps
 * further, and compares the result with the in-memory settings store. Labels and sliders take
 * their values when the panel opens, so a test writes the store first. Each Open builds a new
 * engine while the store stays, so cases that must not see earlier values replace or overwrite
 * them.
 */
#include "TitleSceneHarness.h"
#include "core/KbPopUp.h"
#include "engine/services/AudioSource.h"
#include "engine/ui/Image.h"
#include "engine/ui/Slider.h"
#include "title/SettingViewDirector.h"

namespace {

using engine::HapticFeedback;
using engine::Haptics;

// Looked up at each call because every Open replaces the engine and its scene objects; a reference
// kept across two openings would point into the old scene.
SettingViewDirector& View() {
  return *engine::GameObject::Find("SettingView")->GetComponent<SettingViewDirector>();
}

class SettingViewTest : public TitleSceneTest {
 protected:
  // Opens the panel with the title's settings button and lets it grow to full size.
  void Open(const Options& options) {
    BootTitle(options);
    Tap("SettingButton");
    RunFor(0.3);
  }
  void Open() { Open(Options{}); }
  // The popup's size shows in the scale of its contents: 1 is full size, and the iPad panel stops
  // at 0.8.
  static float ContentsScale() { return View().GetComponent<KbPopUp>()->contents->transform().localScale.x; }
  static engine::Slider& Music() { return *View().bgmVolumeSlider; }
  static engine::Slider& Effects() { return *View().soundVolumeSlider; }
  static bool OffMarkShown() { return View().hapticNoImage->activeSelf(); }
};

TEST_F(SettingViewTest, FreshInstallShowsDefaults) {
  Open();
  EXPECT_FLOAT_EQ(ContentsScale(), 1.0f);
  // A position is ten times the stored volume, so 10 with nothing stored means full volume.
  EXPECT_FLOAT_EQ(Music().value(), 10);
  EXPECT_FLOAT_EQ(Effects().value(), 10);
  EXPECT_FALSE(OffMarkShown());
  EXPECT_EQ(View().rotateModeSelectButton1->GetComponent<engine::Image>()->color, View().orangeButtonColor);
  EXPECT_EQ(View().rotateModeSelectButton2->GetComponent<engine::Image>()->color, View().grayButtonColor);
  EXPECT_FLOAT_EQ(View().rotateModeSelectButton2->transform().localScale.x, 0.8f);
  EXPECT_EQ(LabelText("RecordScoreText"), "0, 0m");
  EXPECT_EQ(LabelText("PreRecordText"), "");
  EXPECT_EQ(LabelText("TotalTitleText"), "Total  0");
  EXPECT_EQ(LabelText("TotalCountAnimalText"), "0");
  EXPECT_EQ(LabelText("TotalHeightAnimalText"), "0m");
}

TEST_F(SettingViewTest, RecordAndTotalLabelsInBothLanguages) {
  struct Case {
    const char* language;
    const char* record;
    const char* totalTitle;
    const char* totalCount;
  };
  // Only the Japanese texts carry counter words, 匹 for animals and 回 for plays; the "Prev" label
  // is the same in both languages.
  const Case cases[] = {{"en", "25, 12.34m", "Total  7", "140"}, {"ja", "25匹, 12.34m", "Total  7回", "140匹"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.language);
    engine::SettingsStore::SetInstance(nullptr);
    settings().SetInt("highscorekey_new", 25);
    settings().SetFloat("highscorekeyheight", 12.34f);
    settings().SetInt("highscorekey", 18);
    settings().SetInt("playcount_new", 7);
    settings().SetInt("total_animal_count", 140);
    settings().SetFloat("total_animal_height", 61.5f);
    // The small-ground records have no place here.
    settings().SetInt("highscorekey_new_small", 99);
    Open({.language = c.language});
    EXPECT_EQ(LabelText("RecordScoreText"), c.record);
    EXPECT_EQ(LabelText("PreRecordText"), "Prev 18");
    EXPECT_EQ(LabelText("TotalTitleText"), c.totalTitle);
    EXPECT_EQ(LabelText("TotalCountAnimalText"), c.totalCount);
    EXPECT_EQ(LabelText("TotalHeightAnimalText"), "61.5m");
  }
}

// 0.125 is exact as a float, so it is a true half: 12.5 hundredths go up to 13, where rounding
// halves to even would give 0.12m. Trailing zeros are dropped, so 1000.004 shows as 1000m.
TEST_F(SettingViewTest, TotalHeightIsRoundedToHundredthsHalvesAwayFromZero) {
  const struct {
    float stored;
    const char* shown;
  } cases[] = {{123.456f, "123.46m"}, {0.125f, "0.13m"}, {2.5f, "2.5m"}, {1000.004f, "1000m"}, {0.0f, "0m"}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.stored);
    settings().SetFloat("total_animal_height", c.stored);
    Open();
    EXPECT_EQ(LabelText("TotalHeightAnimalText"), c.shown);
  }
}

TEST_F(SettingViewTest, LabelsAreReadAgainAtEveryOpening) {
  Open();
  Tap("CloseButton");
  settings().SetInt("highscorekey_new", 3);
  settings().SetFloat("highscorekeyheight", 1.5f);
  // No new boot and no growing time here: the labels must be filled within the two frames of the
  // tap.
  Tap("SettingButton");
  EXPECT_EQ(LabelText("RecordScoreText"), "3, 1.5m");
}

TEST_F(SettingViewTest, SlidersStoreATenthOfTheirPositionAndApplyIt) {
  Open();
  Music().SetValue(3);
  EXPECT_FLOAT_EQ(settings().GetFloat("BGMVolume", -1), 0.3f);
  EXPECT_FLOAT_EQ(Get<engine::AudioSource>("MainSoundScript")->volume, 0.3f);
  Effects().SetValue(7);
  EXPECT_FLOAT_EQ(settings().GetFloat("SoundVolume", -1), 0.7f);
  EXPECT_FLOAT_EQ(Get<engine::AudioSource>("ButtonSound")->volume, 0.7f);

  // Dragging stores every step on the way, each with a haptic.
  Haptics::ResetCounts();
  const engine::Rect r = Get<engine::RectTransform>("BGMVolumeSlider")->ScreenRect();
  const float y = r.y + r.height / 2;
  engine::Input::PointerDown({r.x + r.width * 0.5f, y});
  Step();
  engine::Input::PointerMove({r.x + r.width * 0.99f, y});
  Step();
  engine::Input::PointerUp({r.x + r.width * 0.99f, y});
  Step();
  EXPECT_FLOAT_EQ(settings().GetFloat("BGMVolume", -1), 1.0f);
  // The press at the middle takes the slider off 3 and the move takes it to 10, which makes two
  // changes; the release adds none.
  EXPECT_EQ(Haptics::PlayedCount(HapticFeedback::Selection), 2);

  // The next opening puts the sliders where the stored volumes say.
  settings().SetFloat("SoundVolume", 0.4f);
  Tap("CloseButton");
  Tap("SettingButton");
  // The 0.4 went straight into the store, past the slider, so 4 can only come from reading it at
  // the opening.
  EXPECT_FLOAT_EQ(Effects().value(), 4);
}

TEST_F(SettingViewTest, HapticSwitchTurnsFeedbackOffSilentlyAndOnWithFeedback) {
  Open({.device = "iphone-x"});
  ASSERT_TRUE(View().hapticButton->activeInHierarchy());
  Haptics::ResetCounts();
  Tap("HapticButton");
  // The fallback of -1 tells a stored 0 from a key that was never written.
  EXPECT_EQ(settings().GetInt("haptic", -1), 0);
  EXPECT_EQ(Haptics::TotalPlayed(), 0);
  EXPECT_TRUE(OffMarkShown());
  Tap("HapticButton");
  EXPECT_EQ(settings().GetInt("haptic", -1), 1);
  EXPECT_EQ(Haptics::PlayedCount(HapticFeedback::Selection), 1);
  EXPECT_FALSE(OffMarkShown());
}

TEST_F(SettingViewTest, HapticSwitchOnlyOnIPhones) {
  const struct {
    const char* device;
    bool shown;
  } cases[] = {{"iphone-x", true}, {"iphone-8", true}, {"ipad", false}, {"android-2400", false}, {"desktop", false}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.device);
    Open({.device = c.device});
    EXPECT_EQ(View().hapticButton->activeSelf(), c.shown);
  }
}

TEST_F(SettingViewTest, PanelOpensSmallerOnTabletShapedScreens) {
  const struct {
    const char* device;
    float scale;
  } cases[] = {{"ipad", 0.8f}, {"iphone-8", 1.0f}, {"android-1920", 1.0f}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.device);
    Open({.device = c.device});
    EXPECT_FLOAT_EQ(ContentsScale(), c.scale);
  }
}

TEST_F(SettingViewTest, RateButtonOpensTheStorePageOfThePlatform) {
  // The iPhone goes to the review page, although a store page is configured for it too; Android
  // has only a store page.
  const struct {
    const char* device;
    const char* url;
  } cases[] = {{"iphone-x", "itms://review"}, {"android-2400", "market://store"}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.device);
    engine::Application::ClearOpenedUrls();
    Open({.device = c.device});
    // Reset after the opening, so that the count covers the rate tap alone.
    Haptics::ResetCounts();
    Tap("RateButton");
    ASSERT_EQ(engine::Application::OpenedUrls().size(), 1u);
    EXPECT_EQ(engine::Application::OpenedUrls()[0], c.url);
    EXPECT_EQ(Haptics::TotalPlayed(), 0);
  }
}

TEST_F(SettingViewTest, ZoomButtonOpensTheZoomScene) {
  Open();
  Tap("ZoomSettingButton");
  Step();
  EXPECT_EQ(ActiveScene(), "GroundSettingScene");
}

}  // namespace

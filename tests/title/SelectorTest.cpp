/*
 * Checks the two-button selectors of the title scene: the ground choice on the title itself and
 * the rotation choice in the settings panel. The tests boot the title on a prepared settings
 * store, tap by object name and compare the stored value, the app-wide ground mode, the colours
 * and the text or button scales. Stored settings outlive a new boot while the app-wide mode does
 * not, which is how a restart is told apart from a scene reload.
 */
#include <functional>

#include "TitleSceneHarness.h"
#include "engine/ui/Image.h"
#include "title/GroundModeScript.h"
#include "title/SettingViewDirector.h"

namespace {

using engine::HapticFeedback;
using engine::Haptics;

// Looks the object up on each call, because a boot or reload replaces the scene and a kept
// reference would go stale. The title scene must be loaded, as the result is not checked for null.
GroundModeScript& Selector() {
  return *engine::GameObject::Find("GroundModeSegment")->GetComponent<GroundModeScript>();
}

engine::Color ImageColour(const engine::Ref<engine::GameObject>& object) {
  return object->GetComponent<engine::Image>()->color;
}

// Both two-button pairs store 1 or 2 under their key; button 1 does nothing while the stored value
// is 1 or less, button 2 only while it is exactly 2.
struct Pair {
  const char* key;
  const char* button1;
  const char* button2;
  bool inSettingsPanel;
};
constexpr Pair kPairs[] = {{"GroundModeSelect", "SelectButton1", "SelectButton2", false},
                           {"RotateModeSelect", "RotateModeSelectButton1", "RotateModeSelectButton2", true}};

TEST_F(TitleSceneTest, SelectorPairsIgnoreAPressOnTheChosenButton) {
  // Marks a missing key. It lies outside the values under test, so as the GetInt default it also
  // exposes a key that was never written.
  constexpr int kAbsent = -100;
  struct Case {
    int stored;
    int button;
    int storedAfter;  // kAbsent: untouched
  };
  // The edges are 0 and 3. With 0 stored, button 1 is ignored and the 0 stays; with 3 stored both
  // buttons act, since only an exact 2 silences button 2.
  const Case cases[] = {
      {kAbsent, 1, kAbsent}, {kAbsent, 2, 2}, {0, 1, 0}, {0, 2, 2},  {1, 1, 1},
      {1, 2, 2},             {2, 1, 1},       {2, 2, 2}, {3, 1, 1}, {3, 2, 2},
  };
  for (const Pair& pair : kPairs) {
    for (const Case& c : cases) {
      SCOPED_TRACE(std::string(pair.key) + " stored " + std::to_string(c.stored) + " button " +
                   std::to_string(c.button));
      // Drops the previous case's store so its key can't leak into the "absent" cases. The value
      // is then written before the boot, so the selector finds it on loading.
      engine::SettingsStore::SetInstance(nullptr);
      if (c.stored != kAbsent) settings().SetInt(pair.key, c.stored);
      BootTitle();
      if (pair.inSettingsPanel) {
        Tap("SettingButton");
        RunFor(0.3);
      }
      // Reset after the settings panel has opened, so only the selector's own tap is counted.
      Haptics::ResetCounts();
      Tap(c.button == 1 ? pair.button1 : pair.button2);
      // An ignored press leaves the value unchanged and must give no haptic tick: 1 with button 2
      // becomes 2 and ticks once, 2 with button 2 stays silent.
      const bool acted = c.storedAfter != c.stored;
      if (c.storedAfter == kAbsent) {
        EXPECT_FALSE(settings().HasKey(pair.key));
      } else {
        EXPECT_EQ(settings().GetInt(pair.key, kAbsent), c.storedAfter);
      }
      EXPECT_EQ(Haptics::PlayedCount(HapticFeedback::Selection), acted ? 1 : 0);
    }
  }
}

TEST_F(TitleSceneTest, FreshInstallChoosesTheNormalGround) {
  BootTitle();
  // The app-wide flag outlives the title; the selector sets it again at every load.
  KbCommonAction::Instance()->groundMode = GroundMode::Small;
  // Reloads within the same engine, so the Small set above is still there and only the selector
  // can turn it back to Normal.
  engine().scenes().LoadNow("TitleScene");
  Step();
  EXPECT_EQ(KbCommonAction::Instance()->groundMode, GroundMode::Normal);
  EXPECT_EQ(ImageColour(Selector().SelectButton1), Selector().orangeButtonColor);
  EXPECT_EQ(ImageColour(Selector().SelectButton2), engine::Color::White());
  EXPECT_EQ(Selector().buttonText1->color, Selector().whiteColor);
  EXPECT_EQ(Selector().buttonText2->color, Selector().orangeButtonColor);
  EXPECT_FLOAT_EQ(Selector().buttonText2->gameObject().transform().localScale.x, 0.8f);
  EXPECT_TRUE(Selector().daiNormal->activeSelf());
  EXPECT_FALSE(Selector().daiSmall->activeSelf());
}

TEST_F(TitleSceneTest, ChosenGroundSurvivesARestart) {
  BootTitle();
  Tap("SelectButton2");
  // Gives the text scales time to settle at 0.8 and 1.0 before they are compared.
  RunFor(0.2);
  EXPECT_EQ(settings().GetInt("GroundModeSelect", 0), 2);
  EXPECT_EQ(KbCommonAction::Instance()->groundMode, GroundMode::Small);
  EXPECT_FLOAT_EQ(Selector().buttonText1->gameObject().transform().localScale.x, 0.8f);
  EXPECT_FLOAT_EQ(Selector().buttonText2->gameObject().transform().localScale.x, 1.0f);
  EXPECT_FALSE(Selector().daiNormal->activeSelf());
  EXPECT_TRUE(Selector().daiSmall->activeSelf());

  BootTitle();  // a new engine: the app-wide flag starts over, the stored choice stays
  EXPECT_EQ(KbCommonAction::Instance()->groundMode, GroundMode::Small);
  EXPECT_EQ(ImageColour(Selector().SelectButton2), Selector().orangeButtonColor);
  EXPECT_TRUE(Selector().daiSmall->activeSelf());

  Tap("SelectButton1");
  // Read with no extra running time after the tap: mode, stored value and ground object change at
  // once.
  EXPECT_EQ(KbCommonAction::Instance()->groundMode, GroundMode::Normal);
  EXPECT_EQ(settings().GetInt("GroundModeSelect", 0), 1);
  EXPECT_TRUE(Selector().daiNormal->activeSelf());
}

TEST_F(TitleSceneTest, RotatePairAnimatesTheNewChoice) {
  BootTitle();
  Tap("SettingButton");
  RunFor(0.3);
  auto& view = *engine::GameObject::Find("SettingView")->GetComponent<SettingViewDirector>();
  Tap("RotateModeSelectButton2");
  EXPECT_EQ(ImageColour(view.rotateModeSelectButton2), view.orangeButtonColor) << "colours change at once";
  EXPECT_EQ(ImageColour(view.rotateModeSelectButton1), view.grayButtonColor);
  // The extra 0.02 s carries the run past the end of the scale tween, so the final sizes can be
  // compared.
  RunFor(SettingViewDirector::kSelectSeconds + 0.02);
  EXPECT_FLOAT_EQ(view.rotateModeSelectButton1->transform().localScale.x, 0.8f);
  EXPECT_FLOAT_EQ(view.rotateModeSelectButton2->transform().localScale.x, 1.0f);
  // A quick change back wins over the tween still running.
  Tap("RotateModeSelectButton1");
  // Three taps with no wait between them leave earlier tweens unfinished. The last tap is on
  // button 1, so it must end at 1.0 and button 2 at 0.8, whatever the older tweens were heading
  // for.
  Tap("RotateModeSelectButton2");
  Tap("RotateModeSelectButton1");
  RunFor(0.3);
  EXPECT_EQ(settings().GetInt("RotateModeSelect", 0), 1);
  EXPECT_FLOAT_EQ(view.rotateModeSelectButton1->transform().localScale.x, 1.0f);
  EXPECT_FLOAT_EQ(view.rotateModeSelectButton2->transform().localScale.x, 0.8f);
}

}  // namespace

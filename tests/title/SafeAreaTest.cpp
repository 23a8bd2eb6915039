#include <string>
#include <vector>

#include "core/SettingsKeys.h"
#include "engine/device/DeviceProfile.h"
#include "engine/ui/Canvas.h"
#include "scenes/SceneObjectNames.h"
#include "scenes/TitleServicePanelsBuilder.h"
#include "support/SafeAreaCheck.h"
#include "title/TitleSceneHarness.h"

using Outside = std::vector<std::string>;

// On every device profile, in both languages, nothing of the title, its panels or the zoom screen
// reaches under a sensor housing or a home indicator.
TEST_F(TitleSceneTest, TitlePanelsAndZoomScreenKeepTheirUiInsideTheSafeArea) {
  const char* panelButtons[] = {"SettingButton", SceneObjectNames::LeaderboardButton, SceneObjectNames::NewsButton,
                                SceneObjectNames::FeedbackButton};
  for (const engine::DeviceProfile& profile : engine::DeviceProfile::All()) {
    for (const char* language : {"en", "ja"}) {
      SCOPED_TRACE(profile.name + " " + language);
      WriteSetting(SettingsKeys::trackingAuthorizationStatus, 3);  // no consent card over the title
      BootTitle({profile.name, language});
      RunFor(1.0);
      EXPECT_EQ(SafeAreaCheck::ElementsOutside(), Outside{}) << "title";
      for (const char* button : panelButtons) {
        BootTitle({profile.name, language});
        RunFor(1.0);
        Tap(button);
        RunFor(0.5);
        EXPECT_EQ(SafeAreaCheck::ElementsOutside(), Outside{}) << "opened by " << button;
      }
      Boot("GroundSettingScene", {profile.name, language});
      RunFor(0.5);
      EXPECT_EQ(SafeAreaCheck::ElementsOutside(), Outside{}) << "zoom screen";
    }
  }
}

// A screen without cut-outs keeps every position it had: the edges of the safe area are the
// screen's.
TEST_F(TitleSceneTest, AScreenWithoutCutOutsPlacesTheTitleAsBefore) {
  BootTitle({"desktop", "en"});
  const float scale = Object("Canvas")->GetComponent<engine::Canvas>()->scaleFactor();
  const auto centreY = [](const char* name) {
    const engine::Rect r = Get<engine::RectTransform>(name)->ScreenRect();
    return r.y + r.height / 2;
  };
  EXPECT_NEAR(centreY(SceneObjectNames::PlayButton), TitleSceneBuilder::kPlayPos.y * scale, 0.5f);
  EXPECT_NEAR(centreY(SceneObjectNames::NewsButton),
              static_cast<float>(engine::Screen::height()) + TitleServicePanelsBuilder::kCornerButtonY * scale, 0.5f);
}

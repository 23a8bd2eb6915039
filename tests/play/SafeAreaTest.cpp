#include <string>
#include <vector>

#include "engine/device/DeviceProfile.h"
#include "engine/ui/Canvas.h"
#include "play/GameSceneHarness.h"
#include "support/SafeAreaCheck.h"

using Outside = std::vector<std::string>;

namespace {

float CentreY(const char* name) {
  const engine::Rect r = engine::GameObject::Find(name)->GetComponent<engine::RectTransform>()->ScreenRect();
  return r.y + r.height / 2;
}

}  // namespace

// On every device profile the play labels and buttons, and then the end menu, stay out of the
// sensor housing and the home indicator, and the end menu's two buttons rest side by side.
TEST_F(GameSceneTest, PlayAndEndMenuKeepTheirUiInsideTheSafeArea) {
  for (const engine::DeviceProfile& profile : engine::DeviceProfile::All()) {
    for (const char* language : {"en", "ja"}) {
      SCOPED_TRACE(profile.name + " " + language);
      Boot({profile.name, language});
      ASSERT_TRUE(WaitForTopAnimal());
      EXPECT_EQ(SafeAreaCheck::ElementsOutside(), Outside{}) << "playing";

      director().RunGameOverAction();
      RunFor(1.5);
      EXPECT_EQ(SafeAreaCheck::ElementsOutside(), Outside{}) << "end menu";
      EXPECT_NEAR(CentreY("RetryButton"), CentreY("BackButton2"), 0.5f);
    }
  }
}

// Without cut-outs nothing moves: the labels hang from the screen's top edge and the end menu
// rests at its height above the bottom edge.
TEST_F(GameSceneTest, AScreenWithoutCutOutsPlacesThePlayAsBefore) {
  Boot({"desktop", "en"});
  ASSERT_TRUE(WaitForTopAnimal());
  const float scale = engine::GameObject::Find("Canvas")->GetComponent<engine::Canvas>()->scaleFactor();
  EXPECT_NEAR(CentreY("CountScoreText"),
              static_cast<float>(engine::Screen::height()) + GameSceneBuilder::kCountLabelPos.y * scale, 0.5f);
  director().RunGameOverAction();
  RunFor(1.5);
  EXPECT_NEAR(CentreY("RetryButton"), GameDirector::kEndButtonRestY * scale, 0.5f);
}

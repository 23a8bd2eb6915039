/*
 * Checks the opening of a game: when the first animal is chosen and placed, and how stored
 * settings, language and ground shape the scene. The tests write settings first, then boot and
 * step once, because the scene starts in its first frame and only then are counters and labels
 * ready to read. Tests that try several stored values replace the settings store before each one.
 */
#include "GameSceneHarness.h"

namespace {

using engine::GameObject;

TEST_F(GameSceneTest, FreshGameChoosesAtOneSecondAndPlacesAtOnePointTwo) {
  Boot();
  Step();  // the scene starts in its first frame
  const double start = now();
  // RunUntilTime runs no frame that would pass the given time, so this stops just short of the
  // choice at one second.
  RunUntilTime(start + 0.99);
  EXPECT_FALSE(generator().isPublishing);
  EXPECT_EQ(top(), nullptr);

  // The small extra keeps rounding in the summed frame times from leaving out the frame that is
  // due at this moment.
  RunUntilTime(start + 1.0 + 1e-6);
  EXPECT_TRUE(generator().isPublishing);
  EXPECT_EQ(top(), nullptr) << "the animal waits 0.2 s after its cloud";
  EXPECT_FALSE(generator().canDrop);
  const GameObject* cloud = GameObject::Find("cloudparticle");
  EXPECT_GT(cloud->transform().position().y, generator().daiObject->transform().position().y);

  RunUntilTime(start + 1.19);
  EXPECT_EQ(top(), nullptr);
  RunUntilTime(start + 1.2 + 1e-6);
  ASSERT_NE(top(), nullptr);
  EXPECT_TRUE(generator().canDrop);
  EXPECT_FLOAT_EQ(top()->transform().position().x, 0);
  EXPECT_FLOAT_EQ(top()->transform().position().y, cloud->transform().position().y);
  EXPECT_EQ(generator().currentAnimalNumber, generator().animalNumber);
  EXPECT_FALSE(LabelText("AnimalNameText").empty());
  EXPECT_EQ(LabelText("CountScoreText"), "0");
  EXPECT_EQ(LabelText("HeightLabel"), "0m");
}

TEST_F(GameSceneTest, StartCountsTheEntryAndSpendsOneGameOfTheRewardAllowance) {
  struct Case {
    int storedReward;  // INT32_MIN stands for absent
    int expectedMax;
    int expectedStored;
    bool labelShown;
  };
  // A stored reward above 0 raises the maximum to 5 and loses one: 5 becomes 4, and 1 becomes 0
  // but still counts for this game. At 0 or below the maximum is 1, yet the value keeps falling,
  // as from -7 to -8. An absent value acts like 0.
  const Case cases[] = {{INT32_MIN, 1, -1, false}, {1, 5, 0, true}, {5, 5, 4, true},
                        {0, 1, -1, false},         {-7, 1, -8, false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.storedReward);
    // Drops the store of the previous case, whose counters would otherwise carry over into this
    // one.
    engine::SettingsStore::SetInstance(nullptr);
    settings().SetInt("playCount", 41);
    if (c.storedReward != INT32_MIN) settings().SetInt("RewardChangeCount", c.storedReward);
    Boot();
    Step();
    EXPECT_EQ(settings().GetInt("playCount"), 42);
    EXPECT_EQ(generator().maxChangeAnimalCount, c.expectedMax);
    EXPECT_EQ(settings().GetInt("RewardChangeCount"), c.expectedStored);
    GameObject* remain = GameObject::Find("RemainChangeCountText");
    EXPECT_EQ(remain != nullptr, c.labelShown);
    if (c.labelShown) {
      EXPECT_EQ(LabelText("RemainChangeCountText"), "5");
    } else {
      // Without the remaining-count label, the button's image sits at the origin of its parent.
      EXPECT_EQ(generator().changeAnimalButtonImage->transform().localPosition, engine::Vec3(0, 0, 0));
    }
  }
}

TEST_F(GameSceneTest, CountersAtTheEndOfTheirRangeDoNotWrap) {
  // One more or one less would overflow a signed int at these limits, so both counters must stay
  // where they are.
  settings().SetInt("playCount", INT32_MAX);
  settings().SetInt("RewardChangeCount", INT32_MIN);
  Boot();
  Step();
  EXPECT_EQ(settings().GetInt("playCount"), INT32_MAX);
  EXPECT_EQ(settings().GetInt("RewardChangeCount"), INT32_MIN);
  EXPECT_EQ(generator().maxChangeAnimalCount, 1);
}

TEST_F(GameSceneTest, StoredRotateModeChoosesTheButton) {
  // Values below 2 and an absent one give the plain rotate button; 2 and above give the long-tap
  // one, and only one of the two can be found.
  const struct {
    int stored;  // -1: absent
    bool longTap;
  } cases[] = {{-1, false}, {0, false}, {1, false}, {2, true}, {3, true}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.stored);
    engine::SettingsStore::SetInstance(nullptr);
    if (c.stored >= 0) settings().SetInt("RotateModeSelect", c.stored);
    Boot();
    Step();
    EXPECT_EQ(director().UsesLongTapRotate(), c.longTap);
    EXPECT_EQ(GameObject::Find("RotateButtonLongTap") != nullptr, c.longTap);
    EXPECT_EQ(GameObject::Find("RotateButton2") != nullptr, !c.longTap);
  }
}

TEST_F(GameSceneTest, LanguageDecidesTheLabelsAndCaptionSizes) {
  Boot({.language = "ja"});
  Step();
  // Japanese adds a counter word after the number, while English shows the bare number.
  EXPECT_EQ(LabelText("CountScoreText"), "0匹");
  EXPECT_NE(director().rotateButtonText2->fontSize, GameDirector::kLatinCaptionSize);
  Boot({.language = "en"});
  Step();
  EXPECT_EQ(LabelText("CountScoreText"), "0");
  EXPECT_EQ(director().rotateButtonText2->fontSize, GameDirector::kLatinCaptionSize);
  EXPECT_EQ(director().rotateButtonTextLongTap->fontSize, GameDirector::kLatinCaptionSize);
}

TEST_F(GameSceneTest, SmallGroundActivatesTheSmallPlatform) {
  Boot({.ground = GroundMode::Small});
  Step();
  // daiObject refers to whichever platform is in use, so code that reads it need not know the
  // ground mode.
  EXPECT_EQ(generator().daiObject.get(), generator().daiSmall.get());
  EXPECT_FALSE(generator().daiNormal->activeSelf());
  EXPECT_TRUE(generator().daiSmall->activeSelf());
  // Booting again with the normal ground shows that the earlier choice does not stick.
  Boot({.ground = GroundMode::Normal});
  Step();
  EXPECT_EQ(generator().daiObject.get(), generator().daiNormal.get());
  EXPECT_FALSE(generator().daiSmall->activeSelf());
}

}  // namespace

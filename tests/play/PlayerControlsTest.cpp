/*
 * Drives the waiting animal by finger, button and key, and checks where it moves, how it turns,
 * and when it is dropped or exchanged. The tests boot the game scene, most of them wait until an
 * animal hangs at the top, then send input and let game time pass before they look at the
 * generator's state. Settings that shape the scene are stored before the boot. A drop moves the
 * animal from top() into createdAnimals, so those two together tell whether one happened.
 */
#include "GameSceneHarness.h"

#include "engine/tween/Tween.h"
#include "engine/ui/Image.h"
#include "play/DesktopControls.h"

namespace {

using engine::GameObject;

class PlayerControlsTest : public GameSceneTest {
 protected:
  // Returns void because ASSERT_TRUE needs it: on failure it returns from the function it stands
  // in.
  void BootAndWait(const Options& options = {}) {
    Boot(options);
    ASSERT_TRUE(WaitForTopAnimal());
  }
  // Valid only while an animal waits, since top() is null after a drop; the same holds for
  // TopAngle.
  float TopX() { return top()->transform().position().x; }
  float TopAngle() { return top()->transform().rotation(); }
};

TEST_F(PlayerControlsTest, FingerOnTheFieldMovesTheAnimalAndLiftingDropsIt) {
  BootAndWait();
  const float y = top()->transform().position().y;
  Down(FieldPoint(-1.0f));
  EXPECT_NEAR(TopX(), -1.0f, 0.01f);
  Move(FieldPoint(1.5f));
  EXPECT_NEAR(TopX(), 1.5f, 0.01f);
  EXPECT_FLOAT_EQ(top()->transform().position().y, y);
  // Kept before the release, because top() is null afterwards and the dropped object must prove to
  // be this very one.
  GameObject* animal = top();
  Up(FieldPoint(1.5f));
  EXPECT_EQ(top(), nullptr);
  ASSERT_EQ(generator().createdAnimals.size(), 1u);
  EXPECT_EQ(generator().createdAnimals[0].get(), animal);
  EXPECT_EQ(animal->tag, "Animal");
  // The drop locks further drops, and the next animal is not yet being chosen: that waits for the
  // settle.
  EXPECT_FALSE(generator().canDrop);
  EXPECT_FALSE(generator().isPublishing);
}

TEST_F(PlayerControlsTest, TouchesOverTheUiNeverMoveOrDrop) {
  for (const char* control : {"RotateButton2", "ChangeAnimalButton", "NotTouchPanel", "NotTouchPanel2",
                              "CountScoreText"}) {
    SCOPED_TRACE(control);
    BootAndWait();
    GameObject* animal = top();
    // The score label takes no hits of its own, but it lies on the top band.
    const engine::Vec2 p = CentreOf(control);
    Down(p);
    Move({p.x + 5, p.y});
    // Here the release counts as a press and the exchange takes the waiting animal away, so the
    // checks on its position and identity further down cannot apply.
    if (std::string(control) == "ChangeAnimalButton") {
      Up({p.x + 5, p.y});  // the exchange runs, yet nothing is dropped
      EXPECT_TRUE(generator().createdAnimals.empty());
      continue;
    }
    EXPECT_FLOAT_EQ(TopX(), 0);
    Up({p.x + 5, p.y});
    EXPECT_EQ(top(), animal);
    EXPECT_TRUE(generator().createdAnimals.empty());
  }
}

TEST_F(PlayerControlsTest, FingerSlidingFromAButtonOntoTheFieldMovesFromThenOnAndDrops) {
  BootAndWait();
  Down(CentreOf("NotTouchPanel2"));
  EXPECT_FLOAT_EQ(TopX(), 0);
  // What counts is where the finger is now, not where it went down: from the first move over the
  // field the animal follows, and the release drops it.
  Move(FieldPoint(-0.8f));
  EXPECT_NEAR(TopX(), -0.8f, 0.01f);
  Up(FieldPoint(-0.8f));
  EXPECT_EQ(generator().createdAnimals.size(), 1u);
}

TEST_F(PlayerControlsTest, CancelledTouchNeverDrops) {
  BootAndWait();
  Down(FieldPoint(0.5f));
  Cancel();
  // A few frames pass so that a drop carried out late would show as well.
  Step(5);
  EXPECT_NE(top(), nullptr);
  EXPECT_TRUE(generator().createdAnimals.empty());
}

TEST_F(PlayerControlsTest, ReleaseBeforeDropsAreEnabledIsForgotten) {
  Boot();
  Step();
  // Half a second in, no animal has appeared yet. The tap's release must not be kept and then drop
  // the animal as soon as it arrives; the 30 steps after the wait would reveal that.
  RunUntilTime(now() + 0.5);
  Tap(FieldPoint(0));
  ASSERT_TRUE(WaitForTopAnimal());
  Step(30);
  EXPECT_NE(top(), nullptr);
  EXPECT_TRUE(generator().createdAnimals.empty());
}

TEST_F(PlayerControlsTest, RotateTapsAddUp) {
  BootAndWait();
  const float start = TopAngle();
  // Each tap is worth -30 degrees, so three end at -90 and a fourth at -120. A turn is over within
  // 0.3 s, while 0.1 s catches it under way, between the two angles.
  for (int i = 0; i < 3; ++i) Tap(CentreOf("RotateButton2"));
  RunFor(0.3);
  EXPECT_NEAR(TopAngle() - start, -90.0f, 0.01f);
  Tap(CentreOf("RotateButton2"));
  RunFor(0.1);
  const float midway = TopAngle() - start;
  EXPECT_LT(midway, -90.0f);
  EXPECT_GT(midway, -120.0f);
  RunFor(0.2);
  EXPECT_NEAR(TopAngle() - start, -120.0f, 0.01f);
}

TEST_F(PlayerControlsTest, HoldSpinTurnsSteadilyAndStopsWhereItIs) {
  settings().SetInt("RotateModeSelect", 2);
  BootAndWait();
  auto* face = GameObject::Find("RotateButtonLongTap")->GetComponent<engine::Image>();
  const float start = TopAngle();
  Down(CentreOf("RotateButtonLongTap"));
  EXPECT_NEAR(face->color.r, 207.0f / 255.0f, 1e-5f);
  RunFor(1.75);  // half a turn
  Up(CentreOf("RotateButtonLongTap"));
  EXPECT_EQ(face->color, engine::Color::White());
  const float stopped = TopAngle();
  // One turn takes 3.5 s, so 1.75 s gives 180 degrees. Taking off 360 before fmod makes both
  // readings of a half turn equal: -180 becomes -540 and 180 becomes -180, and both leave -180.
  // The tolerance is a thirtieth of a second of turning, about 3.4 degrees.
  const float turned = std::fmod(stopped - start - 360.0f, 360.0f);
  EXPECT_NEAR(turned, -180.0f, 360.0f / 3.5f / 30.0f);
  RunFor(1.0);
  EXPECT_FLOAT_EQ(TopAngle(), stopped);
  EXPECT_TRUE(generator().createdAnimals.empty());
}

TEST_F(PlayerControlsTest, HoldWithoutAWaitingAnimalStaysWhite) {
  settings().SetInt("RotateModeSelect", 2);
  Boot();
  Step();
  auto* face = GameObject::Find("RotateButtonLongTap")->GetComponent<engine::Image>();
  Down(CentreOf("RotateButtonLongTap"));
  // The tint shows that a spin is running, so a press with nothing to turn must leave the button
  // white.
  EXPECT_EQ(face->color, engine::Color::White());
  Up(CentreOf("RotateButtonLongTap"));
}

TEST_F(PlayerControlsTest, DropFreezesARunningRotation) {
  BootAndWait();
  Tap(CentreOf("RotateButton2"));
  // Three frames start the 30 degree turn but do not finish it, which is why the frozen angle must
  // lie strictly between -30 and 0.
  Step(3);
  GameObject* animal = top();
  generator().DropAnimal();
  const float frozenAt = animal->transform().rotation();
  EXPECT_GT(frozenAt, -30.0f);
  EXPECT_LT(frozenAt, 0.0f);
  // Falling freely, nothing turns it until it touches the platform.
  Step(3);
  EXPECT_NEAR(animal->transform().rotation(), frozenAt, 0.01f);
}

TEST_F(PlayerControlsTest, OneExchangeReplacesTheAnimalAndHidesTheButton) {
  BootAndWait();
  const int before = generator().animalNumber;
  Tap(CentreOf("ChangeAnimalButton"));
  EXPECT_EQ(generator().changeAnimalCount, 1);
  EXPECT_EQ(GameObject::Find("ChangeAnimalButton"), nullptr);
  EXPECT_TRUE(generator().isPublishing);
  // Long enough for the replacement to be placed; right after the tap it is still being published.
  RunFor(0.25);
  ASSERT_NE(top(), nullptr);
  EXPECT_NE(generator().animalNumber, before);
  EXPECT_FLOAT_EQ(TopX(), 0);
  EXPECT_FALSE(generator().isChangeAnimalTurn);
  // A further press (by key) does nothing once the allowance is used.
  const int now = generator().animalNumber;
  Key(engine::Key::C);
  RunFor(0.3);
  EXPECT_EQ(generator().animalNumber, now);
  EXPECT_EQ(generator().changeAnimalCount, 1);
}

TEST_F(PlayerControlsTest, RewardAllowanceCountsDownToZero) {
  // A stored count of 1 gives five exchanges in all. The label runs from 5 to 0, and the button
  // stays until the fifth is spent.
  settings().SetInt("RewardChangeCount", 1);
  BootAndWait();
  EXPECT_EQ(LabelText("RemainChangeCountText"), "5");
  for (const char* expected : {"4", "3", "2", "1", "0"}) {
    const int before = generator().animalNumber;
    ASSERT_NE(GameObject::Find("ChangeAnimalButton"), nullptr);
    Tap(CentreOf("ChangeAnimalButton"));
    // The label has to change with the press itself, before the new animal is in place.
    EXPECT_EQ(generator().remainChangeCountText->text, expected);
    RunFor(0.25);
    ASSERT_NE(top(), nullptr);
    EXPECT_NE(generator().animalNumber, before);
  }
  EXPECT_EQ(GameObject::Find("ChangeAnimalButton"), nullptr);
  EXPECT_EQ(generator().changeAnimalCount, 5);
}

TEST_F(PlayerControlsTest, ExchangeBetweenCloudAndPlacementDoesNothing) {
  Boot();
  Step();
  // This moment falls between the choice of the animal and its placement. The two assertions below
  // make sure the gap was really hit, as otherwise the press would test something else.
  RunUntilTime(now() + 1.05);
  ASSERT_TRUE(generator().isPublishing);
  ASSERT_EQ(top(), nullptr);
  generator().ChangeButtonPressed();
  EXPECT_EQ(generator().changeAnimalCount, 0);
  EXPECT_FALSE(generator().isChangeAnimalTurn);
}

TEST_F(PlayerControlsTest, KeysUseTheSameOperations) {
  BootAndWait();
  engine::Input::KeyDown(engine::Key::Right);
  RunFor(0.5);
  engine::Input::KeyUp(engine::Key::Right);
  // The release needs a frame to be taken in before the position is read.
  Step();
  EXPECT_NEAR(TopX(), 0.5f * DesktopControls::kMoveSpeed, 0.1f);
  const float angle = TopAngle();
  Key(engine::Key::R);
  RunFor(0.3);
  EXPECT_NEAR(TopAngle() - angle, -30.0f, 0.01f);
  Key(engine::Key::Up);
  RunFor(0.3);
  EXPECT_NEAR(TopAngle() - angle, -60.0f, 0.01f);
  Key(engine::Key::Space);
  EXPECT_EQ(generator().createdAnimals.size(), 1u);
  EXPECT_EQ(top(), nullptr);
  // Space while no animal waits, and before drops are enabled again, does nothing.
  Key(engine::Key::Space);
  EXPECT_EQ(generator().createdAnimals.size(), 1u);
}

}  // namespace

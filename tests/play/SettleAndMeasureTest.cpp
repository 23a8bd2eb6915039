/*
 * Checks what happens between a drop and the next animal: the tower comes to rest, count and
 * height are taken, record notices show, the camera climbs and the next animal is placed. Some
 * tests drop a real animal and wait for the physics; others build a tower by hand and call the
 * generator or the camera directly, which fixes the heights and the moment of the settle. Records
 * and zoom are read from the settings, so the tests store them before booting.
 */
#include "GameSceneHarness.h"

#include "engine/physics/PolygonCollider2D.h"
#include "engine/core/Resources.h"
#include "engine/draw/SpriteRenderer.h"
#include "play/AnimalTemplates.h"
#include "play/CameraController.h"
#include "play/CameraStepRule.h"
#include "play/TowerMeasure.h"

namespace {

using engine::GameObject;

class SettleAndMeasureTest : public GameSceneTest {
 protected:
  float PlatformY() { return generator().daiObject->transform().position().y; }
  // The pivot height at which an animal stands on the platform (sinking in a little), or on
  // `below` animals of the same kind.
  float StandingY(int number, int below = 0) {
    const float h = AnimalTemplates::SpriteSize(number).y;
    // With the platform at -2 and a sprite 1.0 high, the first animal stands at -2 + 0.5 + 0.5 =
    // -1. One with two below it stands at -1 + 2 * 0.95 = 0.9, since each overlaps its neighbour
    // by 0.05.
    return PlatformY() + 0.5f + h / 2 + static_cast<float>(below) * (h - 0.05f);
  }
  // A dropped-looking animal placed by hand and frozen in place (its collider on, no gravity).
  GameObject* PlaceAnimal(int number, engine::Vec2 at, bool frozen = true) {
    GameObject* animal = engine::Resources::Instantiate(AnimalTemplates::ResourceName(number), {at.x, at.y, 0});
    animal->tag = "Animal";
    // A new animal comes with its collider off, and without it the probe lines would pass straight
    // through.
    animal->GetComponent<engine::PolygonCollider2D>()->SetEnabled(true);
    // Frozen means a gravity scale of zero; the body is still simulated unless the caller switches
    // that off.
    if (!frozen) animal->GetComponent<engine::Rigidbody2D>()->SetGravityScale(1);
    // Being in this list makes the animal part of the tower: three placed this way give a score of
    // 3 at the settle.
    generator().createdAnimals.emplace_back(animal);
    return animal;
  }
};

TEST_F(SettleAndMeasureTest, WaitingAnimalHangsAtTheProbeHeightAboveTheTower) {
  Boot();
  ASSERT_TRUE(WaitForTopAnimal());
  // Over the bare platform the probe gives the platform's centre + 1.06.
  const float probe = generator().publishPositionyUsingRay();
  EXPECT_NEAR(probe, PlatformY() + 1.06f, 1e-4f);
  const engine::Vec2 size = AnimalTemplates::SpriteSize(generator().animalNumber);
  EXPECT_NEAR(top()->transform().position().y, TowerMeasure::SpawnHeight(probe, size), 1e-4f);

  // A tower under the probe line pushes the next spawn above its top; the waiting animal's own
  // collider is off and never counts.
  GameObject* block = PlaceAnimal(10, {0.4f, StandingY(10)});
  // The bounds start at their lower edge, so the top is y plus height.
  const float blockTop = block->GetComponent<engine::SpriteRenderer>()->bounds().y +
                         block->GetComponent<engine::SpriteRenderer>()->bounds().height;
  const float raised = generator().publishPositionyUsingRay();
  // The margins are needed because the probe climbs in steps and meets the collider's outline,
  // while blockTop comes from the sprite's rectangle.
  EXPECT_GT(raised, blockTop - 0.1f);
  EXPECT_LT(raised, blockTop + 0.3f);
}

TEST_F(SettleAndMeasureTest, SettleTakesCountAndHeightAndPlacesTheNextAnimal) {
  Boot({.language = "ja"});
  ASSERT_TRUE(WaitForTopAnimal());
  const double dropAt = now();
  Tap(FieldPoint(0));
  // 2.4 s and 2.55 s bracket the 2.5 s lock from both sides.
  RunUntilTime(dropAt + 2.4);
  EXPECT_FALSE(generator().canDrop);
  RunUntilTime(dropAt + 2.55);
  EXPECT_TRUE(generator().canDrop) << "drops come back 2.5 s after a drop, settled or not";
  // How long the body takes to come to rest is up to the physics, hence a condition with a
  // generous limit instead of a fixed time.
  ASSERT_TRUE(RunUntil([this] { return generator().score == 1; }, 20));
  EXPECT_GE(now() - dropAt, 2.5);
  EXPECT_EQ(LabelText("CountScoreText"), "1匹");
  EXPECT_GT(generator().scoreHeight, 0.3f);
  EXPECT_EQ(LabelText("HeightLabel"), TowerMeasure::HeightLabelText(generator().scoreHeight));
  EXPECT_TRUE(generator().isPublishing) << "the next animal is chosen at the settle";
  ASSERT_TRUE(WaitForTopAnimal(0.3));
}

TEST_F(SettleAndMeasureTest, BodyThatNeverSleepsHoldsBackTheNextAnimal) {
  Boot();
  ASSERT_TRUE(WaitForTopAnimal());
  Tap(FieldPoint(0));
  GameObject* restless = generator().createdAnimals[0].get();
  auto* body = restless->GetComponent<engine::Rigidbody2D>();
  // Without gravity, angular drag and a collider nothing can slow the spin, so the body keeps
  // turning at 30 degrees a second and never falls asleep.
  body->SetGravityScale(0);
  body->SetAngularDrag(0);
  body->SetAngularVelocity(30);
  generator().createdAnimals[0]->GetComponent<engine::PolygonCollider2D>()->SetEnabled(false);
  // Far beyond the 2.5 s after which drops come back, so time alone must not bring the count or
  // the next animal.
  RunFor(8);
  EXPECT_EQ(generator().score, 0);
  EXPECT_EQ(top(), nullptr);
  EXPECT_FALSE(generator().isAnimalIsStopped());
}

TEST_F(SettleAndMeasureTest, HeightScoreNeverGoesDown) {
  Boot();
  Step();
  GameObject* tall = PlaceAnimal(85, {0, StandingY(85)});
  generator().CheckTowerHeight();
  const float high = generator().scoreHeight;
  EXPECT_GT(high, 2.0f);
  // Sinking the animal by 1.5 makes the next measurement lower. The score and its label must keep
  // the earlier maximum.
  tall->transform().SetPosition({0, StandingY(85) - 1.5f, 0});
  generator().CheckTowerHeight();
  EXPECT_FLOAT_EQ(generator().scoreHeight, high);
  EXPECT_EQ(LabelText("HeightLabel"), TowerMeasure::HeightLabelText(high));
}

TEST_F(SettleAndMeasureTest, NewRecordNoticeRules) {
  struct Case {
    const char* name;
    int recordCount;
    float recordHeight;
    int count;       // animals in the tower at the settle
    bool fires;      // the notice shows
    bool pulsesCount;
  };
  // A record of 99 in height or 50 in count is out of reach for these small towers, so each row
  // lets at most one kind of record fall. With 2 stored, a tower of 2 stays silent and one of 3
  // fires.
  const Case cases[] = {
      {"no record yet: nothing however high", 0, 0.0f, 3, false, false},
      {"equal to the record is no record", 2, 99.0f, 2, false, false},
      {"above the count record", 2, 99.0f, 3, true, true},
      {"above the height record only", 50, 0.5f, 1, true, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    engine::SettingsStore::SetInstance(nullptr);
    settings().SetInt("highscorekey_new", c.recordCount);
    settings().SetFloat("highscorekeyheight", c.recordHeight);
    Boot();
    Step();
    // Each animal stands on the i placed before it, so the tower grows without overlapping bodies.
    for (int i = 0; i < c.count; ++i) PlaceAnimal(10, {0, StandingY(10, i)});
    // Called directly, so the settle is judged at once on the tower just built.
    generator().CheckAnimalIsStoppedAndPublishAnimal();
    EXPECT_EQ(generator().score, c.count);
    EXPECT_EQ(generator().showedRecordScoreNotice || generator().showedRecordHeightNotice, c.fires);
    RunFor(0.2);
    GameObject* notice = generator().newrecordNoticeObject.get();
    // Read 0.2 s after the settle, while the label is still enlarged by its pulse; the notice gets
    // another 0.3 s to reach its place.
    const float countScale = generator().CountScoreText->transform().localScale.x;
    RunFor(0.3);
    const engine::Vec3 shownAt = notice->transform().localPosition;
    if (c.pulsesCount) {
      EXPECT_GT(countScale, 1.0f);
    } else {
      EXPECT_FLOAT_EQ(countScale, 1.0f);
    }
    RunFor(2.0);
    // Hidden again two seconds later.
    if (c.fires) {
      // Hiding moves the notice up and out of view, so it is the position that tells, compared
      // with where it stood when shown.
      EXPECT_GT(notice->transform().localPosition.y, shownAt.y + 100);
    }
  }
}

TEST_F(SettleAndMeasureTest, NoticeFiresOncePerRecordKind) {
  settings().SetInt("highscorekey_new", 1);
  settings().SetFloat("highscorekeyheight", 0.5f);
  Boot();
  Step();
  PlaceAnimal(10, {0, StandingY(10)});
  generator().CheckAnimalIsStoppedAndPublishAnimal();
  // One animal only equals the stored count of 1, but it is taller than 0.5, so the height notice
  // comes alone. The second animal makes 2 against 1 and brings the count notice.
  EXPECT_FALSE(generator().showedRecordScoreNotice);
  EXPECT_TRUE(generator().showedRecordHeightNotice);
  PlaceAnimal(10, {0, StandingY(10, 1)});
  // The first settle left the publishing of an animal under way; clearing the flag lets the next
  // call count as a settle of its own.
  generator().isPublishing = false;
  generator().CheckAnimalIsStoppedAndPublishAnimal();
  EXPECT_TRUE(generator().showedRecordScoreNotice);
}

TEST_F(SettleAndMeasureTest, CameraStepsOncePerSettleAndReturnsAtTheEnd) {
  Boot();
  Step();
  GameObject* cameraObject = GameObject::Find("Main Camera");
  auto* controller = cameraObject->GetComponent<CameraController>();
  controller->CheckCameraPos();  // empty tower
  RunFor(0.5);
  EXPECT_FLOAT_EQ(cameraObject->transform().position().y, 0);

  // A frozen body never moves the camera.
  PlaceAnimal(10, {0, 9.0f});
  controller->CheckCameraPos();
  RunFor(0.5);
  EXPECT_FLOAT_EQ(cameraObject->transform().position().y, 0);

  // One held in place far above two steps' reach: still one step per call.
  auto* held = PlaceAnimal(10, {0, 9.0f}, false)->GetComponent<engine::Rigidbody2D>();
  // This animal has gravity, which makes it count for the camera. Taking it out of the simulation
  // keeps it from falling while the camera moves.
  held->SetSimulated(false);
  controller->CheckCameraPos();
  RunFor(0.2);
  // Caught during the move, so the camera must be gliding and not jumping to its new height.
  const float midway = cameraObject->transform().position().y;
  EXPECT_GT(midway, 0.0f);
  EXPECT_LT(midway, CameraStepRule::kStep);
  RunFor(0.3);
  EXPECT_NEAR(cameraObject->transform().position().y, CameraStepRule::kStep, 1e-4f);
  controller->CheckCameraPos();
  RunFor(0.5);
  EXPECT_NEAR(cameraObject->transform().position().y, 2 * CameraStepRule::kStep, 1e-4f);

  controller->CameraEndMove();
  // The way back from two steps takes two seconds at even speed, so after one second one step is
  // left. The further 1.1 s pass the end.
  RunFor(1.0);
  EXPECT_NEAR(cameraObject->transform().position().y, CameraStepRule::kStep, 0.05f) << "linear";
  RunFor(1.1);
  EXPECT_FLOAT_EQ(cameraObject->transform().position().y, 0);
}

TEST_F(SettleAndMeasureTest, CameraZoomByDeviceAndStoredChoice) {
  struct Case {
    const char* device;
    float stored;  // < 0: none
    float expected;
  };
  // The first five rows store nothing and get the device's own size. The last two show a stored
  // size winning, even on an iPad, which has a size of its own.
  const Case cases[] = {{"desktop", -1, CameraController::kTallScreenSize},
                        {"android-1920", -1, GameSceneBuilder::kCameraSize},
                        {"ipad", -1, CameraController::kIPadSize},
                        {"iphone-x", -1, CameraController::kNotchedIPhoneSize},
                        {"iphone-8", -1, GameSceneBuilder::kCameraSize},
                        {"desktop", 6.5f, 6.5f},
                        {"ipad", 4.0f, 4.0f}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.device);
    engine::SettingsStore::SetInstance(nullptr);
    // For a negative value the key is left out altogether, because a stored -1 would be a choice
    // and not the absence of one.
    if (c.stored >= 0) settings().SetFloat("OrthographicSize", c.stored);
    Boot({.device = c.device});
    Step();
    EXPECT_FLOAT_EQ(camera().orthographicSize, c.expected);
  }
}

}  // namespace

/*
 * Plays out a fall from the tower and checks what can follow it: an offer settled by a video
 * watched to its end, by a video closed early or by giving up, or no offer at all. GameWithVideo
 * settles the rewarded load and enters the game, StackOne builds the tower, and
 * DropOffTheEdgeUntil makes the failing drop and waits for its outcome. The tests then compare the
 * generator's lists and flags, the director's isGameEnded and the stored settings with values
 * noted before the fall.
 */
#include "ads/AdsFixture.h"
#include "engine/draw/SpriteRenderer.h"
#include "engine/physics/Rigidbody2D.h"

namespace {

// The continue offer: a dropped animal that falls off the platform while a rewarded video is
// ready opens it; the video, watched to its end, rewinds the tower.
class ContinueTest : public AdsTest {
 protected:
  // A game with a rewarded video ready and the first animal waiting to be dropped.
  std::shared_ptr<ScriptedAdNetwork::Ad> GameWithVideo(bool videoLoads = true) {
    BootTitleWithAds();
    std::shared_ptr<ScriptedAdNetwork::Ad> video;
    // The load is answered between the two scenes, so the game starts with the video's fate
    // settled. After a failure the returned pointer is null.
    if (videoLoads) video = network.Succeed(Format::Rewarded);
    else network.Fail(Format::Rewarded);
    Load("GameScene");
    WaitForWaitingAnimal();
    return video;
  }
  void WaitForWaitingAnimal() {
    // ASSERT macros compile only in functions that return void, so the wait lives in its own
    // helper. Both conditions are needed, as an animal may be on top before canDrop allows a drop.
    ASSERT_TRUE(engine().RunUntil([] { return AnimalGenerator::TopAnimal() && generator().canDrop; }, 20));
  }
  static float PlatformRightEdge() {
    const engine::Rect box = generator().daiObject->GetComponent<engine::SpriteRenderer>()->bounds();
    return box.x + box.width;
  }
  // Drops the waiting animal at world x.
  void DropAt(float x) {
    AnimalGenerator::MoveTopAnimalTo(x);
    generator().DropAnimal();
    Step();
  }
  // Drops one animal on the middle of the platform and waits until the next one waits.
  void StackOne() {
    DropAt(0);
    WaitForWaitingAnimal();
  }
  // Drops the waiting animal past the platform's edge and waits for what that brings.
  bool DropOffTheEdgeUntil(const std::function<bool()>& outcome) {
    // The drop point is 1.5 units beyond the edge: with the edge at x = 2 the animal is released
    // at 3.5. The result is false if the outcome does not come within the limit of 10.
    DropAt(PlatformRightEdge() + 1.5f);
    return engine().RunUntil(outcome, 10);
  }
  // Asks for the stop flag and the visible panel together, so neither a frozen game without a
  // panel nor a leftover panel counts as an offer.
  static bool OfferOpen() { return generator().tmpGameStop && Shown(generator().tmpStopObject); }
  static engine::GameObject* Dropped(size_t i) { return generator().createdAnimals.at(i).get(); }
};

TEST_F(ContinueTest, VideoWatchedToTheEndPutsTheTowerBackAsItStoodBeforeTheFailedDrop) {
  auto video = GameWithVideo();
  StackOne();
  StackOne();
  const engine::Vec3 first = Dropped(0)->transform().position();
  const engine::Vec3 second = Dropped(1)->transform().position();
  const int count = settings().GetInt("RewardChangeCount", 0);
  ASSERT_TRUE(DropOffTheEdgeUntil(OfferOpen));
  EXPECT_FALSE(director().isGameEnded) << "the offer comes before the fall-out line";
  for (const auto& animal : generator().createdAnimals) {
    EXPECT_EQ(animal->GetComponent<engine::Rigidbody2D>()->gravityScale(), 0) << "frozen while the offer is open";
  }
  // The failed drop knocked the tower about.
  Dropped(0)->transform().SetPosition({first.x + 0.7f, first.y - 0.2f, 0});
  Dropped(1)->transform().SetRotation(50);

  TapObject(SceneObjectNames::ContinueVideoButton);
  ASSERT_EQ(video->shows, 1);
  ScriptedAdNetwork::Open(*video);
  Step();
  // The true means the reward was earned; the test of a video closed early passes false at this
  // point and gets no continue.
  ScriptedAdNetwork::Close(*video, true);
  Step(2);
  EXPECT_FALSE(OfferOpen());
  EXPECT_EQ(generator().continuedCount, 1);
  ASSERT_EQ(generator().createdAnimals.size(), 2u) << "the animal that failed is gone";
  EXPECT_NEAR(Dropped(0)->transform().position().x, first.x, 2e-3);
  EXPECT_NEAR(Dropped(1)->transform().position().x, second.x, 2e-3);
  // Compared with the saved angle, because the live rotation was overwritten with 50 above.
  EXPECT_NEAR(Dropped(1)->transform().rotation(), generator().animalRotationList.at(1), 0.1);
  EXPECT_EQ(settings().GetInt("RewardChangeCount", 0), count) << "a continue is not the change reward";
  RunFor(3);
  EXPECT_FALSE(director().isGameEnded);
  EXPECT_NEAR(Dropped(0)->transform().position().x, first.x, 0.05) << "the tower stands again and settles";
  WaitForWaitingAnimal();
}

TEST_F(ContinueTest, RotationIsSavedAsAnAngleFromZeroTo360AndRestoredAsTheSamePose) {
  // -30 + 360 = 330, 735 - 2 * 360 = 15, and 360 itself wraps to 0.
  EXPECT_FLOAT_EQ(AnimalGenerator::EulerZ(-30), 330);
  EXPECT_FLOAT_EQ(AnimalGenerator::EulerZ(720 + 15), 15);
  EXPECT_FLOAT_EQ(AnimalGenerator::EulerZ(360), 0);
  GameWithVideo();
  StackOne();
  Dropped(0)->transform().SetRotation(-30);
  generator().SaveCurrentTowerStatus();
  EXPECT_FLOAT_EQ(generator().animalRotationList.at(0), 330);
  Dropped(0)->transform().SetRotation(10);
  generator().BackToPreviousStatus();
  // The live rotation goes through EulerZ first, since the same pose may be reported as -30 or as
  // 330.
  EXPECT_NEAR(AnimalGenerator::EulerZ(Dropped(0)->transform().rotation()), 330, 1e-3);
}

TEST_F(ContinueTest, OneContinuePerGameThenAFallEndsIt) {
  auto video = GameWithVideo();
  StackOne();
  ASSERT_TRUE(DropOffTheEdgeUntil(OfferOpen));
  generator().ContinueAction();
  auto next = network.Succeed(Format::Rewarded);  // a fresh video is ready again
  Step();
  WaitForWaitingAnimal();
  // With a video ready, a missing offer can only be put down to the continue already used.
  ASSERT_TRUE(reward().IsReady());
  EXPECT_TRUE(DropOffTheEdgeUntil([] { return director().isGameEnded; }));
  EXPECT_FALSE(Shown(generator().tmpStopObject));
}

TEST_F(ContinueTest, GivingUpEndsTheGameAsAFallWould) {
  GameWithVideo();
  StackOne();
  const int games = settings().GetInt("playcount_ad", 0);
  ASSERT_TRUE(DropOffTheEdgeUntil(OfferOpen));
  TapObject(SceneObjectNames::ContinueGiveUpButton);
  EXPECT_TRUE(director().isGameEnded);
  EXPECT_FALSE(Shown(generator().tmpStopObject));
  EXPECT_EQ(settings().GetInt("playcount_ad", 0), games + 1);
  EXPECT_EQ(generator().score, 1) << "the failed animal never counted";
}

TEST_F(ContinueTest, NoOfferWithoutAReadyVideoAndNoContinueForAVideoClosedEarly) {
  GameWithVideo(false);
  StackOne();
  EXPECT_TRUE(DropOffTheEdgeUntil([] { return director().isGameEnded; }));
  EXPECT_FALSE(generator().tmpGameStop);

  // Boots a second game in the same test, this time with a video, so that the early close is the
  // one thing that withholds the continue.
  auto video = GameWithVideo();
  StackOne();
  ASSERT_TRUE(DropOffTheEdgeUntil(OfferOpen));
  generator().ShowRewardButtonPressed();
  ScriptedAdNetwork::Open(*video);
  Step();
  ScriptedAdNetwork::Close(*video, false);
  Step(2);
  EXPECT_TRUE(OfferOpen()) << "the offer stays; nothing was paid";
  EXPECT_EQ(generator().continuedCount, 0);
}

}  // namespace

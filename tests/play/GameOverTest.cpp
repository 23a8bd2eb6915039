/*
 * Plays games to their end in the headless scene and checks what the ending does to the tower, the
 * counters, the haptics and the menu. Some tests let animals fall below the field, while the
 * others call RunGameOverAction directly to end the game at a chosen moment. Results are read from
 * the director, the generator and the settings store. Booting again replaces the engine but keeps
 * the settings, which is how one test follows the counters over twelve games.
 */
#include "GameSceneHarness.h"

#include <cmath>

#include "engine/physics/Collision2D.h"
#include "engine/device/Haptics.h"
#include "engine/core/SceneManager.h"
#include "engine/ui/Button.h"
#include "play/AnimalController.h"

namespace {

using engine::GameObject;
using engine::HapticFeedback;
using engine::Haptics;

class GameOverTest : public GameSceneTest {
 protected:
  engine::Rigidbody2D* BodyOf(GameObject* animal) { return animal->GetComponent<engine::Rigidbody2D>(); }
  void Teleport(GameObject* animal, engine::Vec2 to) {
    animal->transform().SetPosition({to.x, to.y, 0});
  }
  int Games() { return settings().GetInt("playcount_new", 0); }
};

// Two animals are below the fall line before the same step, so both can report the end in one
// frame. The game must still be counted once.
TEST_F(GameOverTest, AnimalsFallingOutTogetherEndTheGameOnce) {
  Boot();
  ASSERT_TRUE(WaitForTopAnimal());
  ASSERT_TRUE(DropAt(0));
  ASSERT_TRUE(DropAt(0));
  auto& tower = generator().createdAnimals;
  ASSERT_EQ(tower.size(), 2u);
  for (const auto& animal : tower) ASSERT_NE(animal->GetComponent<AnimalController>(), nullptr);

  Teleport(tower[0].get(), {-1, AnimalController::kFallLineY - 1});
  Teleport(tower[1].get(), {1, AnimalController::kFallLineY - 2});
  Step();
  EXPECT_TRUE(director().isGameEnded);
  // Leaves time for a second ending to show up in the counters.
  RunFor(2.0);
  EXPECT_EQ(Games(), 1);
  EXPECT_EQ(settings().GetInt("playcount_ad", 0), 1);
  // The fallen animals are held below the field instead of sinking on.
  for (const auto& animal : tower) {
    EXPECT_LT(animal->transform().position().y, AnimalController::kFallLineY);
    EXPECT_EQ(BodyOf(animal.get())->gravityScale(), 0.0f);
  }
}

TEST_F(GameOverTest, WaitingAnimalShrinksInPlaceWhileTheTowerFreezes) {
  Boot();
  ASSERT_TRUE(WaitForTopAnimal());
  ASSERT_TRUE(DropAt(0));
  // DropAt returns once the next animal waits, so this is a different object from the one now
  // standing on the tower.
  GameObject* waiting = top();
  ASSERT_NE(waiting, nullptr);
  const engine::Vec3 hangsAt = waiting->transform().position();
  const float turnedFrom = waiting->transform().localRotation;
  GameObject* standing = generator().createdAnimals[0].get();
  const engine::Vec3 standsAt = standing->transform().position();

  director().RunGameOverAction();
  RunFor(1.5);
  EXPECT_NEAR(waiting->transform().localScale.x, GameDirector::kShrinkScale, 1e-4f);
  EXPECT_NEAR(waiting->transform().position().x, hangsAt.x, 1e-4f);
  EXPECT_NEAR(waiting->transform().position().y, hangsAt.y, 1e-4f);
  // Brings the turn into 0 to 360 degrees whichever way it went: a change of -30 becomes 690 and
  // then 330. The expected turn is reduced in the same way, so full turns do not count.
  const float turned = std::fmod(waiting->transform().localRotation - turnedFrom + 720.0f, 360.0f);
  EXPECT_NEAR(turned, std::fmod(GameDirector::kShrinkTurn, 360.0f), 0.1f);
  EXPECT_NEAR(standing->transform().position().y, standsAt.y, 1e-3f);
  EXPECT_EQ(BodyOf(standing)->gravityScale(), 0.0f);
}

TEST_F(GameOverTest, AnAnimalInMidFallFreezesWhereItIs) {
  Boot();
  ASSERT_TRUE(WaitForTopAnimal());
  Tap(FieldPoint(0));
  Step(4);
  GameObject* falling = generator().createdAnimals.at(0).get();
  // Makes sure the animal is really moving down; one at rest would pass the position checks
  // without showing anything.
  ASSERT_LT(BodyOf(falling)->velocity().y, 0.0f);
  director().RunGameOverAction();
  // Read after the call, so the checks cover only movement in the two seconds that follow.
  const engine::Vec3 at = falling->transform().position();
  RunFor(2.0);
  EXPECT_NEAR(falling->transform().position().y, at.y, 1e-3f);
  EXPECT_NEAR(falling->transform().position().x, at.x, 1e-3f);
}

// A game has to be worth something before its end buzzes the hand.
TEST_F(GameOverTest, HapticTickOnlyFromFiveAnimals) {
  struct Case {
    int score;
    int ticks;
  };
  for (const Case c : {Case{0, 0}, Case{4, 0}, Case{5, 1}, Case{12, 1}}) {
    Boot();
    RunFor(0.5);
    // The score is set directly, which spares the test from building towers of up to twelve
    // animals.
    generator().score = c.score;
    // Reset after booting, so that only ticks from the ending are counted.
    Haptics::ResetCounts();
    director().RunGameOverAction();
    EXPECT_EQ(Haptics::PlayedCount(HapticFeedback::Selection), c.ticks) << c.score << " animals";
  }
}

TEST_F(GameOverTest, BumpPulseNeedsMoreThanTheThresholdSpeed) {
  struct Case {
    engine::Vec2 relative;
    int pulses;
  };
  // The length of the velocity counts, not its parts: (0.3, -0.3) is about 0.42 and pulses
  // although each part is below 0.4, while (0.2, 0.2) is about 0.28 and does not. Exactly 0.4 is
  // not enough.
  const Case cases[] = {
      {{0.4f, 0}, 0}, {{0, -0.4f}, 0}, {{0.2f, 0.2f}, 0}, {{0.41f, 0}, 1}, {{0.3f, -0.3f}, 1}, {{0, 6}, 1},
  };
  Boot();
  ASSERT_TRUE(WaitForTopAnimal());
  GameObject* animal = top();
  auto* controller = animal->GetComponent<AnimalController>();
  ASSERT_NE(controller, nullptr);
  // Bumps do not ask the player's button-haptics switch.
  settings().SetInt("haptic", 0);
  for (const Case& c : cases) {
    Haptics::ResetCounts();
    engine::Collision2D collision;
    collision.relativeVelocity = c.relative;
    // Called directly, with only the relative velocity filled in, so each speed is exact and no
    // physics step adds bumps of its own.
    controller->OnCollisionEnter2D(collision);
    EXPECT_EQ(Haptics::PlayedCount(HapticFeedback::Selection), c.pulses) << c.relative.x << "," << c.relative.y;
  }
}

// Over a run of finished games: every fourth game from the fifth on (a = 4, 7, 10, ...) is due an
// interstitial; the others count towards the review prompts, which fall due on the 6th, 51st,
// 151st and 301st such game. A leftover "interstitial playing" flag makes the next one due.
TEST_F(GameOverTest, InterstitialRhythmAndReviewCountersOverManyGames) {
  struct Case {
    const char* what;
    int playcountAd;
    int countRateAlert;
    int interstitialPlaying;
    bool interstitial;
    bool review;
  };
  // An interstitial takes precedence over a review: with a = 4 and b = 5 only the interstitial is
  // due, and b stays at 5, so the review can still fall due after a later game.
  const Case cases[] = {
      {"first game", 0, 0, 0, false, false},
      {"a = 3", 3, 3, 0, false, false},
      {"a = 4", 4, 3, 0, true, false},
      {"a = 7", 7, 3, 0, true, false},
      {"a = 8", 8, 3, 0, false, false},
      {"b = 5", 5, 5, 0, false, true},
      {"b = 5 but an interstitial is due", 4, 5, 0, true, false},
      {"b = 50", 2, 50, 0, false, true},
      {"b = 150", 2, 150, 0, false, true},
      {"b = 300", 2, 300, 0, false, true},
      {"b = 301", 2, 301, 0, false, false},
      {"left-over playing flag", 2, 7, 1, true, false},
  };
  for (const Case& c : cases) {
    Boot({.beforeLoad = [&] {
      settings().SetInt("playcount_ad", c.playcountAd);
      settings().SetInt("CountRateAlert", c.countRateAlert);
      settings().SetInt("admob_interstitial_playing", c.interstitialPlaying);
    }});
    RunFor(0.3);
    director().RunGameOverAction();
    EXPECT_EQ(director().interstitialDue, c.interstitial) << c.what;
    EXPECT_EQ(director().reviewDue, c.review) << c.what;
    EXPECT_EQ(settings().GetInt("playcount_ad", 0), c.playcountAd + 1) << c.what;
    // The first counter grows with each game, this one only when no interstitial is due.
    EXPECT_EQ(settings().GetInt("CountRateAlert", 0), c.countRateAlert + (c.interstitial ? 0 : 1)) << c.what;
  }

  // Played out game after game from a fresh install.
  settings().SetInt("playcount_ad", 0);
  settings().SetInt("CountRateAlert", 0);
  settings().SetInt("admob_interstitial_playing", 0);
  std::vector<int> interstitialGames, reviewGames;
  // Here a runs from 0 to 11, so games 5, 8 and 11 have a = 4, 7 and 10. Game 5 does not raise b,
  // which is therefore 4 in game 6 and 5 in game 7, where the review falls due. Twelve games less
  // three interstitials leave b at 9.
  for (int game = 1; game <= 12; ++game) {
    Boot();
    RunFor(0.3);
    director().RunGameOverAction();
    if (director().interstitialDue) interstitialGames.push_back(game);
    if (director().reviewDue) reviewGames.push_back(game);
  }
  EXPECT_EQ(interstitialGames, (std::vector<int>{5, 8, 11}));
  EXPECT_EQ(reviewGames, (std::vector<int>{7}));
  EXPECT_EQ(settings().GetInt("CountRateAlert", 0), 9);
}

TEST_F(GameOverTest, EndMenuComesInAndRetryStartsAFreshGame) {
  Boot();
  ASSERT_TRUE(WaitForTopAnimal());
  ASSERT_TRUE(DropAt(0));
  director().RunGameOverAction();
  GameObject* retry = director().endButtons.at(0).get();
  EXPECT_FALSE(director().backButton2->activeSelf());
  RunFor(0.4);
  // The back button is still hidden after 0.4 s and must be there by 0.8 s.
  EXPECT_FALSE(director().backButton2->activeSelf());
  RunFor(0.4);
  EXPECT_TRUE(director().backButton2->activeSelf());
  EXPECT_NEAR(retry->transform().localPosition.y, GameDirector::kEndButtonRestY, 1e-3f);
  EXPECT_NEAR(director().ResultObjects->transform().localPosition.x, 0, 1e-3f);
  EXPECT_FALSE(GameObject::Find("CountScoreText"));
  EXPECT_EQ(LabelText("AnimalNameText"), "");

  // Taken before the tap, so the checks below can tell the wait from the reload itself.
  const uint64_t loads = engine().scenes().loadCount();
  Tap(CentreOf("RetryButton"));
  RunFor(1.0);
  EXPECT_EQ(engine().scenes().loadCount(), loads) << "the black hole plays first";
  // While the reload is pending the bodies have left the simulation, so physics no longer moves
  // the animals.
  for (const auto& animal : generator().createdAnimals) EXPECT_FALSE(BodyOf(animal.get())->simulated());
  RunFor(0.5);
  EXPECT_EQ(engine().scenes().loadCount(), loads + 1);
  EXPECT_FALSE(director().isGameEnded);
  EXPECT_TRUE(generator().createdAnimals.empty());
  // One entry from booting and one from the retry.
  EXPECT_EQ(settings().GetInt("playCount", 0), 2);
}

TEST_F(GameOverTest, BackButtonAndAndroidBackKeyLeaveForTheTitle) {
  struct Case {
    const char* device;
    bool useKey;
  };
  for (const Case c : {Case{"desktop", false}, Case{"android-2400", true}}) {
    Boot({.device = c.device, .beforeLoad = [this] {
            // Gives the way back a scene to load; registering it before the game scene loads means
            // it is known when the button or key asks for it.
            engine().scenes().Register("TitleScene", [](engine::Scene& scene) { scene.CreateGameObject("TitleMarker"); });
          }});
    RunFor(0.5);
    if (c.useKey) {
      // During play the key must do nothing, even after 1.5 s, the same wait that later suffices
      // to reach the title.
      Key(engine::Key::Escape);
      RunFor(1.5);
      EXPECT_EQ(engine::SceneManager::ActiveSceneName(), "GameScene") << "no way back during play";
    }
    director().RunGameOverAction();
    RunFor(0.6);
    if (c.useKey) Key(engine::Key::Escape);
    else Tap(CentreOf("BackButton2"));
    RunFor(1.5);
    EXPECT_EQ(engine::SceneManager::ActiveSceneName(), "TitleScene") << c.device;
  }
}

}  // namespace

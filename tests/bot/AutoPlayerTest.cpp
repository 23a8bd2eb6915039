#include <gtest/gtest.h>

#include <cmath>

#include "bot/AutoPlayer.h"
#include "engine/physics/PhysicsPose.h"
#include "play/GameSceneHarness.h"

namespace {

class AutoPlayerTest : public GameSceneTest {};

// A short game through the real touch path: the bot must build, not throw animals away. With a
// fixed seed the game is the same every run.
TEST_F(AutoPlayerTest, BuildsATowerThatKeepsEveryAnimal) {
  Options options;
  options.seed = 7;
  Boot(options);
  AutoPlayer::Options botOptions;
  botOptions.games = 1;
  botOptions.maxGameSeconds = 22;
  AutoPlayer bot(engine(), botOptions, nullptr);
  while (!bot.Finished() && now() < 60) {
    bot.BeforeStep();
    Step();
    bot.AfterStep();
  }
  ASSERT_TRUE(bot.Finished());
  ASSERT_EQ(bot.results().size(), 1u);
  const AutoPlayer::GameResult& game = bot.results().front();
  EXPECT_GE(game.drops, 5);
  EXPECT_EQ(static_cast<size_t>(game.drops), game.animals.size());
  // Every animal dropped before the last settle is still in the tower: above the platform and
  // within reach of its edges (an animal may rest overhanging one).
  EXPECT_GE(game.count, game.drops - 1);
  for (const auto& animal : generator().createdAnimals) {
    ASSERT_TRUE(animal);
    const engine::PhysicsPose pose = engine::PhysicsPose::Of(animal->transform());
    EXPECT_LT(std::fabs(pose.position.x), 4.0f);
    EXPECT_GT(pose.position.y, generator().daiObject->transform().position().y);
  }
}

}  // namespace

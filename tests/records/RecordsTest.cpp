/*
 * Plays game-overs in the loaded game scene and checks what they store, show and sound. A test
 * boots the scene with chosen settings, puts a result into the generator and has the director run
 * its game-over sequence, which compares the result with the stored bests, updates them and the
 * totals, and fills the labels. The two ground modes keep separate sets of keys, so tests seed one
 * or both and check that they do not mix.
 */
#include "play/GameSceneHarness.h"

#include <map>

#include "engine/services/AudioSource.h"
#include "engine/draw/ParticleSystem.h"

namespace {

using engine::GameObject;

bool Playing(const char* soundObject) {
  return GameObject::Find(soundObject)->GetComponent<engine::AudioSource>()->isPlaying();
}
bool ConfettiPlaying() {
  return GameObject::Find("Confetti2D")->GetComponent<engine::ParticleSystem>()->isPlaying();
}

// The settings keys one ground mode uses: two bests, then three running totals.
struct ModeKeys {
  const char* bestCount;
  const char* bestHeight;
  const char* games;
  const char* animals;
  const char* metres;
};
const ModeKeys kNormal{"highscorekey_new", "highscorekeyheight", "playcount_new", "total_animal_count",
                       "total_animal_height"};
const ModeKeys kSmall{"highscorekey_new_small", "highscorekeyheight_small", "playcount_new_small",
                      "total_animal_count_small", "total_animal_height_small"};

class RecordsTest : public GameSceneTest {
 protected:
  // Ends a game of the given result through the real game-over sequence.
  void EndGameWith(int count, float height) {
    // The result is written straight into the generator, so no animals have to be stacked to reach
    // it.
    generator().score = count;
    generator().scoreHeight = height;
    director().RunGameOverAction();
  }
};

TEST_F(RecordsTest, RecordsAndTotalsPerGroundMode) {
  struct Case {
    const char* what;
    GroundMode mode;
    int bestCount;
    float bestHeight;
    int count;
    float height;
    int newBestCount;
    float newBestHeight;
    bool confetti;
    bool kira;
  };
  // A record needs a strictly greater value, and count and height are judged apart: with bests 3
  // and 5.0, a game of 4 and 1.0 stores 4 and keeps 5.0. Confetti needs a record; the kira sound
  // also plays without one from 15 animals or 9 m, on either side of which the table has a case.
  const Case cases[] = {
      {"first game of the mode", GroundMode::Normal, 0, 0, 3, 1.2f, 3, 1.2f, true, true},
      {"a tie is no record", GroundMode::Normal, 3, 1.2f, 3, 1.2f, 3, 1.2f, false, false},
      {"count record only", GroundMode::Normal, 3, 5.0f, 4, 1.0f, 4, 5.0f, true, true},
      {"height record only", GroundMode::Normal, 10, 1.0f, 4, 1.01f, 10, 1.01f, true, true},
      {"15 animals, no record", GroundMode::Normal, 20, 12.0f, 15, 5.0f, 20, 12.0f, false, true},
      {"14 animals, no record", GroundMode::Normal, 20, 12.0f, 14, 5.0f, 20, 12.0f, false, false},
      {"9 m, no record", GroundMode::Normal, 20, 12.0f, 5, 9.0f, 20, 12.0f, false, true},
      {"just under 9 m, no record", GroundMode::Normal, 20, 12.0f, 5, 8.99f, 20, 12.0f, false, false},
      {"small: first game", GroundMode::Small, 0, 0, 3, 1.2f, 3, 1.2f, true, true},
      {"small: a tie", GroundMode::Small, 3, 1.2f, 3, 1.2f, 3, 1.2f, false, false},
      {"small: 15 animals, no record", GroundMode::Small, 20, 12.0f, 15, 2.0f, 20, 12.0f, false, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const ModeKeys& keys = c.mode == GroundMode::Small ? kSmall : kNormal;
    const ModeKeys& other = c.mode == GroundMode::Small ? kNormal : kSmall;
    // Drops the store of the previous case, whose keys would otherwise still be there and hide a
    // write to the wrong mode.
    engine::SettingsStore::SetInstance(nullptr);
    Boot({.ground = c.mode, .beforeLoad = [&] {
            settings().SetInt(keys.bestCount, c.bestCount);
            settings().SetFloat(keys.bestHeight, c.bestHeight);
            settings().SetInt(keys.games, 7);
            settings().SetInt(keys.animals, 40);
            settings().SetFloat(keys.metres, 10.5f);
          }});
    // Taken after the boot, so keys that loading itself may write are not blamed on the game over.
    const auto before = settings().AllAsJson();
    RunFor(0.3);
    EndGameWith(c.count, c.height);

    EXPECT_EQ(settings().GetInt(keys.bestCount), c.newBestCount);
    EXPECT_EQ(settings().GetFloat(keys.bestHeight), c.newBestHeight);
    EXPECT_EQ(director().showParticle, c.confetti);
    EXPECT_EQ(ConfettiPlaying(), c.confetti);
    EXPECT_EQ(Playing("KiraSound"), c.kira);
    // Exactly one of the two sounds plays after a game.
    EXPECT_EQ(Playing("FallSound"), !c.kira);
    // The totals start from 7 games, 40 animals and 10.5 m rather than zero, which shows that the
    // game is added to them and does not replace them.
    EXPECT_EQ(settings().GetInt(keys.games), 8);
    EXPECT_EQ(settings().GetInt(keys.animals), 40 + c.count);
    EXPECT_EQ(settings().GetFloat(keys.metres), 10.5f + c.height);
    // The other mode's keys are left alone.
    for (const char* key : {other.bestCount, other.bestHeight, other.games, other.animals, other.metres}) {
      // A game on one ground must neither create nor remove a key of the other.
      EXPECT_EQ(settings().HasKey(key), before.contains(key)) << key;
    }
  }
}

TEST_F(RecordsTest, ResultLabelsInJapaneseAndEnglish) {
  struct Case {
    const char* language;
    GroundMode mode;
    int count;
    float height;
    const char* result;
    const char* resultHeight;
    const char* record;
    const char* recordHeight;
  };
  // Stored before the game: normal 20 / 12.5 m, small 6 / 3 m.
  const Case cases[] = {
      {"ja", GroundMode::Normal, 12, 3.45f, "12 匹", "3.45 m", "20 匹", "12.5 m"},
      {"en", GroundMode::Normal, 12, 3.45f, "12", "3.45 m", "20", "12.5 m"},
      {"ja", GroundMode::Small, 7, 3.5f, "7 匹", "3.5 m", "7 匹", "3.5 m"},
      {"en", GroundMode::Small, 2, 0.53f, "2", "0.53 m", "6", "3 m"},
  };
  // The record labels show the bests after the game: 7 beats the small ground's 6, so both labels
  // read 7, while 12 leaves the normal 20 standing. Heights lose trailing zeros, so 3.0 reads 3 m,
  // and only Japanese counts get a unit.
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.language) + " " + c.result);
    engine::SettingsStore::SetInstance(nullptr);
    // Both modes' bests are stored in each case, so a label read from the wrong mode shows: the
    // last case must say 6, not 20.
    Boot({.language = c.language, .ground = c.mode, .beforeLoad = [&] {
            settings().SetInt("highscorekey_new", 20);
            settings().SetFloat("highscorekeyheight", 12.5f);
            settings().SetInt("highscorekey_new_small", 6);
            settings().SetFloat("highscorekeyheight_small", 3.0f);
          }});
    RunFor(0.3);
    EndGameWith(c.count, c.height);
    EXPECT_EQ(director().ResultScoreText->text, c.result);
    EXPECT_EQ(director().ResultHeightText->text, c.resultHeight);
    EXPECT_EQ(director().RecordScoreText->text, c.record);
    EXPECT_EQ(director().RecordHeightText->text, c.recordHeight);
  }
}

TEST_F(RecordsTest, DailyRankLabelsOfTheResultAndInPlay) {
  struct Case {
    const char* language;
    ScoreDailyRank rank;
    const char* height;
    const char* count;
  };
  // Rank and total are each shown with one added: count rank 2 with total 4 reads 3 / 5.
  const Case cases[] = {
      {"ja", {9, 4, 0, 2}, "今日の順位   1位 / 10人", "今日の順位   3位 / 5人"},
      {"en", {9, 4, 0, 2}, "Daily Rank   1 / 10", "Daily Rank   3 / 5"},
      {"en", {}, "", ""},  // no answer arrived during the game
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.height);
    Boot({.language = c.language});
    RunFor(0.3);
    generator().InputDailyRank(c.rank);
    // A rank given to the generator during play has to reach the director, which builds the result
    // labels from it.
    EXPECT_EQ(director().scoreDailyRank, c.rank);
    director().RunGameOverAction();
    EXPECT_EQ(director().dailyHeightRankResultText->text, c.height);
    EXPECT_EQ(director().dailyCountRankResultText->text, c.count);
    // The in-play rank labels are emptied once the result shows.
    EXPECT_EQ(generator().dailyRankText->text, "");
    EXPECT_EQ(generator().dailyCountRankTitleText->text, "");
  }
}

}  // namespace

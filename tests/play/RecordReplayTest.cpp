/*
 * Records a game played by a bot, replays it from the file and demands the same end, then feeds
 * the loader broken files. The recorder looks at the engine after every step, while the replayer
 * puts its input in before every step. Recording and replay run in separately booted scenes, so
 * whatever the game depends on must come from the file.
 */
#include "GameSceneHarness.h"

#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <vector>

#include "bot/AutoPlayer.h"
#include "bot/InputRecorder.h"
#include "bot/InputReplayer.h"

namespace {

// The defaulted comparison takes the floats exactly, without tolerance: a replay that is only
// nearly right fails.
struct Snapshot {
  std::vector<int> animals;
  std::vector<float> xs, ys, angles;
  int score = 0;
  float height = 0;
  bool operator==(const Snapshot&) const = default;
};

class RecordReplayTest : public GameSceneTest {
 protected:
  // The three pose lists run in parallel, in the order of createdAnimals. The animals list gets a
  // single entry, the generator's current number.
  Snapshot Take() {
    Snapshot s;
    for (const auto& animal : generator().createdAnimals) {
      s.xs.push_back(animal->transform().position().x);
      s.ys.push_back(animal->transform().position().y);
      s.angles.push_back(animal->transform().rotation());
    }
    s.score = generator().score;
    s.height = generator().scoreHeight;
    s.animals.push_back(generator().currentAnimalNumber);
    return s;
  }
  // One file per process and test: CTest runs the cases of this suite side by side.
  std::string path = (std::filesystem::temp_directory_path() /
                      ("critter_replay_" + std::to_string(::getpid()) + "_" +
                       ::testing::UnitTest::GetInstance()->current_test_info()->name() + ".jsonl"))
                         .string();
  // Runs after a failed assertion too, and removing a file that was never written is no error.
  void TearDown() override { std::filesystem::remove(path); }
};

TEST_F(RecordReplayTest, ReplayGivesTheSameGame) {
  settings().SetInt("RotateModeSelect", 2);
  settings().SetInt("RewardChangeCount", 3);
  // Stored only so that the finished file can be searched for it: settings must not be copied into
  // a recording wholesale.
  settings().SetString("password", "never-recorded");
  Boot({.seed = 99});
  Snapshot recorded;
  {
    // The inner scope ends the recorder and the bot before the file is read and the next game
    // boots.
    InputRecorder recorder(path, 99, "desktop");
    ASSERT_TRUE(recorder.ok());
    AutoPlayer bot(engine(), {.games = 1, .maxGameSeconds = 25}, nullptr);
    while (!bot.Finished()) {
      bot.BeforeStep();
      Step();
      bot.AfterStep();
      recorder.AfterStep(engine());
      // A key press now and then goes into the recording too.
      if (engine().frameCount() % 200 == 0) engine::Input::KeyDown(engine::Key::Up);
      // The key goes down at frame 200 and up at 220, then again at 400 and 420, so it is held
      // over several frames.
      if (engine().frameCount() % 200 == 20) engine::Input::KeyUp(engine::Key::Up);
    }
    recorded = Take();
    recorder.Close(engine());
  }
  // Two empty towers would compare equal and prove nothing.
  ASSERT_GE(recorded.xs.size(), 2u);
  std::ifstream file(path);
  const std::string text((std::istreambuf_iterator<char>(file)), {});
  EXPECT_EQ(text.find("never-recorded"), std::string::npos);

  // Another game in between must not leak into the replay.
  engine::SettingsStore::SetInstance(nullptr);
  InputReplayer replayer;
  std::string error;
  ASSERT_TRUE(replayer.Load(path, &error)) << error;
  EXPECT_EQ(replayer.seed(), 99u);
  // Seed 5 is deliberately not the recorded 99. Apply runs before the scene loads, and the
  // recorded seed has to win or other animals would come.
  Boot({.seed = 5, .beforeLoad = [&] { replayer.Apply(); }});
  // The store was replaced above, so the 2 can only have come from the recording.
  EXPECT_EQ(settings().GetInt("RotateModeSelect"), 2);
  while (!replayer.Finished(engine())) {
    replayer.BeforeStep(engine());
    Step();
  }
  EXPECT_EQ(Take(), recorded);
}

TEST_F(RecordReplayTest, BrokenRecordingsAreRefused) {
  // Each pair holds a file's contents and a piece of text its error must contain. A piece such as
  // :2: is the line at fault, and 4294967296 is 2 to the power 32, too large for a 32-bit setting.
  const std::pair<const char*, const char*> cases[] = {
      {"", "empty"},
      {"{\"version\":7,\"seed\":1}\n", "version"},
      {"{\"version\":1,\"seed\":1}\n{\"e\":\"jump\",\"f\":3}\n", "jump"},
      {"{\"version\":1,\"seed\":1}\n{\"e\":\"keydown\",\"k\":\"Q\",\"f\":3}\n", "key"},
      {"not json\n", ":1:"},
      {"{\"version\":1,\"seed\":1,\"settings\":{\"RotateModeSelect\":{\"int\":\"two\"}}}\n", "RotateModeSelect"},
      {"{\"version\":1,\"seed\":1,\"settings\":{\"playCount\":{\"int\":4294967296}}}\n", "32-bit"},
      {"{\"version\":1,\"seed\":1,\"settings\":{\"OrthographicSize\":{\"float\":\"wide\"}}}\n", "finite"},
      {"{\"version\":1,\"seed\":1,\"settings\":{\"haptic\":{\"int\":1,\"bool\":true}}}\n", "haptic"},
      {"{\"version\":1,\"seed\":1,\"settings\":[1]}\n", "settings"},
      {"{\"version\":1,\"seed\":-5}\n", "seed"},
      {"{\"version\":1,\"seed\":1.5}\n", "seed"},
      {"{\"version\":1}\n", "seed"},
      {"{\"version\":1,\"seed\":1,\"groundMode\":7}\n", "groundMode"},
      {"{\"version\":1,\"seed\":1,\"groundMode\":-1}\n", "groundMode"},
      {"{\"version\":1,\"seed\":1,\"device\":\"toaster\"}\n", "toaster"},
      {"{\"version\":1,\"seed\":1}\n{\"e\":\"end\",\"f\":-1}\n", ":2:"},
      {"{\"version\":1,\"seed\":1}\n{\"e\":\"end\",\"f\":1e30}\n", "frame"},
      {"{\"version\":1,\"seed\":1}\n{\"e\":\"end\",\"f\":99999999999}\n", "a day of play"},
      {"{\"version\":1,\"seed\":1}\n{\"e\":\"down\",\"f\":3,\"x\":\"left\",\"y\":2}\n", "\"x\""},
      {"{\"version\":1,\"seed\":1}\n{\"e\":\"down\",\"f\":3,\"x\":1}\n", "\"y\" is missing"},
      {"{\"version\":1,\"seed\":1}\n[3]\n", ":2:"},
  };
  for (const auto& [contents, fault] : cases) {
    // The unnamed stream closes at the end of this statement, so the contents are on disk before
    // Load opens the file.
    std::ofstream(path, std::ios::trunc) << contents;
    InputReplayer replayer;
    std::string error;
    EXPECT_FALSE(replayer.Load(path, &error)) << contents;
    EXPECT_NE(error.find(fault), std::string::npos) << error;
  }
  InputReplayer replayer;
  std::string error;
  // Nothing writes this name, so here the file itself is absent.
  EXPECT_FALSE(replayer.Load(path + ".missing", &error));
}

}  // namespace

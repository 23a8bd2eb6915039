#include <gtest/gtest.h>

#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include <nlohmann/json.hpp>

namespace {

namespace fs = std::filesystem;

const fs::path kGame = fs::path(CRITTER_TEST_BINARY_DIR) / "critterstack";

// Starts the game with the given arguments; its stdout goes to `stdoutFile`.
pid_t Launch(const std::vector<std::string>& args, const fs::path& stdoutFile) {
  const pid_t pid = fork();
  if (pid == 0) {
    const int out = open(stdoutFile.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    const int null = open("/dev/null", O_WRONLY);
    if (out < 0 || null < 0) _exit(126);
    dup2(out, STDOUT_FILENO);
    dup2(null, STDERR_FILENO);
    std::vector<char*> argv{const_cast<char*>(kGame.c_str())};
    for (const auto& a : args) argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    execv(kGame.c_str(), argv.data());
    _exit(127);
  }
  return pid;
}

std::string ReadFile(const fs::path& path) {
  std::ifstream in(path);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

// Whether the settings file on disk holds a best count yet. The file is replaced atomically, so
// whatever is read is a whole document.
bool RecordOnDisk(const fs::path& settingsFile) {
  const auto j = nlohmann::json::parse(ReadFile(settingsFile), nullptr, false);
  return !j.is_discarded() && j.is_object() && j.contains("values") && j["values"].contains("highscorekey_new");
}

class KillAfterRecordTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(fs::exists(kGame)) << "build the critterstack target first";
    char pattern[] = "/tmp/critter-kill-XXXXXX";
    ASSERT_NE(mkdtemp(pattern), nullptr);
    dir_ = pattern;
  }
  void TearDown() override {
    std::error_code ignored;
    fs::remove_all(dir_, ignored);
  }
  fs::path dir_;
};

// The first game sets a record; the game is killed while the second is under way, long before
// any orderly exit could save. The next run must still find the record.
TEST_F(KillAfterRecordTest, RecordSurvivesAKillRightAfterTheGameOver) {
  const fs::path data = dir_ / "data";
  const fs::path out = dir_ / "out.jsonl";
  const pid_t game = Launch({"--headless", "--autoplay", "3", "--seed", "3", "--data-dir", data.string()}, out);
  ASSERT_GT(game, 0);

  // Wait for the record to reach the disk, then kill at once, in the end menu of the first game
  // or early in the second. The cap only keeps a hung game
  // from hanging the suite.
  const fs::path settingsFile = data / "settings.json";
  const auto giveUp = std::chrono::steady_clock::now() + std::chrono::minutes(3);
  bool saved = false;
  int status = 0;
  bool exited = false;
  while (std::chrono::steady_clock::now() < giveUp) {
    // The result line follows the save by a frame; it tells what the record should be.
    if (fs::exists(settingsFile) && RecordOnDisk(settingsFile) && ReadFile(out).find('\n') != std::string::npos) {
      saved = true;
      break;
    }
    if (waitpid(game, &status, WNOHANG) == game) {
      exited = true;
      break;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  if (!exited) {
    kill(game, SIGKILL);
    ASSERT_EQ(waitpid(game, &status, 0), game);
  }
  ASSERT_TRUE(saved) << "no record on disk before the game " << (exited ? "exited" : "timed out");
  ASSERT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL) << "the game ended on its own";

  // What the killed game reported for its first game.
  std::istringstream lines(ReadFile(out));
  std::string first;
  ASSERT_TRUE(std::getline(lines, first)) << "no result line";
  const auto result = nlohmann::json::parse(first);
  std::string more;
  EXPECT_FALSE(std::getline(lines, more)) << "the kill came after the second game over";

  const fs::path printed = dir_ / "settings.out";
  const pid_t reader = Launch({"--data-dir", data.string(), "--print-settings"}, printed);
  ASSERT_GT(reader, 0);
  ASSERT_EQ(waitpid(reader, &status, 0), reader);
  ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
  const auto stored = nlohmann::json::parse(ReadFile(printed));
  EXPECT_EQ(stored.value("highscorekey_new", -1), result["count"].get<int>());
  EXPECT_FLOAT_EQ(stored.value("highscorekeyheight", -1.0f), result["height"].get<float>());
  EXPECT_EQ(stored.value("playcount_new", 0), 1);
  EXPECT_EQ(stored.value("total_animal_count", 0), result["count"].get<int>());
  // The game's counters go in the same write as the record.
  EXPECT_EQ(stored.value("playcount_ad", 0), 1);
}

}  // namespace

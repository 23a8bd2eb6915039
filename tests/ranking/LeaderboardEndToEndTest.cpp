/*
 * Plays real games with the built game binary against a real server process and compares the
 * results on three sides: the bot's own output, the public leaderboard route and the panel inside
 * the game. A temporary directory holds the database and one data directory for each player, which
 * keeps the players apart. The server has to be listening before the first game starts, and the
 * panel is opened last, once both scores are on the boards.
 */
#include <gtest/gtest.h>

#include <httplib.h>

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <array>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "ranking/PlayfabLeaderboardManager.h"
#include "ranking/ScoreSenderObject.h"

namespace {

namespace fs = std::filesystem;
using nlohmann::json;

// A real critter-server process on a free loopback port with its own database.
class ServerChild {
 public:
  // Starts the server and waits for the line that tells its address. Port 0 lets the system choose
  // a free port, so parallel runs do not collide. If anything after the fork goes wrong, port()
  // stays 0 and the test has to check that.
  explicit ServerChild(const fs::path& dir) {
    std::vector<std::string> args = {CRITTER_SERVER_BINARY, "--listen", "127.0.0.1:0", "--db",
                                     "sqlite:" + (dir / "critter.db").string(), "--config",
                                     std::string(CRITTER_SOURCE_DIR) + "/config/server.json"};
    std::vector<char*> argv;
    // The pointers lead into the strings in args, which must not change until execv has run. The
    // null pointer added next ends the list, as execv requires.
    for (auto& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);
    const std::string errPath = (dir / "server.err").string();
    int out[2];
    if (pipe(out) != 0) throw std::runtime_error("pipe failed");
    pid_ = fork();
    if (pid_ == 0) {
      const int err = open(errPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
      dup2(out[1], STDOUT_FILENO);
      if (err >= 0) dup2(err, STDERR_FILENO);
      close(out[0]);
      execv(argv[0], argv.data());
      // Reached only if execv failed. _exit skips the exit handlers and the buffered output that
      // the child copied from the test process.
      _exit(127);
    }
    // With the parent's copy of the write end closed, a server that dies early causes an end of
    // file here and not a wait until the deadline.
    close(out[1]);
    // "listening on http://127.0.0.1:PORT", given up to 30 s (sanitizer builds start slowly).
    std::string line;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    char c = 0;
    while (std::chrono::steady_clock::now() < deadline) {
      // Waits at most 100 ms at a time, so the deadline is looked at again even when the server
      // prints nothing.
      pollfd fd{out[0], POLLIN, 0};
      if (poll(&fd, 1, 100) <= 0) continue;
      if (read(out[0], &c, 1) != 1 || c == '\n') break;
      line += c;
    }
    close(out[0]);
    const auto colon = line.rfind(':');
    if (line.rfind("listening on ", 0) == 0 && colon != std::string::npos) port_ = std::atoi(line.c_str() + colon + 1);
  }
  ~ServerChild() {
    // After a failed fork pid_ is -1, and kill(-1, ...) would signal every process this user may
    // signal.
    if (pid_ <= 0) return;
    kill(pid_, SIGTERM);
    int status = 0;
    // Waiting for the end matters because the fixture's TearDown deletes the directory with the
    // database right afterwards.
    waitpid(pid_, &status, 0);
  }
  int port() const { return port_; }
  std::string Url() const { return "http://127.0.0.1:" + std::to_string(port_); }

 private:
  pid_t pid_ = -1;
  int port_ = 0;
};

// Returns what the command prints to standard output. The exit status is dropped, and a command
// that could not be started gives an empty text, so callers judge by the output.
std::string Run(const std::string& command) {
  std::string out;
  std::unique_ptr<FILE, int (*)(FILE*)> pipe(popen(command.c_str(), "r"), pclose);
  std::array<char, 4096> buffer{};
  while (pipe && fgets(buffer.data(), buffer.size(), pipe.get())) out += buffer.data();
  return out;
}

// The game binary as a fresh install of its own, pointed at the server.
std::string Game(const std::string& url, const fs::path& dataDir, const std::string& flags) {
  // The variable in front sets the server address for this one process. The shell splits the line,
  // so the address and the path must hold no blanks or special characters.
  return Run("CRITTER_scoreServerBaseUrl=" + url + " " + std::string(CRITTER_TEST_BINARY_DIR) +
             "/critterstack --headless --data-dir " + dataDir.string() + " " + flags);
}

struct Result {
  int count = 0;
  float height = 0;
};

// Reads the output line by line and keeps the last JSON object with a "count". Other lines are
// skipped, and without a match the count stays 0, which the test treats as a failed game.
Result LastGame(const std::string& botOutput) {
  Result result;
  size_t start = 0;
  while (start < botOutput.size()) {
    const size_t end = botOutput.find('\n', start);
    // On a last line without a newline, end is npos; the length is then huge and substr cuts it to
    // the rest of the text.
    const json line = json::parse(botOutput.substr(start, end - start), nullptr, false);
    if (line.is_object() && line.contains("count")) {
      result.count = line["count"].get<int>();
      result.height = line["height"].get<float>();
    }
    if (end == std::string::npos) break;
    start = end + 1;
  }
  return result;
}

class LeaderboardEndToEndTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The process id keeps simultaneous runs apart. Anything left by an earlier run with the same
    // id is removed first, since an old database would add rows.
    dir_ = fs::temp_directory_path() / ("cs-boards-" + std::to_string(::getpid()));
    fs::remove_all(dir_);
    fs::create_directories(dir_);
  }
  void TearDown() override { fs::remove_all(dir_); }
  fs::path dir_;
};

TEST_F(LeaderboardEndToEndTest, TwoBotPlayersReachTheBoardsSeenByThePublicRouteAndThePanel) {
  ServerChild server(dir_);
  ASSERT_GT(server.port(), 0) << "critter-server did not start";

  std::vector<Result> games;
  for (int player = 1; player <= 2; ++player) {
    // Seeds 11 and 12 give the players different games, and separate data directories make them
    // two accounts.
    const std::string out = Game(server.Url(), dir_ / ("player" + std::to_string(player)),
                                 "--seed " + std::to_string(10 + player) + " --autoplay 1");
    games.push_back(LastGame(out));
    ASSERT_GT(games.back().count, 0) << out;
  }
  std::vector<int32_t> heights;
  // Uses the sender's own conversion, so a height is compared as the whole number of hundredths
  // that the board stores.
  for (const Result& game : games) heights.push_back(ScoreSenderObject::HeightHundredths(game.height));
  // Sorting through reverse iterators puts the largest first, the order in which the board lists
  // its entries.
  std::sort(heights.rbegin(), heights.rend());

  httplib::Client web("127.0.0.1", server.port());
  auto board = web.Get("/leaderboards/TowerHeight_All?top=10");
  ASSERT_TRUE(board && board->status == 200);
  const json top = json::parse(board->body);
  ASSERT_EQ(top["entries"].size(), 2u) << board->body;
  for (size_t i = 0; i < 2; ++i) {
    EXPECT_EQ(top["entries"][i]["position"], i);
    EXPECT_EQ(top["entries"][i]["value"], heights[i]);
    EXPECT_FALSE(top["entries"][i].contains("playerId"));
  }
  auto counts = web.Get("/leaderboards/TowerCount_Month?top=10");
  ASSERT_TRUE(counts && counts->status == 200);
  EXPECT_EQ(json::parse(counts->body)["entries"].size(), 2u);
  auto small = web.Get("/leaderboards/TowerHeightGroundSmall_All?top=10");
  ASSERT_TRUE(small && small->status == 200);
  EXPECT_TRUE(json::parse(small->body)["entries"].empty()) << "only the ground played gets the results";

  // The first player opens the title's panel: this month's height board around the player.
  const fs::path dump = dir_ / "state.json";
  // The same data directory as in the first game, so the panel opens as that player and not as a
  // new one.
  Game(server.Url(), dir_ / "player1", "--open leaderboard --realtime --quit-after 4 --dump-state " + dump.string());
  std::ifstream in(dump);
  const json state = json::parse(in, nullptr, false);
  ASSERT_TRUE(state.is_object());
  ASSERT_EQ(state["panels"].size(), 1u) << state["panels"].dump();
  const json& rows = state["panels"][0]["rows"];
  ASSERT_EQ(rows.size(), 2u) << state["panels"].dump();
  for (size_t i = 0; i < 2; ++i) {
    using View = PlayfabLeaderboardManager;
    // The route counts positions from 0 while the panel shows ranks from 1.
    EXPECT_EQ(rows[i][0], std::to_string(i + 1));
    EXPECT_EQ(rows[i][1], "No name");
    EXPECT_EQ(rows[i][2], View::RateText(heights[i], View::LeaderboardPlayfabMode::TowerHeght, false));
  }
}

}  // namespace

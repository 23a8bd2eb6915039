/*
 * Checks the command line both by calling the parser directly and by running the built
 * critterstack program through a shell. RunCommand returns only what a run printed, while
 * RunWithStatus adds its exit status and a time limit. Tests that need files use a temporary
 * folder named after the process id, so test processes running at the same time stay apart. They
 * clear it beforehand in case an earlier run left one behind.
 */
#include <gtest/gtest.h>

#include <array>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>

#include <sys/wait.h>
#include <unistd.h>

#include <fstream>
#include <nlohmann/json.hpp>

#include "app/CommandLine.h"
#include "engine/device/Device.h"
#include "engine/services/SettingsStore.h"

namespace {

TEST(CommandLineTest, ParsesValuesAndRejectsWhatItCannotUse) {
  struct Case {
    std::vector<std::string> args;
    bool ok;
  };
  // The numeric cases go beyond plain range errors: "12abc" starts with a valid number, "1e999"
  // overflows a double, and "nan" compares false with any limit, so a simple bounds check would
  // not catch it.
  const Case cases[] = {
      {{"--headless", "--seed", "42", "--quit-after", "1.5"}, true},
      {{"--device=ipad", "--autoplay", "3"}, true},
      {{"--seed", "-1"}, false},
      {{"--seed", "12abc"}, false},
      {{"--quit-after", "-2"}, false},
      {{"--quit-after", "nan"}, false},
      {{"--quit-after", "inf"}, false},
      {{"--quit-after", "1e999"}, false},
      {{"--render-scale", "nan"}, false},
      {{"--autoplay", "0"}, false},
      {{"--render-scale", "9"}, false},
      {{"--data-dir"}, false},
      {{"--fly"}, false},
      {{"--open", "leaderboard"}, true},
      {{"--open", "clip-preview"}, true},
      {{"--open", "attic"}, false},
      {{"--version"}, true},
      {{"--headless", "--realtime"}, true},
  };
  for (const auto& c : cases) {
    const auto result = CommandLine::Parse(c.args);
    // An empty error text is how the parser reports success.
    EXPECT_EQ(result.error.empty(), c.ok) << c.args.front() << ": " << result.error;
  }
  // Being accepted is not enough; the values must also arrive in the options, including one given
  // in the form with an equals sign.
  const auto parsed = CommandLine::Parse({"--headless", "--seed", "42", "--quit-after", "1.5", "--device=ipad"});
  EXPECT_TRUE(parsed.options.headless);
  EXPECT_EQ(*parsed.options.seed, 42u);
  EXPECT_DOUBLE_EQ(*parsed.options.quitAfterSeconds, 1.5);
  EXPECT_EQ(parsed.options.device, "ipad");
}

// Gives an empty string if the command cannot be started. The exit status is dropped, and error
// output is not captured unless the command redirects it.
std::string RunCommand(const std::string& command) {
  std::string out;
  std::unique_ptr<FILE, int (*)(FILE*)> pipe(popen(command.c_str(), "r"), pclose);
  std::array<char, 4096> buffer{};
  while (pipe && fgets(buffer.data(), buffer.size(), pipe.get())) out += buffer.data();
  return out;
}

// Exit status and everything printed, of a run bounded in time in case it would hang.
std::pair<int, std::string> RunWithStatus(const std::string& arguments) {
  std::string out;
  // Error output is merged in because the expected messages are searched for in the result. On a
  // hang, timeout ends the run with status 124, which no case expects.
  FILE* pipe = popen(("timeout 60 " + std::string(CRITTER_TEST_BINARY_DIR) + "/critterstack " + arguments + " 2>&1").c_str(), "r");
  if (!pipe) return {-1, ""};
  std::array<char, 4096> buffer{};
  while (fgets(buffer.data(), buffer.size(), pipe)) out += buffer.data();
  const int status = pclose(pipe);
  // A run without a normal exit gives -1, as does a pipe that could not be opened.
  return {WIFEXITED(status) ? WEXITSTATUS(status) : -1, out};
}

// Bad input stops the run with a message before anything plays; an output that was asked for
// and could not be written fails the run.
TEST(CommandLineTest, BadReplaysAndUnwritableOutputsFailTheRun) {
  const auto dir = std::filesystem::temp_directory_path() / ("cs-bad-" + std::to_string(::getpid()));
  std::filesystem::remove_all(dir);
  std::filesystem::create_directories(dir);
  const std::string data = " --headless --data-dir " + (dir / "data").string();
  struct Case {
    const char* what;
    std::string replay;  // contents of a replay file, or "" for none
    std::string arguments;
    int status;
    const char* message;
  };
  // Status 2 stands for input that cannot be used, 1 for an output that could not be written.
  // Since /dev/null is not a folder, no file can be created below it, whatever rights the test
  // runs with.
  const Case cases[] = {
      {"setting of the wrong type", "{\"version\":1,\"seed\":1,\"settings\":{\"RotateModeSelect\":{\"int\":\"two\"}}}\n", "", 2,
       "RotateModeSelect"},
      {"frame -1", "{\"version\":1,\"seed\":1}\n{\"e\":\"end\",\"f\":-1}\n", "", 2, "frame"},
      {"ground mode 7", "{\"version\":1,\"seed\":1,\"groundMode\":7}\n{\"e\":\"end\",\"f\":5}\n", "", 2, "groundMode"},
      {"quit after nan", "", "--quit-after nan", 2, "--quit-after"},
      {"state dump in no folder", "", "--quit-after 0.1 --dump-state /dev/null/state.json", 1, "/dev/null/state.json"},
      {"screenshot in no folder", "", "--quit-after 0.1 --screenshot /dev/null/shot.png", 1, "/dev/null/shot.png"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    std::string arguments = c.arguments;
    if (!c.replay.empty()) {
      // The temporary stream closes at the end of this statement, so the replay is fully written
      // before the program reads it.
      std::ofstream(dir / "replay.jsonl", std::ios::trunc) << c.replay;
      arguments += " --replay " + (dir / "replay.jsonl").string();
    }
    const auto [status, out] = RunWithStatus(arguments + data);
    EXPECT_EQ(status, c.status) << out;
    EXPECT_NE(out.find(c.message), std::string::npos) << out;
  }
  std::filesystem::remove_all(dir);
}

TEST(CommandLineTest, VersionIsTheBuildsVersionNumber) {
  const std::string out = RunCommand(std::string(CRITTER_TEST_BINARY_DIR) + "/critterstack --version");
  // Compares the program's output with the version built into the test, then pins that version
  // itself, so a version change has to be made here too.
  EXPECT_EQ(out, "critterstack " + std::string(engine::Device::appVersion()) + "\n");
  EXPECT_EQ(engine::Device::appVersion(), "1.5");
}

TEST(CommandLineTest, PrintSettingsShowsValuesButHidesTheAccountPassword) {
  const auto dir = std::filesystem::temp_directory_path() / ("cs-print-" + std::to_string(::getpid()));
  std::filesystem::remove_all(dir);
  {
    // The inner block closes the store before the other process opens the same folder.
    auto store = engine::SettingsStore::Open(dir);
    store->SetInt("highscorekey_new", 12);
    store->SetString("scoreserverpassword", "s3cretPassw0rdXYZ1");
    ASSERT_TRUE(store->Save());
  }
  const std::string out =
      RunCommand(std::string(CRITTER_TEST_BINARY_DIR) + "/critterstack --print-settings --data-dir " + dir.string());
  // Finding the score shows that the settings really were printed, so the missing password below
  // cannot be due to empty output.
  EXPECT_NE(out.find("\"highscorekey_new\":12"), std::string::npos) << out;
  EXPECT_EQ(out.find("s3cretPassw0rdXYZ1"), std::string::npos) << out;
  std::filesystem::remove_all(dir);
}

// A whole game by the bot; the large preview opens from the small one once the clip is made, and
// the clip of that game lies in the data folder.
TEST(CommandLineTest, OpenClipPreviewAfterAGame) {
  const auto dir = std::filesystem::temp_directory_path() / ("cs-clip-" + std::to_string(::getpid()));
  std::filesystem::remove_all(dir);
  const std::string dump = (dir / "state.json").string();
  RunCommand(std::string(CRITTER_TEST_BINARY_DIR) + "/critterstack --headless --autoplay 1 --seed 5 --open clip-preview --data-dir " +
             dir.string() + " --dump-state " + dump + " > /dev/null 2>&1");
  std::ifstream in(dump);
  // With exceptions turned off, a missing or broken dump gives a value that is not an object, and
  // the next check stops the test.
  const nlohmann::json state = nlohmann::json::parse(in, nullptr, false);
  ASSERT_TRUE(state.is_object()) << dump;
  // Stays false if the dump has no object of that name, so a missing popup fails as well.
  bool popupShown = false;
  for (const auto& object : state["objects"]) {
    if (object["name"] == "ClipObjects") popupShown = object["active"].get<bool>();
  }
  EXPECT_TRUE(popupShown);
  // This form of file_size throws if the file does not exist, which also fails the test.
  EXPECT_GT(std::filesystem::file_size(dir / "clip.gif"), 0u);
  std::filesystem::remove_all(dir);
}

}  // namespace

#include <gtest/gtest.h>

#include <array>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <string>

#include <unistd.h>

#include "app/CommandLine.h"
#include "engine/device/Device.h"
#include "engine/services/SettingsStore.h"

namespace {

TEST(CommandLineTest, ParsesValuesAndRejectsWhatItCannotUse) {
  struct Case {
    std::vector<std::string> args;
    bool ok;
  };
  const Case cases[] = {
      {{"--headless", "--seed", "42", "--quit-after", "1.5"}, true},
      {{"--device=ipad", "--autoplay", "3"}, true},
      {{"--seed", "-1"}, false},
      {{"--seed", "12abc"}, false},
      {{"--quit-after", "-2"}, false},
      {{"--autoplay", "0"}, false},
      {{"--render-scale", "9"}, false},
      {{"--data-dir"}, false},
      {{"--fly"}, false},
      {{"--open", "leaderboard"}, true},
      {{"--open", "attic"}, false},
      {{"--version"}, true},
  };
  for (const auto& c : cases) {
    const auto result = CommandLine::Parse(c.args);
    EXPECT_EQ(result.error.empty(), c.ok) << c.args.front() << ": " << result.error;
  }
  const auto parsed = CommandLine::Parse({"--headless", "--seed", "42", "--quit-after", "1.5", "--device=ipad"});
  EXPECT_TRUE(parsed.options.headless);
  EXPECT_EQ(*parsed.options.seed, 42u);
  EXPECT_DOUBLE_EQ(*parsed.options.quitAfterSeconds, 1.5);
  EXPECT_EQ(parsed.options.device, "ipad");
}

std::string RunCommand(const std::string& command) {
  std::string out;
  std::unique_ptr<FILE, int (*)(FILE*)> pipe(popen(command.c_str(), "r"), pclose);
  std::array<char, 4096> buffer{};
  while (pipe && fgets(buffer.data(), buffer.size(), pipe.get())) out += buffer.data();
  return out;
}

TEST(CommandLineTest, VersionIsTheBuildsVersionNumber) {
  const std::string out = RunCommand(std::string(CRITTER_TEST_BINARY_DIR) + "/critterstack --version");
  EXPECT_EQ(out, "critterstack " + std::string(engine::Device::appVersion()) + "\n");
  EXPECT_EQ(engine::Device::appVersion(), "1.5");
}

TEST(CommandLineTest, PrintSettingsShowsValuesButHidesTheAccountPassword) {
  const auto dir = std::filesystem::temp_directory_path() / ("cs-print-" + std::to_string(::getpid()));
  std::filesystem::remove_all(dir);
  {
    auto store = engine::SettingsStore::Open(dir);
    store->SetInt("highscorekey_new", 12);
    store->SetString("scoreserverpassword", "s3cretPassw0rdXYZ1");
    ASSERT_TRUE(store->Save());
  }
  const std::string out =
      RunCommand(std::string(CRITTER_TEST_BINARY_DIR) + "/critterstack --print-settings --data-dir " + dir.string());
  EXPECT_NE(out.find("\"highscorekey_new\":12"), std::string::npos) << out;
  EXPECT_EQ(out.find("s3cretPassw0rdXYZ1"), std::string::npos) << out;
  std::filesystem::remove_all(dir);
}

}  // namespace

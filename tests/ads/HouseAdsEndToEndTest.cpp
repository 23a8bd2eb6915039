/*
 * Plays the game against a real house-ad server in two ways: as a separate critterstack process
 * steered by its command line, and inside the test process with the title and game scenes. Both
 * learn the server's address from build settings, read from a config file or merged in memory. The
 * effect of the ads is judged mainly by stored counters, which the child process prints as JSON
 * and the in-process game keeps in SettingsStore. A test must call StartGame before it pumps
 * frames or taps, since engine and network exist only from then on.
 */
#include <gtest/gtest.h>

#include <httplib.h>
#include <nlohmann/json.hpp>
#include <unistd.h>

#include <array>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <memory>
#include <thread>

#include "ads/AdmobRewardDirector.h"
#include "ads/HouseAdServer.h"
#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/core/SceneManager.h"
#include "engine/device/Device.h"
#include "engine/device/DeviceProfile.h"
#include "engine/device/Input.h"
#include "engine/device/Screen.h"
#include "engine/services/AdNetwork.h"
#include "engine/services/BuildConfig.h"
#include "engine/services/HttpClient.h"
#include "engine/services/SettingsStore.h"
#include "engine/ui/RectTransform.h"
#include "platform/net/CurlHttpClient.h"
#include "platform/services/HouseAdNetwork.h"
#include "play/AnimalGenerator.h"
#include "scenes/GameSceneBuilder.h"
#include "scenes/SceneObjectNames.h"
#include "scenes/TitleSceneBuilder.h"

namespace fs = std::filesystem;

namespace {

class HouseAdsEndToEnd : public ::testing::Test {
 protected:
  void SetUp() override {
    dir_ = fs::temp_directory_path() / ("cs-houseads-" + std::to_string(::getpid()) + "-" +
                                        ::testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::remove_all(dir_);
    fs::create_directories(dir_);
    server_ = std::make_unique<HouseAdServer>(dir_ / "scores.db");
    // The stream is a temporary, so the file is flushed and closed at the end of this statement,
    // before a child process reads it.
    std::ofstream(dir_ / "config.json") << nlohmann::json{{"scoreServerBaseUrl", server_->Url()},
                                                          {"versionConfigUrl", server_->Url() + "/version.json"},
                                                          {"feedbackFormUrl", server_->Url() + "/feedback"}}
                                               .dump();
  }
  void TearDown() override {
    // The engine goes first, while the network and client its objects may use still exist. Each
    // global pointer is then cleared before its target is destroyed. http_ is null in a test that
    // never called StartGame, hence the check below.
    engine_.reset();
    engine::AdNetwork::SetCurrent(nullptr);
    network_.reset();
    engine::HttpClient::SetDefault(nullptr);
    if (http_) http_->Shutdown(1);
    http_.reset();
    // The settings store and the build settings are shared by the whole process; resetting both
    // keeps this test's values out of the next one.
    engine::SettingsStore::SetInstance(nullptr);
    engine::BuildConfig::SetInstance(engine::BuildConfig());
    server_.reset();
    fs::remove_all(dir_);
  }

  // Returns what the game binary writes to standard output. The limit of 200 s turns a hung game
  // into a failed check instead of a stuck test.
  static std::string Run(const std::string& arguments) {
    std::string out;
    const std::string command = "timeout 200 " + std::string(CRITTER_TEST_BINARY_DIR) + "/critterstack " + arguments;
    // pclose as the deleter waits for the child on return. If popen fails, the pipe is null, the
    // loop is skipped and the result is empty.
    std::unique_ptr<FILE, int (*)(FILE*)> pipe(popen(command.c_str(), "r"), pclose);
    // fgets takes at most 4095 characters at a time; a longer line arrives in pieces that are
    // joined in order.
    std::array<char, 4096> buffer{};
    while (pipe && fgets(buffer.data(), buffer.size(), pipe.get())) out += buffer.data();
    return out;
  }

  // The game in this process, talking to the server over real HTTP with house ads.
  void StartGame() {
    engine::BuildConfig config;
    ASSERT_TRUE(config.MergeText(nlohmann::json{{"scoreServerBaseUrl", server_->Url()}}.dump(), "test"));
    engine::BuildConfig::SetInstance(std::move(config));
    http_ = std::make_unique<platform::CurlHttpClient>(platform::CurlHttpClient::Options{});
    // Set before the network is made, because no client is put into its options here. The build
    // settings likewise have to be in place before OptionsFromBuildConfig reads them.
    engine::HttpClient::SetDefault(http_.get());
    network_ = std::make_unique<platform::HouseAdNetwork>(platform::HouseAdNetwork::OptionsFromBuildConfig());
    engine::AdNetwork::SetCurrent(network_.get());
    const engine::DeviceProfile& device = *engine::DeviceProfile::ByName("desktop");
    engine::Device::Use(device);
    engine::Screen::Set(device.screenWidth, device.screenHeight, device.dpi, device.safeArea);
    engine_ = std::make_unique<engine::Engine>();
    engine_->scenes().Register("TitleScene", &TitleSceneBuilder::Build);
    engine_->scenes().Register("GameScene", &GameSceneBuilder::Build);
    engine_->scenes().LoadNow("TitleScene");
  }
  // Frames, with real time for the network between them, until `done` holds.
  bool PumpUntil(const std::function<bool()>& done) {
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    while (!done()) {
      if (std::chrono::steady_clock::now() > until) return false;
      engine_->Step();
      // Sleeps only while a load is pending. Other frames run at full speed, so the 15 s video
      // passes without 15 s of real waiting.
      if (network_->pendingLoads() > 0) std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return true;
  }
  bool TapWhenShown(const char* name) {
    if (!PumpUntil([name] {
          engine::GameObject* object = engine::GameObject::Find(name);
          return object && object->activeInHierarchy();
        })) {
      return false;
    }
    const engine::Rect r = engine::GameObject::Find(name)->GetComponent<engine::RectTransform>()->ScreenRect();
    const engine::Vec2 centre{r.x + r.width / 2, r.y + r.height / 2};
    // Press and release each get a frame of their own, so the UI sees them one after the other, as
    // from a finger.
    engine::Input::PointerDown(centre);
    engine_->Step();
    engine::Input::PointerUp(centre);
    engine_->Step();
    return true;
  }

  fs::path dir_;
  std::unique_ptr<HouseAdServer> server_;
  std::unique_ptr<platform::CurlHttpClient> http_;
  std::unique_ptr<platform::HouseAdNetwork> network_;
  std::unique_ptr<engine::Engine> engine_;
};

// The bot closes every interstitial with its close button and gives up every continue offer.
TEST_F(HouseAdsEndToEnd, BotGamesRunThroughHouseAdsAndLeaveTheCountersRight) {
  const std::string data = (dir_ / "data").string();
  const std::string config = (dir_ / "config.json").string();
  const std::string games = Run("--headless --autoplay 6 --seed 3 --config " + config + " --data-dir " + data);
  int lines = 0;
  // Counts the games by their key in the output. The ++at moves past the match just found; without
  // it find would return the same position forever.
  for (size_t at = 0; (at = games.find("\"game\":", at)) != std::string::npos; ++at) ++lines;
  EXPECT_EQ(lines, 6) << games;
  // A second process reads the same data directory, so the counters are checked as saved, not as
  // held in memory.
  const auto stored = nlohmann::json::parse(Run("--print-settings --config " + config + " --data-dir " + data));
  EXPECT_EQ(stored.value("playcount_ad", 0), 6);
  EXPECT_EQ(stored.value("CountRateAlert", 0), 5) << "the fifth game over had its interstitial instead";
  // The default of -1 makes a missing key fail: the mark must really have been written back to 0.
  EXPECT_EQ(stored.value("admob_interstitial_playing", -1), 0) << "the interstitial was closed";
  EXPECT_EQ(stored.value("AdmobInterShowing", -1), 0);
  // Each game uses up one, so six games without a reward lead from 0 to -6.
  EXPECT_EQ(stored.value("RewardChangeCount", 0), -6) << "no reward without a video watched";
  EXPECT_EQ(stored.value("WatchChangeRewardAdCount", 0), 0);
}

TEST_F(HouseAdsEndToEnd, RewardWatchedToTheEndGivesFiveGamesOfFiveExchanges) {
  StartGame();
  ASSERT_TRUE(PumpUntil([] { return AdmobRewardDirector::Instance()->IsReady(); }));
  ASSERT_TRUE(TapWhenShown(SceneObjectNames::RewardMenuButton));
  ASSERT_TRUE(TapWhenShown("RewardWatchButton"));
  ASSERT_TRUE(PumpUntil([] { return engine::GameObject::Find(engine::AdNetwork::kFullScreenObjectName) != nullptr; }));
  // Noted once the ad is on screen; waiting 15.2 s from here leaves a small margin past the
  // countdown, so the close counts as a video watched to its end.
  const double started = engine_->realTime();
  // The close is offered at once; the video counts down 15 s of the (virtual) real clock.
  ASSERT_TRUE(PumpUntil([&] { return engine_->realTime() - started > 15.2; }));
  ASSERT_TRUE(TapWhenShown(engine::AdNetwork::kCloseButtonObjectName));
  ASSERT_TRUE(PumpUntil([] { return engine::SettingsStore::Instance().GetInt("RewardChangeCount", 0) == 5; }));
  EXPECT_EQ(engine::SettingsStore::Instance().GetInt("WatchChangeRewardAdCount", 0), 1);

  // The stored 5 goes down by one per game: games 1 to 5 allow five exchanges, and game 6 is back
  // at one.
  for (int game = 1; game <= 6; ++game) {
    engine::SceneManager::LoadScene("GameScene");
    engine_->Step();
    engine_->Step();
    engine::GameObject* generator = engine::GameObject::Find(SceneObjectNames::AnimalGenerator);
    ASSERT_NE(generator, nullptr);
    EXPECT_EQ(generator->GetComponent<AnimalGenerator>()->maxChangeAnimalCount, game <= 5 ? 5 : 1) << "game " << game;
  }
}

}  // namespace

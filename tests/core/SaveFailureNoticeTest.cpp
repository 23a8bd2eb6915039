#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <string>
#include <vector>

#include "core/KbPopUp.h"
#include "core/KbSimpleAlert.h"
#include "core/SaveFailureNotice.h"
#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/core/Runtime.h"
#include "engine/device/Device.h"
#include "engine/device/Screen.h"
#include "engine/services/Log.h"
#include "engine/services/SettingsStore.h"
#include "engine/ui/Text.h"
#include "engine/ui/UiFactory.h"

using namespace engine;
namespace fs = std::filesystem;

namespace {

// A store whose data folder has vanished (a read-only or full disk behaves the same to the
// game): every save fails. Each test is a run of its own (its runtime).
class SaveFailureNoticeTest : public ::testing::Test {
 protected:
  void SetUp() override {
    folder = fs::temp_directory_path() /
             ("save-notice-" + std::to_string(::getpid()) + "-" +
              ::testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::create_directories(folder);
    StartRun();
  }
  void TearDown() override { fs::remove_all(folder); }
  // What the app does at the start of a run, here with a folder that cannot be written.
  void StartRun() {
    SettingsStore::SetInstance(SettingsStore::Open(folder / "data"));
    fs::remove_all(folder / "data");
    SaveFailureNotice::Install();
    Log::SetSink([this](LogLevel, std::string_view text) { lines.emplace_back(text); });
    Log::SetEnabled(false);  // as the title leaves it
    Screen::Set(1080, 2340, 420, {0, 0, 1080, 2340});
  }
  static bool FailASave() {
    SettingsStore::Instance().SetInt("playCount", SettingsStore::Instance().GetInt("playCount") + 1);
    return SettingsStore::Instance().Save();
  }

  fs::path folder;
  std::vector<std::string> lines;
  Runtime runtime;
  Engine engine;
};

}  // namespace

TEST_F(SaveFailureNoticeTest, TheFirstFailedSaveTellsThePlayerOnceInTheirLanguage) {
  for (const char* language : {"en", "ja"}) {
    SCOPED_TRACE(language);
    Runtime run;  // a new run tells the player again
    StartRun();
    Device::SetSystemLanguage(language);
    lines.clear();
    Engine runEngine;
    GameObject* canvas = UiFactory::CreateCanvas(runEngine.scenes().active());
    runEngine.Step();

    EXPECT_FALSE(FailASave());
    EXPECT_FALSE(FailASave());
    runEngine.RunFor(0.3);
    ASSERT_EQ(lines.size(), 1u);  // silenced log or not, and once
    EXPECT_NE(lines[0].find((folder / "data").string()), std::string::npos) << lines[0];

    Transform* alertTransform = canvas->transform().Find(SaveFailureNotice::kAlertName);
    ASSERT_NE(alertTransform, nullptr);
    EXPECT_EQ(canvas->transform().children().size(), 1u);  // one alert, not one per failure
    GameObject* alert = &alertTransform->gameObject();
    auto* popUp = alert->GetComponent<KbPopUp>();
    EXPECT_FLOAT_EQ(popUp->contents->transform().localScale.x, 1.0f);
    const std::string shown = alert->GetComponent<KbSimpleAlert>()->titleText->text;
    const std::string expected = std::string(language) == "ja" ? SaveFailureNotice::JapaneseText(folder / "data")
                                                               : SaveFailureNotice::EnglishText(folder / "data");
    EXPECT_EQ(shown, expected);
    EXPECT_NE(shown.find((folder / "data").string()), std::string::npos);
  }
}

// A save that fails with no screen up (at quit) still prints; the alert waits for a screen.
TEST_F(SaveFailureNoticeTest, AFailureBeforeAnyScreenIsShownAtTheNextOne) {
  EXPECT_FALSE(FailASave());
  EXPECT_EQ(lines.size(), 1u);
  GameObject* canvas = UiFactory::CreateCanvas(engine.scenes().active());
  engine.Step();
  EXPECT_FALSE(FailASave());
  EXPECT_EQ(lines.size(), 1u);
  EXPECT_NE(canvas->transform().Find(SaveFailureNotice::kAlertName), nullptr);
}

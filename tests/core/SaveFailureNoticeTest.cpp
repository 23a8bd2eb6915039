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
// game): every save fails.
class SaveFailureNoticeTest : public ::testing::Test {
 protected:
  void SetUp() override {
    folder = fs::temp_directory_path() /
             ("save-notice-" + std::to_string(::getpid()) + "-" +
              ::testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::create_directories(folder);
    SettingsStore::SetInstance(SettingsStore::Open(folder / "data"));
    fs::remove_all(folder / "data");
    SaveFailureNotice::ResetForNewRun();
    SaveFailureNotice::Install();
    Log::SetSink([this](LogLevel, std::string_view text) { lines.emplace_back(text); });
    Log::SetEnabled(false);  // as the title leaves it
    Screen::Set(1080, 2340, 420, {0, 0, 1080, 2340});
  }
  void TearDown() override {
    SettingsStore::SetSaveFailureListener({});
    SettingsStore::SetInstance(nullptr);
    Log::SetEnabled(true);
    Log::SetSink({});
    Device::SetSystemLanguage("");
    fs::remove_all(folder);
  }
  static bool FailASave() {
    SettingsStore::Instance().SetInt("playCount", SettingsStore::Instance().GetInt("playCount") + 1);
    return SettingsStore::Instance().Save();
  }

  fs::path folder;
  std::vector<std::string> lines;
  Engine engine;
};

}  // namespace

TEST_F(SaveFailureNoticeTest, TheFirstFailedSaveTellsThePlayerOnceInTheirLanguage) {
  for (const char* language : {"en", "ja"}) {
    SCOPED_TRACE(language);
    Device::SetSystemLanguage(language);
    SaveFailureNotice::ResetForNewRun();
    lines.clear();
    Engine run;
    GameObject* canvas = UiFactory::CreateCanvas(run.scenes().active());
    run.Step();

    EXPECT_FALSE(FailASave());
    EXPECT_FALSE(FailASave());
    run.RunFor(0.3);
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

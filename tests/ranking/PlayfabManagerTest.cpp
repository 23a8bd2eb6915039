/*
 * Drives PlayfabManager against a fake player service and checks what it sends, what it stores and
 * which answers change its state. Each test starts a request through the manager, then plays the
 * server by answering the request the fake has queued. Login comes first: its success sends the
 * title data and user data requests, whose answers set switches in the SettingsStore. Settings and
 * the fake outlive a restart of the engine, while the manager does not, so tests can tell stored
 * state from state held in memory.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <optional>
#include <string>

#include <unistd.h>

#include "core/KbCommonAction.h"
#include "engine/core/Engine.h"
#include "engine/core/Runtime.h"
#include "engine/device/Device.h"
#include "engine/device/DeviceProfile.h"
#include "engine/services/SettingsStore.h"
#include "ranking/PlayfabManager.h"
#include "support/FakePlayerService.h"

namespace {

using engine::SettingsStore;
using Stats = std::vector<engine::StatisticValue>;

// Members are built in the order runtime, service, engine and destroyed in reverse, so the engine
// and its manager go while the runtime and the fake service still exist.
class PlayfabManagerTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The desktop profile makes the manager read require_version_android, which the title data
    // table relies on; the iPhone test switches profile to reach the other key.
    engine::Device::Use(*engine::DeviceProfile::ByName("desktop"));
    engine_ = std::make_unique<engine::Engine>();
  }
  // A new run of the app: a fresh engine, so a fresh manager; the stored settings stay.
  void Restart() {
    // The old engine must be gone before the new one is built. Plain assignment would construct
    // the new engine while the old one was still alive.
    engine_.reset();
    engine_ = std::make_unique<engine::Engine>();
  }
  PlayfabManager& manager() { return *PlayfabManager::Instance(); }
  static SettingsStore& settings() { return SettingsStore::Instance(); }
  // LoginPlayfab has to send a request before AnswerLogin can complete it, so this works only
  // while the fake client is logged out.
  void LogIn(const std::string& playerId = "P1") {
    manager().LoginPlayfab();
    service_.AnswerLogin(playerId);
  }

  engine::Runtime runtime_;
  FakePlayerService service_;
  std::unique_ptr<engine::Engine> engine_;
};

// Accepts exactly 20 characters, each taken from the manager's own passwordChars, so the check
// follows that set if it changes.
bool IsIdentifier(const std::string& id) {
  if (id.size() != 20) return false;
  for (char c : id) {
    if (PlayfabManager::passwordChars.find(c) == std::string::npos) return false;
  }
  return true;
}

TEST_F(PlayfabManagerTest, FirstRunMakesOneIdentifierThatEveryLaterRunUses) {
  // The process id keeps test processes running at the same time out of each other's folder; the
  // removal below clears leftovers of an earlier process with the same id.
  const auto dir = std::filesystem::temp_directory_path() / ("cs-playfab-" + std::to_string(::getpid()));
  std::filesystem::remove_all(dir);
  SettingsStore::SetInstance(SettingsStore::Open(dir));
  manager().LoginPlayfab();
  ASSERT_EQ(service_.CallsOf("login").size(), 1u);
  const std::string first = service_.CallsOf("login")[0].text;
  EXPECT_TRUE(IsIdentifier(first)) << first;
  EXPECT_TRUE(service_.CallsOf("login")[0].createAccount);
  EXPECT_EQ(settings().GetString("zpplayfabid2"), first);

  // Stored at once, so a run that is killed now still finds it.
  SettingsStore::SetInstance(SettingsStore::Open(dir));
  // The store has just been reopened from the same folder and the manager is new, so the
  // identifier can only come from disk.
  Restart();
  manager().LoginPlayfab();
  // The fake service survives Restart, so its record still holds the first run's login at index 0
  // and this run's at index 1.
  EXPECT_EQ(service_.CallsOf("login").at(1).text, first);
  std::filesystem::remove_all(dir);
}

TEST_F(PlayfabManagerTest, StoredEmptyIdentifierIsReplacedAndAStoredOneIsKept) {
  // An empty stored text counts as no identifier, so a new one is made and written back under the
  // same key.
  settings().SetString("zpplayfabid2", "");
  const std::string made = manager().GetAndGenerateIDForPlayfab();
  EXPECT_TRUE(IsIdentifier(made)) << made;
  EXPECT_EQ(settings().GetString("zpplayfabid2"), made);

  settings().SetString("zpplayfabid2", "KeepMeKeepMeKeepMe12");
  EXPECT_EQ(manager().GetAndGenerateIDForPlayfab(), "KeepMeKeepMeKeepMe12");
  // Two installs never share an identifier by chance of a shared seed.
  EXPECT_NE(manager().GenerateRandomStr_v2(20), manager().GenerateRandomStr_v2(20));
}

TEST_F(PlayfabManagerTest, LoginSuccessFailureAndAnAlreadyLoggedInClient) {
  manager().LoginPlayfab();
  // A failed login leaves successLogin false and asks for no title data, and it does not block the
  // next attempt.
  service_.FailLogin("status 500");
  EXPECT_FALSE(manager().successLogin);
  EXPECT_TRUE(service_.CallsOf("titleData").empty());

  LogIn("A1B2C3D4E5F60718");
  EXPECT_TRUE(manager().successLogin);
  EXPECT_EQ(manager().myplayfabid, "A1B2C3D4E5F60718");
  EXPECT_EQ(service_.CallsOf("titleData").size(), 1u);
  EXPECT_EQ(service_.CallsOf("userData").size(), 1u);

  // The title starts again: the client is still logged in, so nothing is sent.
  manager().LoginPlayfab();
  // Two logins in total: the failed one and the successful one. The third LoginPlayfab call adds
  // none.
  EXPECT_EQ(service_.CallsOf("login").size(), 2u);
  EXPECT_TRUE(manager().successLogin);
}

TEST_F(PlayfabManagerTest, TitleDataSetsTheUpdateAndDailyRankSwitches) {
  // The rows below are chosen around build version 1.5: a minimum of 1.6 demands an update, 1.5
  // does not, and 1.10 reads as 1.1, which is lower.
  ASSERT_EQ(PlayfabManager::BuildVersion(), std::optional<float>(1.5f));
  struct Case {
    const char* name;
    engine::PlayerService::TitleData data;
    // Without a value the setting stays unset, and the read after the answer falls back to false.
    std::optional<bool> requireBefore;
    int stopBefore;
    bool requireAfter;
    int stopAfter;
  };
  const Case cases[] = {
      {"newer minimum", {{"require_version_android", "1.6"}}, false, 0, true, 0},
      {"same minimum clears", {{"require_version_android", "1.5"}}, true, 0, false, 0},
      {"numbers, not text: 1.10 < 1.5", {{"require_version_android", "1.10"}}, true, 0, false, 0},
      {"absent key keeps", {{"require_version_ios", "9"}}, true, 0, true, 0},
      {"not a number keeps", {{"require_version_android", "1.6beta"}}, true, 0, true, 0},
      {"nan keeps", {{"require_version_android", "nan"}}, false, 0, false, 0},
      {"True stops", {{"stop_dailyrank", "True"}}, std::nullopt, 0, false, 1},
      {"FALSE resumes", {{"stop_dailyrank", "FALSE"}}, std::nullopt, 1, false, 0},
      {"not a boolean keeps", {{"stop_dailyrank", "yes"}}, std::nullopt, 1, false, 1},
      {"absent keeps", {}, std::nullopt, 1, false, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Drops the previous row's settings, so that a "keeps" row is judged only on the values seeded
    // here.
    SettingsStore::SetInstance(nullptr);
    if (c.requireBefore) settings().SetBool("requireupdate", *c.requireBefore);
    settings().SetInt("stop_dailyrank", c.stopBefore);
    Restart();
    LogIn();
    service_.AnswerTitleData(c.data);
    EXPECT_EQ(settings().GetBool("requireupdate", false), c.requireAfter);
    EXPECT_EQ(settings().GetInt("stop_dailyrank", 0), c.stopAfter);
    // The fake would otherwise stay logged in, the next row's LoginPlayfab would send nothing, and
    // there would be no request to answer.
    service_.loggedIn = false;
  }
}

TEST_F(PlayfabManagerTest, TitleDataOnIPhoneReadsTheIosMinimum) {
  engine::Device::Use(*engine::DeviceProfile::ByName("iphone-x"));
  LogIn();
  // The two minimums disagree for build 1.5: 2 demands an update and 1.0 does not, so true proves
  // that the iOS key was read.
  service_.AnswerTitleData({{"require_version_ios", "2"}, {"require_version_android", "1.0"}});
  EXPECT_TRUE(settings().GetBool("requireupdate", false));
}

// Unlike the title data switches, these flags are case-sensitive: a record that is present with
// anything but "true" clears its flag, and an absent record leaves it alone.
TEST_F(PlayfabManagerTest, UserDataFlagsNeedTheExactTextTrue) {
  using Data = std::map<std::string, engine::UserDataRecord>;
  struct Case {
    const char* name;
    engine::PlayerService::UserData data;
    bool banAfter;
    bool nameBanAfter;
  };
  const Case cases[] = {
      {"both set", Data{{"leaderboard_ban", {"true"}}, {"name_ban", {"true"}}}, true, true},
      {"capital T clears", Data{{"leaderboard_ban", {"True"}}, {"name_ban", {"TRUE"}}}, false, false},
      {"absent keys keep", Data{}, true, true},
      {"no data map keeps", std::nullopt, true, true},
      {"a record without a value clears", Data{{"leaderboard_ban", {std::nullopt}}}, false, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    SettingsStore::SetInstance(nullptr);
    // Both flags start as true, so a flag that was cleared can be told from one that was left
    // untouched.
    settings().SetBool("leaderboard_ban", true);
    settings().SetBool("name_ban", true);
    Restart();
    LogIn();
    service_.AnswerUserData(c.data);
    EXPECT_EQ(settings().GetBool("leaderboard_ban", false), c.banAfter);
    EXPECT_EQ(settings().GetBool("name_ban", false), c.nameBanAfter);
    service_.loggedIn = false;
  }
}

TEST_F(PlayfabManagerTest, AnswersThatArriveAfterTheAppMovedOnAreDropped) {
  manager().LoginPlayfab();
  // The completion is taken out of the fake and held, so it can be run after its manager has been
  // destroyed.
  auto lateLogin = std::move(service_.logins.front());
  Restart();  // the manager that asked is gone
  lateLogin(engine::ServiceResult<engine::PlayerLogin>::Success({"LATE", false}));
  // manager() is now the new instance; the late answer must neither crash on the old one nor log
  // this one in.
  EXPECT_FALSE(manager().successLogin);
  EXPECT_TRUE(manager().myplayfabid.empty());
}

TEST_F(PlayfabManagerTest, ResultGoesToTheFourStatisticsOfItsGroundInOneRequest) {
  // The size check leaves the lambda at once on a mismatch, which keeps the loop from indexing
  // past the end of got.
  auto expectStats = [](const Stats& got, const Stats& want) {
    ASSERT_EQ(got.size(), want.size());
    for (size_t i = 0; i < want.size(); ++i) {
      EXPECT_EQ(got[i].name, want[i].name) << i;
      EXPECT_EQ(got[i].value, want[i].value) << want[i].name;
    }
  };
  // Height is sent in whole hundredths, cut rather than rounded: 12.345 becomes 1234. The count
  // goes out unchanged, and the _All and _Month entries carry equal values.
  expectStats(PlayfabManager::ResultStatistics(GroundMode::Small, 12.345f, 37),
              {{"TowerHeightGroundSmall_All", 1234}, {"TowerHeightGroundSmall_Month", 1234},
               {"TowerCountGroundSmall_All", 37}, {"TowerCountGroundSmall_Month", 37}});
  // 0.53 m is held as 0.52999997; the single-precision product 52.999996 truncates to 52.
  expectStats(PlayfabManager::ResultStatistics(GroundMode::Normal, 0.53f, 3),
              {{"TowerHeight_All", 52}, {"TowerHeight_Month", 52}, {"TowerCount_All", 3}, {"TowerCount_Month", 3}});

  // The post call takes no ground argument; the mode set here selects the statistic names.
  KbCommonAction::Instance()->groundMode = GroundMode::Small;
  LogIn();
  manager().PostScoreToLeaderboardPlayfab(12.345f, 37);
  const auto posts = service_.CallsOf("statistics");
  ASSERT_EQ(posts.size(), 1u);
  expectStats(posts[0].statistics, PlayfabManager::ResultStatistics(GroundMode::Small, 12.345f, 37));
}

TEST_F(PlayfabManagerTest, DisplayNameIsStoredEvenWhenTheServiceRefusesIt) {
  LogIn();
  manager().UpdateUserTitleDisplayNameRequest("Ok");
  // Checked before any answer arrives, so the name is stored on sending; the failure below does
  // not undo it.
  EXPECT_EQ(settings().GetString("userdisplayname"), "Ok");
  ASSERT_EQ(service_.CallsOf("displayName").size(), 1u);
  EXPECT_EQ(service_.CallsOf("displayName")[0].text, "Ok");
  service_.names.front()(engine::ServiceResult<std::string>::Failure("status 400: name too short"));
  EXPECT_EQ(settings().GetString("userdisplayname"), "Ok");
}

// These parsers are static and need no engine, hence no fixture. The whole text must be a finite
// number, apart from surrounding spaces, so "1.5.1" is refused rather than read as 1.5.
TEST(PlayfabManagerParsing, VersionAndBooleanTexts) {
  EXPECT_EQ(PlayfabManager::ParseVersion("1.5"), std::optional<float>(1.5f));
  EXPECT_EQ(PlayfabManager::ParseVersion(" 2 "), std::optional<float>(2.0f));
  for (const char* bad : {"", "v1.5", "1.5.1", "inf", "1e3x", "1,5"}) {
    EXPECT_FALSE(PlayfabManager::ParseVersion(bad)) << bad;
  }
  EXPECT_EQ(PlayfabManager::ParseBooleanText("tRuE"), std::optional<bool>(true));
  EXPECT_EQ(PlayfabManager::ParseBooleanText("False"), std::optional<bool>(false));
  // Only the words true and false count, in either case; other text gives no value, which lets the
  // caller keep its old setting.
  EXPECT_FALSE(PlayfabManager::ParseBooleanText("1"));
}

}  // namespace

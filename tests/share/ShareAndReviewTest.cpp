/*
 * Plays whole games headlessly to check what follows a game over: sharing a screenshot, the review
 * card and the link to the store page. A test installs a share sheet or review flow as the current
 * one, boots the game scene, ends the game and then advances simulated time in frames. Tapping the
 * share button hides the end panels, writes image.png and opens the sheet about half a second
 * later, so the tests look at the state on both sides of that delay. Screenshots are written only
 * in frames run through Serve, since that is where the capture service gets its turn.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include "core/SettingsKeys.h"
#include "engine/core/Application.h"
#include "engine/draw/WorldDrawBuilder.h"
#include "engine/services/BuildConfig.h"
#include "engine/services/ReviewFlow.h"
#include "engine/services/ShareSheet.h"
#include "engine/ui/Button.h"
#include "engine/ui/UiDrawBuilder.h"
#include "play/GameSceneHarness.h"
#include "platform/services/DesktopReviewFlow.h"
#include "platform/services/DesktopShareSheet.h"
#include "platform/services/FrameCaptureService.h"
#include "scenes/SceneObjectNames.h"
#include "services/ServicesTestSupport.h"
#include "share/ShareTexts.h"

namespace fs = std::filesystem;
using engine::GameObject;

namespace {

std::string Contents(const fs::path& path) {
  // Binary mode keeps the bytes exact for comparing pictures. A file that can't be opened gives an
  // empty string, not an error, so callers check for emptiness themselves.
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), {}};
}

// The world goes into the list first and the UI is appended after it, so a captured picture holds
// both in that order.
engine::DrawList CurrentFrame() {
  engine::DrawList list;
  engine::WorldDrawBuilder::Build(list);
  engine::UiDrawBuilder::Append(list);
  return list;
}

// A share sheet that notes what it was handed and whether the end menu was up at that moment.
class NotingShareSheet : public engine::ShareSheet {
 public:
  struct Share {
    engine::ShareRequest request;
    double time;
    bool panelsShown;
  };
  std::vector<Share> shares;
  // Must be set before the first share: Share calls it unconditionally, and an empty std::function
  // throws.
  std::function<bool()> panelsShown;
  // The listener is dropped, so the game never hears an outcome from this sheet. The panel state
  // is sampled during the call, because checking after the frame could not tell which came first,
  // the panels or the sheet.
  void Share(const engine::ShareRequest& request, Listener) override {
    shares.push_back({request, engine::Time::time(), panelsShown()});
  }
};

class ShareAndReviewTest : public GameSceneTest {
 protected:
  void SetUp() override {
    GameSceneTest::SetUp();
    // image.png is written under this path, so pointing it at a temporary folder keeps the tests'
    // pictures out of the working directory.
    engine::Application::SetPersistentDataPath(data_.path().string());
    engine::Application::ClearOpenedUrls();
  }
  void TearDown() override {
    GameSceneTest::TearDown();
    // The current sheet and flow are locals of the test bodies, so both are unset here and the
    // next test starts with neither.
    engine::ShareSheet::SetCurrent(nullptr);
    engine::ReviewFlow::SetCurrent(nullptr);
    engine::Application::SetPersistentDataPath(".");
  }

  // Frames as the app runs them headless: each step, then whatever the game asked of the frame.
  void Serve(double seconds) {
    // Adding 0.5 rounds to the nearest whole frame, so Serve(kFixedStep) runs exactly one frame
    // even if the division lands slightly below 1. Less than half a step runs none.
    const int frames = static_cast<int>(seconds / engine::Time::kFixedStep + 0.5);
    for (int i = 0; i < frames; ++i) {
      Step();
      capture_.AfterHeadlessStep();
    }
  }
  // Press and release get a frame each, so a tap advances the clock by two steps. The position is
  // read once, before the press, and used for both events.
  void TapObject(const char* name) {
    const engine::Vec2 p = CentreOf(name);
    engine::Input::PointerDown(p);
    Serve(engine::Time::kFixedStep);
    engine::Input::PointerUp(p);
    Serve(engine::Time::kFixedStep);
  }
  bool SharePanelsShown() {
    GameDirector& d = director();
    return d.endMenu->activeSelf() && d.endScorePanel->activeSelf() && d.endBestPanel->activeSelf();
  }
  void EndGameWithEndMenuIn() {
    RunFor(0.3);
    director().RunGameOverAction();
    Serve(1.0);  // the result card and its buttons have slid in
  }

  services_test::TempFolder data_;
  services_test::TempFolder pictures_;
  platform::FrameCaptureService capture_{nullptr, &CurrentFrame, 0.25f};
};

}  // namespace

TEST_F(ShareAndReviewTest, PanelsLeaveTheScreenshotAndComeBackBeforeTheSheetOpens) {
  NotingShareSheet sheet;
  sheet.panelsShown = [this] { return SharePanelsShown(); };
  engine::ShareSheet::SetCurrent(&sheet);
  Boot();
  EndGameWithEndMenuIn();
  // Set after the game has ended and before the tap, so the shared text has a known number to
  // show.
  generator().score = 23;
  ASSERT_TRUE(SharePanelsShown());

  TapObject(SceneObjectNames::ShareButton);
  // Read after the release frame, so the delays below count from the end of the tap and not from
  // the finger going down.
  const double pressed = now();
  EXPECT_FALSE(SharePanelsShown());
  // The screenshot is written at the end of the frame of the press, without the panels.
  EXPECT_TRUE(fs::exists(director().imagePath()));
  EXPECT_EQ(fs::path(director().imagePath()), data_.path() / "image.png");
  // Checks frame by frame up to 0.45 s that the panels stay hidden. The 0.1 s after the loop then
  // crosses the 0.5 s mark, where panels and sheet are both due.
  while (now() < pressed + 0.45) {
    Serve(engine::Time::kFixedStep);
    ASSERT_FALSE(SharePanelsShown()) << now() - pressed;
  }
  EXPECT_TRUE(sheet.shares.empty());
  Serve(0.1);
  EXPECT_TRUE(SharePanelsShown());
  ASSERT_EQ(sheet.shares.size(), 1u);
  EXPECT_TRUE(sheet.shares[0].panelsShown);
  // One frame of tolerance, because the sheet can only open on a frame boundary; the 1e-6 absorbs
  // rounding in the summed time.
  EXPECT_NEAR(sheet.shares[0].time - pressed, 0.5, engine::Time::kFixedStep + 1e-6);
  const engine::ShareRequest& request = sheet.shares[0].request;
  EXPECT_EQ(request.filePath, director().imagePath());
  EXPECT_EQ(request.link, "");
  const engine::BuildConfig& config = engine::BuildConfig::Instance();
  EXPECT_EQ(request.text, ShareTexts::ScreenshotText(23, false, config.GetString("shareLinkIos"),
                                                     config.GetString("shareLinkAndroid")));
  // rfind with position 0 can match only at the very start, so this is a "starts with" test.
  EXPECT_EQ(request.text.rfind("23 Animals！\n", 0), 0u);
}

TEST_F(ShareAndReviewTest, EachShareSavesANewPictureAndCopiesTheText) {
  platform::DesktopShareSheet sheet(pictures_.path().string());
  engine::ShareSheet::SetCurrent(&sheet);
  Boot({.language = "ja"});
  EndGameWithEndMenuIn();

  std::vector<std::string> screenshots;
  for (int share = 0; share < 2; ++share) {
    // Something on screen changes between the two shares.
    if (share == 1) director().mainCamera->transform().localPosition.x += 2;
    TapObject(SceneObjectNames::ShareButton);
    // Read straight after the tap, because the next share writes to the same path.
    screenshots.push_back(Contents(director().imagePath()));
    // 0.6 s passes the half-second delay, so the sheet has been opened before its copies are
    // waited for.
    Serve(0.6);
    sheet.WaitForCopies();
    Serve(engine::Time::kFixedStep);  // the outcome reaches the game
  }
  ASSERT_FALSE(screenshots[0].empty());
  EXPECT_TRUE(screenshots[0] != screenshots[1]);  // the second share rewrote image.png

  const fs::path folder = pictures_.path() / "Critter Stack";
  std::vector<fs::path> saved;
  for (const auto& entry : fs::directory_iterator(folder)) saved.push_back(entry.path());
  ASSERT_EQ(saved.size(), 2u);  // the first share was not overwritten
  // Each saved picture is one of the two screenshots, as it was when shared.
  if (Contents(saved[0]) != screenshots[0]) std::swap(saved[0], saved[1]);
  EXPECT_TRUE(Contents(saved[0]) == screenshots[0]);
  EXPECT_TRUE(Contents(saved[1]) == screenshots[1]);
  EXPECT_EQ(saved[0].extension(), ".png");

  EXPECT_EQ(sheet.clipboardText().rfind("0匹積みました！\niOS:", 0), 0u);
  GameObject* note = GameObject::Find(SceneObjectNames::ShareNote);
  ASSERT_TRUE(note && note->activeSelf());
  // The note has to name the picture of the latest share, which is saved[1] after the swap above.
  EXPECT_NE(LabelText("ShareNoteText").find(saved[1].string()), std::string::npos);
  EXPECT_NE(LabelText("ShareNoteText").find("コピー"), std::string::npos);
  Serve(4.0);
  EXPECT_FALSE(note->activeSelf());
}

// Review prompts at the milestones: the desktop follows the Android branch and shows its card
// half a second after the game over; a game with an interstitial due leaves the counter alone.
TEST_F(ShareAndReviewTest, ReviewCardAtTheMilestonesOnly) {
  platform::DesktopReviewFlow flow("market://details?id=test");
  engine::ReviewFlow::SetCurrent(&flow);
  // Both counters are written before the scene loads, and card says whether the review card is
  // expected. The interstitial row must stay last, because the checks after the loop read the
  // counter it leaves behind.
  struct Case {
    const char* what;
    const char* device;
    int playcountAd;
    int countRateAlert;
    bool card;
  };
  const Case cases[] = {
      {"b = 5", "desktop", 0, 5, true},      {"b = 50", "desktop", 2, 50, true},
      {"b = 150", "desktop", 5, 150, true},  {"b = 300", "desktop", 6, 300, true},
      {"b = 6", "desktop", 0, 6, false},     {"b = 51", "desktop", 0, 51, false},
      {"b = 4", "desktop", 0, 4, false},     {"iPhone at b = 5", "iphone-x", 0, 5, false},
      {"interstitial due at b = 5", "desktop", 4, 5, false},
  };
  for (const Case& c : cases) {
    Boot({.device = c.device, .beforeLoad = [&] {
            WriteSetting(SettingsKeys::playcount_ad, c.playcountAd);
            WriteSetting(SettingsKeys::CountRateAlert, c.countRateAlert);
          }});
    RunFor(0.3);
    director().RunGameOverAction();
    // 0.45 s and then 0.1 s more bracket the half-second delay: no card yet at 0.45, the verdict
    // at 0.55.
    RunFor(0.45);
    EXPECT_EQ(GameObject::Find(platform::DesktopReviewFlow::kCardName), nullptr) << c.what << ": too early";
    RunFor(0.1);
    EXPECT_EQ(GameObject::Find(platform::DesktopReviewFlow::kCardName) != nullptr, c.card) << c.what;
  }

  // The interstitial's game left the counter at 5, so the milestone falls on the next game.
  EXPECT_EQ(ReadSetting(SettingsKeys::CountRateAlert), 5);
  // Only playcount_ad is written. The counter is still 5 from the last row, and with 5 stored here
  // instead of 4 no interstitial is due, so the card appears and the counter moves on to 6.
  Boot({.beforeLoad = [&] { WriteSetting(SettingsKeys::playcount_ad, 5); }});
  RunFor(0.3);
  director().RunGameOverAction();
  RunFor(0.6);
  ASSERT_NE(GameObject::Find(platform::DesktopReviewFlow::kCardName), nullptr);
  EXPECT_EQ(ReadSetting(SettingsKeys::CountRateAlert), 6);

  // "Rate" opens the store page and closes the card; "later" only closes it.
  GameObject::Find(platform::DesktopReviewFlow::kRateButtonName)->GetComponent<engine::Button>()->Press();
  Step();
  EXPECT_EQ(engine::Application::OpenedUrls(), std::vector<std::string>{"market://details?id=test"});
  EXPECT_EQ(GameObject::Find(platform::DesktopReviewFlow::kCardName), nullptr);
}

TEST_F(ShareAndReviewTest, ReviewFlowErrorsAreLoggedAndPlayGoesOn) {
  // Replies inside the call itself and always fails one of the two stages. A failed request hands
  // over no ticket and the text "no store"; otherwise the ticket is valid, the game goes on to
  // launch, and that is refused.
  struct FailingFlow : engine::ReviewFlow {
    bool failRequest = true;
    void RequestReview(RequestDone done) override {
      done(failRequest ? nullptr : std::make_shared<Ticket>(Ticket{"t"}), failRequest ? "no store" : "");
    }
    void LaunchReview(std::shared_ptr<Ticket>, LaunchDone done) override { done("card refused"); }
  };
  for (bool failRequest : {true, false}) {
    FailingFlow flow;
    flow.failRequest = failRequest;
    engine::ReviewFlow::SetCurrent(&flow);
    services_test::LogCapture log;
    Boot({.beforeLoad = [&] { WriteSetting(SettingsKeys::CountRateAlert, 5); }});
    RunFor(0.3);
    director().RunGameOverAction();
    RunFor(0.7);
    // Exactly one of the two errors may be logged per pass: a failed request must not go on to
    // launch, and a good request must not report an error of its own.
    EXPECT_EQ(log.Contains("requestFlowOperation.Error"), failRequest);
    EXPECT_EQ(log.Contains("launchFlowOperation.Error"), !failRequest);
    EXPECT_TRUE(director().isGameEnded);
    // The flow is destroyed at the end of this pass, so it must not stay installed.
    engine::ReviewFlow::SetCurrent(nullptr);
  }
}

TEST_F(ShareAndReviewTest, WrittenReviewOpensTheStorePageOfThePlatform) {
  struct Case {
    const char* device;
    const char* key;
  };
  for (const Case& c : {Case{"desktop", "storePageUrlAndroid"}, Case{"iphone-x", "storePageUrlIos"}}) {
    // Opened URLs add up across boots. Clearing them lets the comparison below demand exactly one
    // page, the one for this device.
    engine::Application::ClearOpenedUrls();
    Boot({.device = c.device});
    EndGameWithEndMenuIn();
    TapObject(SceneObjectNames::ReviewButton);
    EXPECT_EQ(engine::Application::OpenedUrls(),
              std::vector<std::string>{engine::BuildConfig::Instance().GetString(c.key)}) << c.device;
  }
}

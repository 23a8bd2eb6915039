/*
 * Checks when interstitials and banners are requested, shown, hidden and replaced, using a
 * scripted network whose answers the tests give by hand. Open, Close and FinishBanner play the
 * network's side, and the outcome is read from the ads object's flags, the stored settings and the
 * scripted ad's own record of loads and shows. Settings meant to come from earlier runs are
 * written before Boot, so the game meets them as if after a restart. Time is virtual, which lets
 * an ad age by an hour without real waiting.
 */
#include "ads/AdsFixture.h"
#include "ranking/PlayfabLeaderboardManager.h"
#include "share/KbClipManager.h"
#include "core/MainSoundScript.h"
#include "engine/services/AudioSource.h"

namespace {

class InterstitialTest : public AdsTest {
 protected:
  // A game scene whose interstitial has loaded, with the title's music playing.
  std::shared_ptr<ScriptedAdNetwork::Ad> GameWithLoadedInterstitial() {
    BootTitleWithAds();
    // Answered before the game scene loads, so the game starts with an ad in hand.
    auto ad = network.Succeed(Format::Interstitial);
    Load("GameScene");
    Step();
    return ad;
  }
  static engine::AudioSource* Music() {
    // Null when the music component is not found; the test that uses it rules this out before its
    // first access.
    auto* music = ComponentOn<MainSoundScript>(SceneObjectNames::MainSoundScript);
    return music ? music->audioSource : nullptr;
  }
};

// The game over that is the n-th finished game since install, for each n from 1 to 11.
TEST_F(InterstitialTest, ComesAtTheFifthEighthAndEleventhGameOverOnly) {
  // Index a stands for game over a + 1: the true entries at 4, 7 and 10 are the 5th, 8th and 11th,
  // the first at five and then every third.
  const bool due[] = {false, false, false, false, true, false, false, true, false, false, true};
  for (int a = 0; a < 11; ++a) {
    // Writing the count before booting stands in for a games already finished, without playing
    // them.
    settings().SetInt("playcount_ad", a);
    Boot("GameScene");
    director().RunGameOverAction();
    EXPECT_EQ(director().interstitialDue, due[a]) << "game over " << a + 1;
    EXPECT_EQ(settings().GetInt("playcount_ad", 0), a + 1);
    // Noted after the boot, so loads asked for at the scene's start are not taken for the one a
    // due interstitial causes.
    const int asked = network.LoadsAsked(Format::Interstitial);
    RunFor(0.5);
    // With nothing loaded, a due interstitial turns into a load request at 0.4 s.
    EXPECT_EQ(network.LoadsAsked(Format::Interstitial) > asked, due[a]) << "game over " << a + 1;
  }
}

TEST_F(InterstitialTest, OneLeftOnScreenByTheLastRunComesAtTheNextGameOver) {
  // With a count of 0 this is the first game over, which is not due by itself, so only the mark
  // left by the last run can bring the interstitial.
  settings().SetInt("playcount_ad", 0);
  settings().SetInt("admob_interstitial_playing", 1);
  Boot("GameScene");
  director().RunGameOverAction();
  EXPECT_TRUE(director().interstitialDue);
  // The review counter is left alone when the interstitial is due.
  EXPECT_EQ(settings().GetInt("CountRateAlert", 0), 0);
}

TEST_F(InterstitialTest, ShowWithoutAnAdLoadsOnceAndShowsNothing) {
  Boot("GameScene");
  const int atStart = network.LoadsAsked(Format::Interstitial);  // the scene's freshness check
  // The load from the scene's start is failed first, so that the show finds neither an ad nor a
  // load under way.
  network.Fail(Format::Interstitial);
  Step();
  ads().ShowInterstitial();
  EXPECT_EQ(network.LoadsAsked(Format::Interstitial), atStart + 1);
  EXPECT_TRUE(ads().loadingInterstitial);
  ads().ShowInterstitial();
  EXPECT_EQ(network.LoadsAsked(Format::Interstitial), atStart + 2) << "no ad at all: another load";
  auto ad = network.Succeed(Format::Interstitial);
  Step();
  // Loaded but expired while another load runs: the show waits for that load.
  ad->showable = false;
  // Set by hand, because the load has just been answered. Unlike the case above, an ad object
  // exists here, and then a running load is enough to hold back another request.
  ads().loadingInterstitial = true;
  const int before = network.LoadsAsked(Format::Interstitial);
  ads().ShowInterstitial();
  EXPECT_EQ(network.LoadsAsked(Format::Interstitial), before);
  EXPECT_EQ(ad->shows, 0);
}

TEST_F(InterstitialTest, CloseClearsThePlayingMarkAfterAThirdOfASecondAndTheMusicComesBackAtFourTenths) {
  auto ad = GameWithLoadedInterstitial();
  ASSERT_NE(Music(), nullptr);
  ads().ShowInterstitial();
  EXPECT_EQ(ad->shows, 1);
  EXPECT_TRUE(Music()->isPaused()) << "paused for the ad";
  // This mark is already set before the network reports the ad as open; admob_interstitial_playing
  // is checked after that report.
  EXPECT_EQ(settings().GetInt("AdmobInterShowing", 0), 1);
  ScriptedAdNetwork::Open(*ad);
  Step();
  EXPECT_TRUE(ads().showingInterstitial);
  EXPECT_EQ(settings().GetInt("admob_interstitial_playing", 0), 1);

  ScriptedAdNetwork::Close(*ad);
  Step();
  // Taken after the frame that handles the close, so the delays below count from there.
  const double closedAt = engine().realTime();
  EXPECT_EQ(settings().GetInt("AdmobInterShowing", 1), 0);
  EXPECT_TRUE(ad->destroyed);
  EXPECT_EQ(network.PendingLoads(Format::Interstitial), 1) << "the next one loads at once";
  // Each flag latches the first frame on which its change is seen. The loop runs to 1.2 s, past
  // the last expected change at 0.8 s; a change that never comes leaves its time at 0 and fails
  // the check.
  bool cleared = false, resumed = false, free = false;
  double clearedAt = 0, resumedAt = 0, freeAt = 0;
  while (engine().realTime() - closedAt < 1.2) {
    Step();
    const double t = engine().realTime() - closedAt;
    // The default of 1 keeps a missing key from counting as cleared. The comma puts both
    // assignments under the one if.
    if (!cleared && settings().GetInt("admob_interstitial_playing", 1) == 0) cleared = true, clearedAt = t;
    if (!resumed && !Music()->isPaused()) resumed = true, resumedAt = t;
    if (!free && !ads().showingInterstitial) free = true, freeAt = t;
  }
  EXPECT_NEAR(clearedAt, 0.3, 0.02);
  EXPECT_NEAR(resumedAt, 0.4, 0.02);
  EXPECT_NEAR(freeAt, 0.8, 0.02);
}

TEST_F(InterstitialTest, FreshnessAtGameStartKeepsFiftySevenMinutesAndReplacesFiftyEight) {
  struct Case {
    double minutes;
    bool replaced;
  };
  for (const Case c : {Case{57, false}, Case{58, true}}) {
    auto ad = GameWithLoadedInterstitial();
    // Takes off the age the ad already has: if it loaded 2 s ago, 57 minutes means passing 3420 -
    // 2 = 3418 s.
    PassRealTime(c.minutes * 60 - (engine().realTime() - ads().interstitlalLoadedTime));
    const int asked = network.LoadsAsked(Format::Interstitial);
    Load("GameScene");
    EXPECT_EQ(network.LoadsAsked(Format::Interstitial) > asked, c.replaced) << c.minutes;
    EXPECT_EQ(ad->destroyed, c.replaced) << c.minutes;
  }
}

TEST_F(InterstitialTest, RectangleOfFiftyEightMinutesIsShownAgainAndOneOfFiftyNineIsMadeAnew) {
  struct Case {
    double minutes;
    bool remade;
  };
  // The limit lies between 3480 s and 3540 s, later than for the interstitial, which is already
  // replaced at 58 minutes.
  for (const Case c : {Case{58, false}, Case{59, true}}) {
    BootTitleWithAds();
    ScriptedAdNetwork::Banner* first = network.RectangleBanner();
    ASSERT_NE(first, nullptr) << "preloaded after the start";
    ScriptedAdNetwork::FinishBanner(*first, true);
    Step();
    EXPECT_FALSE(first->visible) << "a preloaded rectangle waits hidden";
    PassRealTime(c.minutes * 60);
    const int made = network.RectangleBannersMade();
    ads().RequestRectangleBanner(false);
    EXPECT_EQ(network.RectangleBannersMade() > made, c.remade) << c.minutes;
    // The scripted banner stays readable after the game destroys it, so the test can still ask it
    // what happened.
    EXPECT_EQ(first->destroyed, c.remade) << c.minutes;
    if (!c.remade) {
      EXPECT_TRUE(first->visible);
      EXPECT_EQ(first->loads, 1) << "shown again without a reload";
    }
  }
}

TEST_F(InterstitialTest, FailedRectangleIsForgottenSoTheNextRequestMakesANewOne) {
  BootTitleWithAds();
  ScriptedAdNetwork::Banner* first = network.RectangleBanner();
  ScriptedAdNetwork::FinishBanner(*first, false);
  Step();
  EXPECT_TRUE(first->destroyed);
  EXPECT_EQ(ads().rectangleBannerView, nullptr);
  ads().RequestRectangleBanner(false);
  EXPECT_EQ(network.RectangleBannersMade(), 2);
}

// Positions in density-independent units from the top-left corner.
TEST_F(InterstitialTest, RectanglePlacementPerDevice) {
  struct Case {
    const char* device;
    bool placed;
    int x, y;
  };
  // The row with placed = false has no position to compare; its zeros are skipped by the continue
  // below.
  const Case cases[] = {
      {"iphone-x", true, 37, 369},     {"iphone-mini", true, 37, 368}, {"iphone-xr", true, 57, 453},
      {"iphone-14-pro", false, 0, 0},  {"android-2400", true, 55, 541}, {"iphone-8", true, 37, 314},
  };
  for (const Case& c : cases) {
    BootTitleWithAds(c.device);
    ScriptedAdNetwork::Banner* rectangle = network.RectangleBanner();
    if (!c.placed) {
      EXPECT_EQ(ads().rectangleBannerView, nullptr) << c.device;
      continue;
    }
    ASSERT_NE(rectangle, nullptr) << c.device;
    EXPECT_EQ(rectangle->placement.positionDp.x, c.x) << c.device;
    EXPECT_EQ(rectangle->placement.positionDp.y, c.y) << c.device;
    EXPECT_EQ(rectangle->placement.sizeDp.x, 300);
    EXPECT_EQ(rectangle->placement.sizeDp.y, 250);
    // Emptied so that the next device's lookup cannot find this device's rectangle.
    network.banners.clear();
  }
}

TEST_F(InterstitialTest, TopBannerOnANotchedIPhoneOnlyWhenAskedForEveryDevice) {
  Boot("TitleScene", "iphone-x");
  ads().RequestBanner(false);
  EXPECT_EQ(network.TopBanner(), nullptr);
  ads().RequestBanner(true);
  ASSERT_NE(network.TopBanner(), nullptr);
  ScriptedAdNetwork::FinishBanner(*network.TopBanner(), true);
  Step();
  EXPECT_TRUE(network.TopBanner()->visible);
}

TEST_F(InterstitialTest, TopBannerThatArrivesDuringAGameStaysHidden) {
  BootTitleWithAds();
  ScriptedAdNetwork::Banner* banner = network.TopBanner();
  ASSERT_NE(banner, nullptr);
  // The scene changes while the banner's load is still open, so the answer arrives in the middle
  // of a game.
  Load("GameScene");
  ScriptedAdNetwork::FinishBanner(*banner, true);
  Step();
  EXPECT_FALSE(banner->visible);
  // Back on the title, the start sequence asks for it again.
  Load("TitleScene");
  EXPECT_TRUE(banner->visible);
  EXPECT_EQ(network.banners.size(), 2u) << "one top banner for the run, plus the rectangle";
}

TEST_F(InterstitialTest, RectangleIsNotShownAgainWhileTheAutomaticRewardMenuIsOpen) {
  BootTitleWithAds();
  ScriptedAdNetwork::Banner* rectangle = network.RectangleBanner();
  ScriptedAdNetwork::FinishBanner(*rectangle, true);
  Step();
  // The flag is set by hand, without opening the menu, so it alone decides whether the rectangle
  // comes back.
  common().showingAutoRewardMenu = true;
  ads().ReshowRectangleBanner();
  EXPECT_FALSE(rectangle->visible);
  common().showingAutoRewardMenu = false;
  ads().ReshowRectangleBanner();
  EXPECT_TRUE(rectangle->visible);
}

TEST_F(InterstitialTest, DroppingAnAnimalHidesBothBanners) {
  BootTitleWithAds();
  // Both banners count as loaded from here on, so the requests made in the game scene show them at
  // once, without another answer from the network.
  for (auto& banner : network.banners) ScriptedAdNetwork::FinishBanner(*banner, true);
  Load("GameScene");
  ads().RequestBanner(true);
  ads().RequestRectangleBanner(false);
  EXPECT_TRUE(network.TopBanner()->visible);
  RunFor(1.3);  // the first animal waits
  generator().DropAnimal();
  EXPECT_FALSE(network.TopBanner()->visible);
  EXPECT_FALSE(network.RectangleBanner()->visible);
}

// The large clip preview and the leaderboard both cover the end menu: opening either hides both
// banners, closing it brings back only the rectangle.
TEST_F(InterstitialTest, ClipPreviewAndLeaderboardHideBothBannersAndBringBackOnlyTheRectangle) {
  BootTitleWithAds();
  for (auto& banner : network.banners) ScriptedAdNetwork::FinishBanner(*banner, true);
  Load("GameScene");
  auto* clips = ComponentOn<KbClipManager>(SceneObjectNames::KbClipManager);
  ASSERT_NE(clips, nullptr);
  // Each entry pairs an opening with a closing action, so both screens go through the same checks
  // in the loop below.
  const std::vector<std::pair<std::string, std::pair<std::function<void()>, std::function<void()>>>> covers = {
      {"clip preview", {[clips] { clips->ShowClip(); }, [clips] { clips->CloseClip(); }}},
      {"leaderboard",
       {[] { director().ShowLeaderboardButtonPressed(); },
        [] { director().playfabLeaderboard->CloseButtonPressed(); }}},
  };
  for (const auto& [name, openAndClose] : covers) {
    // Requested anew for each screen, because closing the previous one left the top banner hidden.
    ads().RequestBanner(true);
    ads().RequestRectangleBanner(false);
    ASSERT_TRUE(network.TopBanner()->visible && network.RectangleBanner()->visible) << name;
    openAndClose.first();
    EXPECT_FALSE(network.TopBanner()->visible) << name;
    EXPECT_FALSE(network.RectangleBanner()->visible) << name;
    Step();
    openAndClose.second();
    EXPECT_FALSE(network.TopBanner()->visible) << name;
    EXPECT_TRUE(network.RectangleBanner()->visible) << name;
  }
}

}  // namespace

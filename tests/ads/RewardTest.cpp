/*
 * Exercises rewarded videos from load to reward: the count they set, the menus that report on
 * them, and the menu that opens by itself at game over. Most cases boot the title, let the
 * scripted network answer the load that the boot asked for, and then look at settings, menu
 * objects and banners. Answers, openings and closings are only queued, so a Step or RunFor has to
 * follow before the game reacts. Loops that boot the title per case start from a new scene, so
 * menus and ads are fetched again in each pass.
 */
#include "ads/AdsFixture.h"
#include "engine/ui/Image.h"
#include "engine/ui/StyledText.h"
#include "engine/ui/TypewriterText.h"

namespace {

class RewardTest : public AdsTest {
 protected:
  // The title with a rewarded video loaded.
  std::shared_ptr<ScriptedAdNetwork::Ad> TitleWithVideo(const std::string& language = "en") {
    // The boot has to come first, because it asks for the rewarded load; with nothing pending,
    // Succeed would return null.
    BootTitleWithAds("desktop", language);
    auto ad = network.Succeed(Format::Rewarded);
    Step();
    return ad;
  }
  static std::string Status(const char* menu) {
    return Menu(menu).adStatusText ? Menu(menu).adStatusText->text : "<none>";
  }
  // Watches the shown video to the end (or closes it early).
  void Watch(ScriptedAdNetwork::Ad& ad, bool toTheEnd) {
    // The opening gets its own step so its handler has run before the close is queued. The ad must
    // already have been shown, since Show is what stores the reward callback that Close passes on.
    ScriptedAdNetwork::Open(ad);
    Step();
    ScriptedAdNetwork::Close(ad, toTheEnd);
    Step();
  }
};

// The two starting counts tell setting from adding: adding 5 to 2 or to -7 would give 7 or -2, but
// both must end at 5.
TEST_F(RewardTest, RewardSetsFiveWhateverTheCountHeldAndCountsTheVideo) {
  for (const int before : {2, -7}) {
    auto ad = TitleWithVideo();
    settings().SetInt("RewardChangeCount", before);
    // Read afresh in each pass, so the check is on the increase by one and not on an absolute
    // number of videos.
    const int watched = settings().GetInt("WatchChangeRewardAdCount", 0);
    reward().UserChoseToWatchAd();
    ASSERT_EQ(ad->shows, 1);
    Watch(*ad, true);
    EXPECT_EQ(settings().GetInt("RewardChangeCount", 0), 5) << before;
    EXPECT_EQ(settings().GetInt("WatchChangeRewardAdCount", 0), watched + 1);
  }
}

// Closing early queues the closed callback without the earned one, so the count stays at -3 while
// the close still asks for the next video. Nobody answers that load, which is why exactly one is
// pending.
TEST_F(RewardTest, VideoClosedEarlyGrantsNothingAndLoadsTheNext) {
  auto ad = TitleWithVideo();
  settings().SetInt("RewardChangeCount", -3);
  reward().UserChoseToWatchAd();
  Watch(*ad, false);
  EXPECT_EQ(settings().GetInt("RewardChangeCount", 0), -3);
  EXPECT_EQ(network.PendingLoads(Format::Rewarded), 1);
  EXPECT_TRUE(reward().showingReward) << "for one second after the close";
  RunFor(1.05);
  EXPECT_FALSE(reward().showingReward);
}

// Both menus exist in the game scene, so the completed state has to reach the one that was open.
// ShowRewardMenuAuto leaves the reward's isOverlay false, which sets the embedded menu apart from
// the overlay one.
TEST_F(RewardTest, CompletionGoesToTheMenuThatStartedTheVideo) {
  struct Case {
    const char* scene;
    bool overlay;
    const char* completed;
  };
  const Case cases[] = {{"TitleScene", true, SceneObjectNames::RewardMenuObject},
                        {"GameScene", true, SceneObjectNames::RewardMenuObject},
                        {"GameScene", false, SceneObjectNames::RewardMenuObject2}};
  for (const Case& c : cases) {
    auto ad = TitleWithVideo();
    // The video is loaded on the title and carried into the game scene; the same ad object is then
    // shown there.
    if (std::string(c.scene) == "GameScene") Load("GameScene");
    ChangeCountRewardMenu& menu = Menu(c.overlay ? SceneObjectNames::RewardMenuObject : SceneObjectNames::RewardMenuObject2);
    if (c.overlay) menu.ShowButtonPressed();
    else menu.ShowRewardMenuAuto();
    // Gives the entrance animation time to play before the video starts.
    RunFor(2.0);
    reward().UserChoseToWatchAd();
    Watch(*ad, true);
    ChangeCountRewardMenu& done = Menu(c.completed);
    EXPECT_FALSE(Shown(done.watchButton)) << c.scene << " " << c.overlay;
    EXPECT_EQ(Shown(done.okButton), c.overlay) << "only the overlay menu offers OK";
    EXPECT_FALSE(Shown(done.showRewardMenuButton));
    RunFor(1.4);
    EXPECT_EQ(done.animalEmoteHukidashi->transform().localScale.x, -1) << "the emote balloon, mirrored";
  }
}

// Any status report would overwrite the marker text, and LoadsAsked also counts requests already
// answered, so an unchanged number means that no new load was asked for.
TEST_F(RewardTest, LoadWithAReadyVideoReportsNothingAndLoadsNothing) {
  TitleWithVideo();
  Menu(SceneObjectNames::RewardMenuObject).adStatusText->text = "untouched";
  const int asked = network.LoadsAsked(Format::Rewarded);
  reward().CreateAndLoadRewardedAd();
  EXPECT_EQ(network.LoadsAsked(Format::Rewarded), asked);
  EXPECT_TRUE(reward().loadComplete);
  EXPECT_EQ(Status(SceneObjectNames::RewardMenuObject), "untouched");
}

TEST_F(RewardTest, StatusFollowsLoadsOnTheTitleAndInTheGameButNotInTheZoomScene) {
  BootTitleWithAds();
  EXPECT_EQ(Status(SceneObjectNames::RewardMenuObject), "Loading Ads..");
  // Answers the load left pending by the boot.
  network.Fail(Format::Rewarded);
  Step();
  EXPECT_EQ(Status(SceneObjectNames::RewardMenuObject), "Failed to load Ads");
  Load("GameScene");
  reward().CreateAndLoadRewardedAd();
  // In the game scene the director holds two status texts, and both have to follow the load.
  EXPECT_EQ(director().adStatusText->text, "Loading Ads..");
  EXPECT_EQ(director().adStatusText2->text, "Loading Ads..");
  network.Succeed(Format::Rewarded);
  Step();
  EXPECT_EQ(director().adStatusText2->text, "Loading completed");
  Load("GroundSettingScene");
  // The ready video must go first, because CreateAndLoadRewardedAd does nothing while one is
  // loaded.
  reward().rewardedAd->Destroy();
  reward().CreateAndLoadRewardedAd();
  network.Fail(Format::Rewarded);
  Step();
  EXPECT_TRUE(reward().loadFailed) << "flags change without a screen to report to";
}

TEST_F(RewardTest, TitleButtonOpensTheMenuOnlyOnceAVideoHasLoaded) {
  BootTitleWithAds();
  // Failing the boot's load leaves neither a ready video nor a pending request, so the tap has to
  // start a load of its own.
  network.Fail(Format::Rewarded);
  Step();
  const int asked = network.LoadsAsked(Format::Rewarded);
  TapObject(SceneObjectNames::RewardMenuButton);
  ChangeCountRewardMenu& menu = Menu(SceneObjectNames::RewardMenuObject);
  EXPECT_FALSE(Shown(menu.mainContents));
  EXPECT_EQ(network.LoadsAsked(Format::Rewarded), asked + 1) << "the press only starts a load";
  network.Succeed(Format::Rewarded);
  Step();
  TapObject(SceneObjectNames::RewardMenuButton);
  EXPECT_TRUE(Shown(menu.mainContents));
  EXPECT_TRUE(Shown(menu.backPanel));
  // Leaves time for the back panel to fade in to its final alpha.
  RunFor(0.7);
  EXPECT_NEAR(menu.backPanel->GetComponent<engine::Image>()->color.a, ChangeCountRewardMenu::kBackPanelAlpha, 1e-3);
}

TEST_F(RewardTest, WatchDoesNothingWhileLoadingAndReloadsAfterAFailure) {
  auto ad = TitleWithVideo();
  ChangeCountRewardMenu& menu = Menu(SceneObjectNames::RewardMenuObject);
  menu.ShowButtonPressed();
  reward().UserChoseToWatchAd();
  // The reward object is now loading with no video ready, the state in which a press must be
  // ignored.
  Watch(*ad, false);  // the close starts the next load
  ASSERT_TRUE(reward().loadingnow);
  const int asked = network.LoadsAsked(Format::Rewarded);
  menu.WachButtonPressed();
  EXPECT_EQ(network.LoadsAsked(Format::Rewarded), asked);
  // The ad already watched must not be shown a second time.
  EXPECT_EQ(ad->shows, 1);
  network.Fail(Format::Rewarded);
  Step();
  menu.WachButtonPressed();
  EXPECT_EQ(network.LoadsAsked(Format::Rewarded), asked + 1) << "a failed load turns the press into a load";
  EXPECT_EQ(Status(SceneObjectNames::RewardMenuObject), "Loading Ads..");
}

TEST_F(RewardTest, TextsAndTypingSpeedFollowTheLanguage) {
  struct Case {
    const char* language;
    float fontSize;
    const char* offerStart;
    float delay;
  };
  // A default-built component supplies the expected delay for Japanese, so that case follows the
  // default if it changes; English has its own 0.015.
  const engine::TypewriterText defaults;
  for (const Case c : {Case{"ja", 30, "動画を見ると", defaults.delayPerCharacter}, Case{"en", 23, "Watching the video", 0.015f}}) {
    TitleWithVideo(c.language);
    ChangeCountRewardMenu& menu = Menu(SceneObjectNames::RewardMenuObject);
    menu.ShowButtonPressed();
    EXPECT_EQ(menu.hukidashiText->fontSize, c.fontSize) << c.language;
    EXPECT_EQ(menu.completeText->fontSize, c.fontSize) << c.language;
    RunFor(0.85);
    // Searching backwards from position 0 can match only at the very start, so a result of 0 means
    // that the text begins with the offer.
    EXPECT_EQ(menu.hukidashiText->text.rfind(c.offerStart, 0), 0u) << c.language;
    EXPECT_FLOAT_EQ(menu.hukidashiText->gameObject().GetComponent<engine::TypewriterText>()->delayPerCharacter, c.delay);
  }
}

TEST_F(RewardTest, EntranceBringsBalloonAndButtonsInAndTheStatusLineLast) {
  TitleWithVideo();
  ChangeCountRewardMenu& menu = Menu(SceneObjectNames::RewardMenuObject);
  menu.ShowButtonPressed();
  EXPECT_FALSE(menu.adStatusText->gameObject().activeSelf());
  // At 2.2 seconds the balloon and buttons are in place but the status line is still off; it must
  // be on by 2.5.
  RunFor(2.2);
  EXPECT_EQ(menu.hukidashi->transform().localPosition.x, menu.hudidashiDestinationPos.x);
  EXPECT_EQ(menu.watchButton->transform().localPosition.x, menu.watchButtonDestinationPosition.x);
  EXPECT_EQ(menu.closeButton->transform().localScale.x, 1);
  EXPECT_FALSE(menu.adStatusText->gameObject().activeSelf());
  RunFor(0.3);
  EXPECT_TRUE(menu.adStatusText->gameObject().activeSelf());
  EXPECT_EQ(menu.adStatusText->text, "Loading completed");
}

TEST_F(RewardTest, ClosingInTheGameBringsTheRectangleBackButNotOnTheTitle) {
  for (const char* scene : {"TitleScene", "GameScene"}) {
    auto ad = TitleWithVideo();
    // A banner becomes visible only after its load has finished, so without this the last check
    // could not succeed in the game scene.
    ScriptedAdNetwork::FinishBanner(*network.RectangleBanner(), true);
    if (std::string(scene) == "GameScene") Load("GameScene");
    ads().ReshowRectangleBanner();
    ChangeCountRewardMenu& menu = Menu(SceneObjectNames::RewardMenuObject);
    menu.ShowButtonPressed();
    EXPECT_FALSE(network.RectangleBanner()->visible) << "kept off the menu";
    menu.CloseButtonPressed();
    EXPECT_FALSE(Shown(menu.mainContents));
    // The contents go at once, but the back panel needs this time to disappear.
    RunFor(0.35);
    EXPECT_FALSE(Shown(menu.backPanel));
    EXPECT_EQ(network.RectangleBanner()->visible, std::string(scene) == "GameScene") << scene;
  }
}

TEST_F(RewardTest, AutomaticMenuKeepsItsBackPanelAwayAndUsesItsOwnPlaces) {
  TitleWithVideo();
  Load("GameScene");
  ChangeCountRewardMenu& menu = Menu(SceneObjectNames::RewardMenuObject2);
  EXPECT_FALSE(menu.backPanel) << "the embedded menu has none";
  menu.ShowRewardMenuAuto();
  EXPECT_FALSE(reward().isOverlay);
  // Checked before any time passes, while the button is still at its starting place.
  EXPECT_EQ(menu.watchButton->transform().localPosition.y, menu.watchButtonStartPosition2.y);
  RunFor(2.2);
  EXPECT_NEAR(menu.hukidashi->transform().localPosition.y, menu.hudidashiDestinationPos2.y, 1e-3);
  EXPECT_EQ(menu.watchButton->transform().localPosition.x, menu.watchButtonDestinationPosition2.x);
}

// At ratio 1.7 the counts 0, -1, -2, -5 and -10 open the menu, while -3, -4, -6 and the positive
// ones do not. At 1.6 even 0 and -5 leave it closed. The rule is a static function, so no scene is
// booted.
TEST_F(RewardTest, AutomaticMenuRuleOfRatioAndCount) {
  struct Case {
    float ratio;
    int count;
    bool opens;
  };
  const Case cases[] = {{1.7f, 0, true},   {1.7f, -1, true},  {1.7f, -2, true},  {1.7f, -5, true},
                        {1.7f, -10, true}, {1.7f, -3, false}, {1.7f, -4, false}, {1.7f, -6, false},
                        {1.7f, 1, false},  {1.7f, 5, false},  {1.6f, 0, false},  {1.6f, -5, false}};
  for (const Case& c : cases) {
    EXPECT_EQ(GameDirector::AutoRewardMenuDue(c.ratio, c.count), c.opens) << c.ratio << " " << c.count;
  }
}

TEST_F(RewardTest, GameOverOpensTheAutomaticMenuInsteadOfTheRectangle) {
  for (const int stored : {1, -2}) {  // lowered by the game's start to 0 (opens) and -3 (does not)
    BootTitleWithAds("android-2400");
    ScriptedAdNetwork::FinishBanner(*network.RectangleBanner(), true);
    settings().SetInt("RewardChangeCount", stored);
    Load("GameScene");
    // Taken before game over, so the later comparison shows that the existing rectangle is reused
    // and no new one is made.
    const int rectangles = network.RectangleBannersMade();
    director().RunGameOverAction();
    const bool opened = stored == 1;
    EXPECT_EQ(common().showingAutoRewardMenu, opened);
    EXPECT_EQ(Shown(Menu(SceneObjectNames::RewardMenuObject2).mainContents), opened);
    EXPECT_EQ(network.RectangleBanner()->visible, !opened) << "the 58-minute-old one is shown again";
    EXPECT_EQ(network.RectangleBannersMade(), rectangles);
    RunFor(0.6);
    EXPECT_EQ(director().showRewardMenuButton->transform().localPosition.x == GameDirector::kRewardButtonRestX,
              !opened) << "the button slides in only without the automatic menu";
  }
}

}  // namespace

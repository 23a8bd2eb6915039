// The desktop ad network against a real critter-server on loopback: what the build settings and
// the server's configuration make of a load, how loaded ads expire and where banners land.
#include <gtest/gtest.h>

#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <thread>

#include <nlohmann/json.hpp>

#include "ads/AdmobDirector2.h"
#include "ads/HouseAdServer.h"
#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/core/Runtime.h"
#include "engine/device/Device.h"
#include "engine/device/DeviceProfile.h"
#include "engine/device/Screen.h"
#include "engine/services/AdNetwork.h"
#include "engine/services/BuildConfig.h"
#include "engine/ui/Button.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Text.h"
#include "engine/ui/TextMetrics.h"
#include "platform/net/CurlHttpClient.h"
#include "platform/services/HouseAdNetwork.h"
#include "platform/services/HouseAdOverlay.h"
#include "platform/sdl/FontTextMetrics.h"
#include "support/ClosedPort.h"
#include "support/SafeAreaCheck.h"

namespace fs = std::filesystem;
using Format = engine::FullScreenAdFormat;

namespace {

// Answer to one full-screen load: a usable ad, or a null ad with the reason in error.
struct Loaded {
  std::shared_ptr<engine::FullScreenAd> ad;
  std::string error;
};

// Runs a real server, a curl client and the ad network around an engine on a virtual clock. A test
// calls StartServer before StartNetwork, because the network's settings take the server's URL.
class HouseAdNetworkTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The process id and the test name keep the directories of parallel runs apart.
    dir_ = fs::temp_directory_path() / ("cs-adnetwork-" + std::to_string(::getpid()) + "-" +
                                        ::testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::remove_all(dir_);
    fs::create_directories(dir_);
    // The desktop is the default; tests for other screens switch the device before they make the
    // engine anew.
    UseDevice("desktop");
    http_ = std::make_unique<platform::CurlHttpClient>(platform::CurlHttpClient::Options{});
  }
  void TearDown() override {
    // The global pointer is cleared before the network it names is destroyed. The engine goes
    // before the network, the network before the client it borrows, and the client is shut down
    // while the server still exists.
    engine::AdNetwork::SetCurrent(nullptr);
    engine_.reset();
    network_.reset();
    http_->Shutdown(1);
    server_.reset();
    fs::remove_all(dir_);
  }

  // The name must be one that ByName knows, as its result is dereferenced at once. Screen is set
  // as well, so that layout and safe area follow the chosen device.
  static void UseDevice(const std::string& name) {
    engine::Device::Use(*engine::DeviceProfile::ByName(name));
    const auto& device = engine::Device::Current();
    engine::Screen::Set(device.screenWidth(), device.screenHeight(), device.dpi(), device.safeArea());
  }

  // The old server is destroyed before the new one opens the same database file. Call StartNetwork
  // again afterwards: the new server picks its own port, and an existing network still has the old
  // URL.
  void StartServer(critter_server::HouseAdSettings ads = {}) {
    server_.reset();
    server_ = std::make_unique<HouseAdServer>(dir_ / "scores.db", std::move(ads));
  }
  // The network as the app makes it, from build settings naming the server.
  void StartNetwork(nlohmann::json settings = nlohmann::json::object()) {
    engine_.reset();  // the last network's ads go with their engine
    engine::AdNetwork::SetCurrent(nullptr);
    network_.reset();
    // A base URL given by the test wins, which is how one test points the network at a closed
    // port. Without one, server_ must already be running.
    if (!settings.contains("scoreServerBaseUrl")) settings["scoreServerBaseUrl"] = server_->Url();
    engine::BuildConfig config;
    ASSERT_TRUE(config.MergeText(settings.dump(), "test"));
    engine::BuildConfig::SetInstance(std::move(config));
    platform::HouseAdNetwork::Options options = platform::HouseAdNetwork::OptionsFromBuildConfig();
    // The client is lent by the fixture, which keeps it alive longer than the network.
    options.http = http_.get();
    network_ = std::make_unique<platform::HouseAdNetwork>(options);
    engine::AdNetwork::SetCurrent(network_.get());
    engine_ = std::make_unique<engine::Engine>();  // the virtual clock
  }

  // Frames, with real time for the network between them, until `done` holds.
  bool PumpUntil(const std::function<bool()>& done) {
    // The limit is 20 s of wall time, because the server answers in real time however many virtual
    // frames pass. A condition that already holds returns true without a single frame.
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (!done()) {
      if (std::chrono::steady_clock::now() > until) return false;
      engine_->Step();
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return true;
  }
  Loaded LoadFullScreen(Format format) {
    std::optional<Loaded> result;
    // The answer may arrive some frames later. The optional tells "no answer yet" from an answer
    // whose ad is null, which a plain Loaded could not.
    network_->LoadFullScreen(format, "", [&](std::shared_ptr<engine::FullScreenAd> ad, const std::string& error) {
      result = Loaded{std::move(ad), error};
    });
    EXPECT_TRUE(PumpUntil([&] { return result.has_value(); }));
    return result.value_or(Loaded{nullptr, "never answered"});
  }
  // A banner's load: empty when it loaded, else the error.
  std::string LoadBanner(const engine::BannerPlacement& placement) {
    // Three states are kept apart: unset while waiting, an empty string for a loaded banner, and
    // the error text for a failure. The callbacks are in place before Load, so an immediate answer
    // is not missed.
    std::optional<std::string> outcome;
    auto banner = network_->CreateBanner("", placement);
    banner->onLoaded = [&] { outcome = ""; };
    banner->onFailedToLoad = [&](const std::string& error) { outcome = error; };
    banner->Load();
    EXPECT_TRUE(PumpUntil([&] { return outcome.has_value(); }));
    return outcome.value_or("never answered");
  }
  // A fixed spot for tests that ask whether a rectangle loads, not where it lands.
  static engine::BannerPlacement Rectangle() { return engine::BannerPlacement::At({10, 10}, {300, 250}); }

  // Members are destroyed from the bottom up, so the declaration order gives the same sequence as
  // TearDown: engine, network, client, server.
  engine::Runtime runtime_;
  fs::path dir_;
  std::unique_ptr<HouseAdServer> server_;
  std::unique_ptr<platform::CurlHttpClient> http_;
  std::unique_ptr<platform::HouseAdNetwork> network_;
  std::unique_ptr<engine::Engine> engine_;
};

TEST_F(HouseAdNetworkTest, BuildSettingsForceFailuresOfTheFormatsTheyName) {
  StartServer();
  // The setting is split at the comma and the outer spaces are dropped, which leaves exactly two
  // names.
  StartNetwork({{"adForceFailures", " rectangle,interstitial "}});
  EXPECT_EQ(network_->options().forcedFailures, (std::set<std::string>{"rectangle", "interstitial"}));
  EXPECT_EQ(LoadBanner(Rectangle()), "load failure forced by the build settings");
  EXPECT_EQ(LoadFullScreen(Format::Interstitial).error, "load failure forced by the build settings");
  EXPECT_EQ(LoadBanner(engine::BannerPlacement::AdaptiveTop()), "") << "the top banner still loads";
  EXPECT_NE(LoadFullScreen(Format::Rewarded).ad, nullptr);

  // The word "all" also covers formats the first setting left alone: the top banner loaded above
  // and fails here.
  StartNetwork({{"adForceFailures", "all"}});
  EXPECT_EQ(LoadFullScreen(Format::AppOpen).ad, nullptr);
  EXPECT_NE(LoadBanner(engine::BannerPlacement::AdaptiveTop()), "");
}

TEST_F(HouseAdNetworkTest, NoFillFillRateAndDelayComeFromTheServersConfiguration) {
  critter_server::HouseAdSettings empty;
  // At a rate of 0 the server still answers but offers nothing. That is reported as "no fill",
  // which differs from the error for a server that cannot be reached.
  empty.fillRate = 0;
  StartServer(empty);
  StartNetwork();
  EXPECT_EQ(LoadFullScreen(Format::Interstitial).error, "no fill");
  EXPECT_EQ(LoadBanner(Rectangle()), "no fill");

  critter_server::HouseAdSettings half;
  half.fillRate = 0.5;
  StartServer(half);
  StartNetwork();
  // If each load is drawn independently, 30 loads at a rate of 0.5 come out all filled or all
  // empty with a chance of 2 * 0.5^30, about two in a billion, so both counters can be expected to
  // rise above 0.
  int filled = 0, empties = 0;
  for (int i = 0; i < 30; ++i) {
    const Loaded loaded = LoadFullScreen(Format::Rewarded);
    if (loaded.ad) ++filled;
    else if (loaded.error == "no fill") ++empties;
  }
  EXPECT_GT(filled, 0);
  EXPECT_GT(empties, 0);
  EXPECT_EQ(filled + empties, 30) << "no other failure";

  critter_server::HouseAdSettings slow;
  slow.delayMs = 400;
  StartServer(slow);
  StartNetwork();
  // Measured on the steady clock, since the server delays in real time, and started before the
  // request so that the whole delay falls inside the measured span.
  const auto asked = std::chrono::steady_clock::now();
  EXPECT_NE(LoadFullScreen(Format::Interstitial).ad, nullptr);
  EXPECT_GE(std::chrono::steady_clock::now() - asked, std::chrono::milliseconds(400));
}

TEST_F(HouseAdNetworkTest, WithoutAServerEveryLoadFails) {
  StartServer();
  StartNetwork({{"scoreServerBaseUrl", "http://127.0.0.1:" + std::to_string(ClosedPort())}});
  // rfind with position 0 matches only at the start of the text, so the error may go on with
  // details after this prefix.
  EXPECT_EQ(LoadFullScreen(Format::Interstitial).error.rfind("ad server unreachable", 0), 0u);
  EXPECT_EQ(LoadBanner(engine::BannerPlacement::AdaptiveTop()).rfind("ad server unreachable", 0), 0u);
  // A failed load has to leave the pending count too, or code that waits for it to reach 0 would
  // wait on.
  EXPECT_EQ(network_->pendingLoads(), 0);
}

// Full-screen ads last an hour, app-open ads four, on the (virtual) real clock; each shows once.
TEST_F(HouseAdNetworkTest, LoadedAdsExpireAndShowOnce) {
  StartServer();
  StartNetwork();
  // Each lifetime is probed one second either side: an interstitial can show at 3599 s and no
  // longer at 3601 s, an app-open ad at 14399 s and no longer at 14401 s.
  const std::pair<Format, double> lifetimes[] = {{Format::Interstitial, 3600}, {Format::AppOpen, 4 * 3600}};
  for (const auto& [format, lifetime] : lifetimes) {
    auto ad = LoadFullScreen(format).ad;
    ASSERT_NE(ad, nullptr);
    engine_->PassRealTime(lifetime - 1);
    EXPECT_TRUE(ad->CanShow()) << lifetime;
    engine_->PassRealTime(2);
    EXPECT_FALSE(ad->CanShow()) << lifetime;
    std::string failed;
    ad->onFailedToShow = [&](const std::string& error) { failed = error; };
    ad->Show();
    // A frame is stepped before the check, so a failure reported on the next frame counts as well.
    engine_->Step();
    EXPECT_FALSE(failed.empty()) << "an expired ad fails to show";
  }

  auto ad = LoadFullScreen(Format::Interstitial).ad;
  ASSERT_NE(ad, nullptr);
  int opened = 0, closed = 0;
  ad->onOpened = [&] { ++opened; };
  ad->onClosed = [&] { ++closed; };
  ad->Show();
  // CanShow turns false with the call to Show itself, before any frame runs, which is what keeps
  // an ad to one showing.
  EXPECT_FALSE(ad->CanShow());
  engine_->Step();
  EXPECT_EQ(opened, 1);
  engine::GameObject* close = engine::GameObject::Find(engine::AdNetwork::kCloseButtonObjectName);
  EXPECT_EQ(close, nullptr) << "the close is offered after a while";
  // Passing the time only moves the clock; the step after it lets the overlay react and offer the
  // button.
  engine_->PassRealTime(platform::HouseAdOverlay::kInterstitialCloseDelay);
  engine_->Step();
  close = engine::GameObject::Find(engine::AdNetwork::kCloseButtonObjectName);
  ASSERT_NE(close, nullptr);
  close->GetComponent<engine::Button>()->Press();
  engine_->Step();
  engine_->Step();
  EXPECT_EQ(closed, 1);
  EXPECT_EQ(engine::GameObject::Find(engine::AdNetwork::kFullScreenObjectName), nullptr);
}

// On every device profile an interstitial, a rewarded video and an app-open ad keep their card,
// buttons and countdown out of the sensor housing and the home indicator, while the page under
// them still covers the whole screen.
TEST_F(HouseAdNetworkTest, FullScreenAdsKeepTheirUiInsideTheSafeArea) {
  StartServer();
  for (const engine::DeviceProfile& profile : engine::DeviceProfile::All()) {
    // The device is switched before StartNetwork, so the new engine starts on this profile's
    // screen. One server serves all profiles.
    UseDevice(profile.name);
    StartNetwork();
    const std::pair<Format, const char*> formats[] = {
        {Format::Interstitial, "interstitial"}, {Format::Rewarded, "rewarded"}, {Format::AppOpen, "app open"}};
    for (const auto& [format, formatName] : formats) {
      SCOPED_TRACE(profile.name + " " + formatName);
      auto ad = LoadFullScreen(format).ad;
      ASSERT_NE(ad, nullptr);
      ad->Show();
      engine_->Step();
      // The same wait is used for all three formats, and the check on the close button shows that
      // it is long enough for each.
      engine_->PassRealTime(platform::HouseAdOverlay::kInterstitialCloseDelay);
      engine_->Step();
      engine::GameObject* close = engine::GameObject::Find(engine::AdNetwork::kCloseButtonObjectName);
      ASSERT_NE(close, nullptr);
      // Comparing with an empty list, rather than asking empty(), makes a failure print the names
      // of the elements that stick out.
      EXPECT_EQ(SafeAreaCheck::ElementsOutside(), std::vector<std::string>{});
      // Measured from the safe edges (the card 20 units below the middle, the app-open button 60
      // units up), so a screen without cut-outs keeps every place it had.
      const engine::Rect safe = engine::Screen::safeArea();
      // Turns canvas units into pixels. Screen y counts upwards, so "below" is a minus: with a
      // safe area from y = 100, 2000 high, and a scale of 3, the card's middle is expected at 100
      // + 1000 - 60 = 1040.
      const float scale = engine::Canvas::ScaleFactorFor(static_cast<float>(engine::Screen::width()),
                                                         static_cast<float>(engine::Screen::height()),
                                                         engine::Canvas::ScaleMode::Expand);
      const engine::Rect card = engine::GameObject::Find("Card")->GetComponent<engine::RectTransform>()->ScreenRect();
      EXPECT_NEAR(card.y + card.height / 2, safe.y + safe.height / 2 - 20 * scale, 0.5f);
      if (format == Format::AppOpen) {
        EXPECT_NEAR(close->GetComponent<engine::RectTransform>()->ScreenRect().y, safe.y + 60 * scale, 0.5f);
      }
      const engine::Rect page =
          engine::GameObject::Find(engine::AdNetwork::kFullScreenObjectName)->GetComponent<engine::RectTransform>()->ScreenRect();
      EXPECT_EQ(page, (engine::Rect{0, 0, static_cast<float>(engine::Screen::width()),
                                    static_cast<float>(engine::Screen::height())}));
      // The ad is closed before the next format loads, so that the lookups by name find the new
      // ad's card and button, not the old ones.
      close->GetComponent<engine::Button>()->Press();
      engine_->Step();
      engine_->Step();
    }
  }
}

// Every promotion the server ships reads cleanly on a full-screen ad: measured with the game's own
// fonts, its title and text stay inside their boxes (a two-line title once ran into the text).
TEST_F(HouseAdNetworkTest, FullScreenTitlesAndTextsStayInsideTheirBoxes) {
  platform::FontTextMetrics fonts;
  engine::TextMetrics::SetCurrent(&fonts);
  for (const char* device : {"desktop", "iphone-x", "ipad"}) {
    UseDevice(device);
    engine_.reset();  // one engine at a time
    engine_ = std::make_unique<engine::Engine>();
    for (const critter_server::HouseAdCreative& promotion : critter_server::HouseAdSettings::DefaultInventory()) {
      for (const Format format : {Format::Interstitial, Format::Rewarded}) {
        SCOPED_TRACE(std::string(device) + " " + promotion.id + (format == Format::Rewarded ? " rewarded" : ""));
        platform::HouseAdCreative creative;
        creative.title = promotion.title;
        creative.text = promotion.text;
        // The overlay is called directly, without a server or a load, so that every promotion gets
        // its turn instead of whichever one a load would return.
        engine::GameObject* page = platform::HouseAdOverlay::Get().CreateFullScreen(format, creative, {});
        engine_->Step();
        engine::GameObject* card = engine::GameObject::Find("Card");
        ASSERT_NE(card, nullptr);
        for (const char* name : {"Title", "Body"}) {
          auto* label = card->FindChild(name)->GetComponent<engine::Text>();
          const engine::Rect box = label->GetComponent<engine::RectTransform>()->rect();
          const engine::Vec2 shown = label->shownTextSize();
          EXPECT_LE(shown.x, box.width + 0.5f) << name;
          EXPECT_LE(shown.y, box.height + 0.5f) << name << ": " << label->shownLines().size() << " lines";
        }
        // The page must be gone before the next one is made, or Find("Card") could return the
        // previous promotion's card and measure the wrong text.
        engine::GameObject::Destroy(page);
        engine_->Step();
      }
    }
  }
  // fonts is a local object, so the global pointer must not outlive this function.
  engine::TextMetrics::SetCurrent(nullptr);
}

// The rectangle of the end menu lands, in screen pixels, where the worked examples put it: its
// position and 300 x 250 size in the device's units (dp, or points on an iPhone) times its scale.
TEST_F(HouseAdNetworkTest, TheRectangleLandsAtTheWorkedExamplesInPixels) {
  struct Case {
    const char* device;
    float units[2];  // the top-left corner the director computes
    float scale;     // pixels per unit
  };
  // On android-2400 the left edge is due at 55 * 2.625 = 144.4 px and the top edge at 541 * 2.625
  // = 1420.1 px, with a width of 300 * 2.625 = 787.5 px. The iphone-mini's scale is 1080 / 375 =
  // 2.88.
  const Case cases[] = {
      {"android-2400", {55, 541}, 2.625f},
      {"iphone-x", {37, 369}, 3},
      {"iphone-mini", {37, 368}, 1080.0f / 375.0f},
      {"iphone-xr", {57, 453}, 2},
  };
  StartServer();
  for (const Case& c : cases) {
    UseDevice(c.device);
    StartNetwork();
    AdmobDirector2* ads = AdmobDirector2::Instance();
    ads->RequestRectangleBanner(false);
    // Waits for the view to be active, not just to exist, as a view may be in the scene and still
    // hidden.
    ASSERT_TRUE(PumpUntil([] {
      engine::GameObject* view = engine::GameObject::Find("HouseRectangleBanner");
      return view && view->activeInHierarchy();
    })) << c.device;
    const engine::Rect r = engine::GameObject::Find("HouseRectangleBanner")->GetComponent<engine::RectTransform>()->ScreenRect();
    const float screenHeight = static_cast<float>(engine::Screen::height());
    EXPECT_NEAR(r.x, c.units[0] * c.scale, 0.5f) << c.device;
    // ScreenRect measures y from the bottom while the director counts from the top, so the upper
    // edge, r.y + r.height, is taken from the screen height.
    EXPECT_NEAR(screenHeight - (r.y + r.height), c.units[1] * c.scale, 0.5f) << c.device << ": from the top";
    EXPECT_NEAR(r.width, 300 * c.scale, 0.5f) << c.device;
    EXPECT_NEAR(r.height, 250 * c.scale, 0.5f) << c.device;
  }
}

// The top banner spans the screen just under the area the system keeps for itself.
TEST_F(HouseAdNetworkTest, TheTopBannerSitsUnderTheSafeAreaAcrossTheScreen) {
  StartServer();
  for (const char* device : {"desktop", "iphone-x"}) {
    UseDevice(device);
    StartNetwork();
    // The true asks for the banner on every device; with false a notched iPhone such as iphone-x
    // would get none.
    AdmobDirector2::Instance()->RequestBanner(true);
    ASSERT_TRUE(PumpUntil([] {
      engine::GameObject* view = engine::GameObject::Find("HouseBanner");
      return view && view->activeInHierarchy();
    })) << device;
    const engine::Rect r = engine::GameObject::Find("HouseBanner")->GetComponent<engine::RectTransform>()->ScreenRect();
    const engine::Rect safe = engine::Screen::safeArea();
    EXPECT_NEAR(r.x, 0, 0.5f) << device;
    EXPECT_NEAR(r.width, static_cast<float>(engine::Screen::width()), 0.5f) << device;
    EXPECT_NEAR(r.y + r.height, safe.y + safe.height, 0.5f) << device;
  }
}

}  // namespace

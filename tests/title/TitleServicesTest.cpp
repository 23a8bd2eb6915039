/*
 * Tests the title's version check, feedback form, tracking consent and push messages. The version,
 * feedback and push client tests send real HTTP requests, mostly to a critter-server started by
 * the test, while the consent and push setup tests use in-process clients. Answers reach the game
 * only as frames run, so tests pump frames until a condition holds instead of sleeping. Addresses,
 * the default HTTP client and the current push client or prompt are set before the boot, since the
 * title begins using them there. Teardown runs the other way: global pointers are cleared first,
 * then clients go, and the server goes last.
 */
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include <algorithm>
#include <chrono>
#include <functional>
#include <memory>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "TitleSceneHarness.h"
#include "core/KbPopUp.h"
#include "core/KbSimpleAlert.h"
#include "core/SettingsKeys.h"
#include "engine/device/HostFacts.h"
#include "engine/services/HttpClient.h"
#include "engine/services/PushNotifications.h"
#include "engine/services/TrackingAuthorization.h"
#include "engine/ui/InputField.h"
#include "platform/net/CurlHttpClient.h"
#include "platform/services/CritterPushClient.h"
#include "platform/services/SimulatedTrackingPrompt.h"
#include "platform/sdl/FontTextMetrics.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/TextMetrics.h"
#include "engine/ui/Text.h"
#include "server/SqliteDatabase.h"
#include "server/titleservices/SqliteTitleServiceStore.h"
#include "server/titleservices/TitleServicesAdmin.h"
#include "support/TitleServicesServer.h"
#include "title/ATTDialogManager.h"
#include "title/FirebaseManager.h"
#include "title/GoyoubouManager.h"
#include "title/JsonSetting.h"

using critter_server::HttpRequest;
using critter_server::HttpResponse;

namespace {

// One text serves both a build below the required version and one merely behind the latest.
constexpr const char* kUpdateEn = "Please update to the latest version.";

// The title scene against a real critter-server with the title services, over real HTTP.
class TitleServicesTest : public TitleSceneTest {
 protected:
  void TearDown() override {
    // The client goes before the runtime that points at it.
    engine::HttpClient::SetDefault(nullptr);
    http_.reset();
    TitleSceneTest::TearDown();
    // The server goes after the client, whose connections may still lead to it.
    server_.reset();
  }

  // Starts the server, points the game's addresses at it and boots the title with a fresh store.
  void Start(critter_server::TitleServiceConfig config = {}, const std::string& versionPath = "/config/version.json",
             const Options& options = Options{}) {
    // A server made earlier by the test is kept, along with its routes, and `config` is then
    // ignored. That is how a test adds its own routes before the server starts.
    if (!server_) server_ = std::make_unique<TitleServicesServer>(config);
    server_->Start();
    // Merged into the config of SetUp, so the store and review addresses set there stay in place.
    engine::BuildConfig::Instance().MergeText(
        nlohmann::json{{"versionConfigUrl", server_->Url() + versionPath}, {"feedbackFormUrl", server_->Url() + "/feedback"}}
            .dump(),
        "test");
    http_ = std::make_unique<platform::CurlHttpClient>();
    engine::HttpClient::SetDefault(http_.get());
    // Whatever was written to the settings before Start is dropped here, so a test has to seed the
    // store afterwards and boot again.
    engine::SettingsStore::SetInstance(nullptr);
    BootTitle(options);
  }

  // Checks `done` before the first frame, so a condition that already holds costs no step. It
  // gives up after 20 seconds of real time and returns false, which callers wrap in ASSERT_TRUE
  // where the rest of the test depends on it.
  bool PumpUntil(const std::function<bool()>& done) {
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (!done()) {
      if (std::chrono::steady_clock::now() > until) return false;
      Step();
      // Leaves the server and the network a moment of real time between frames; engine frames
      // alone would spin through without waiting for an answer.
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return true;
  }
  // Lets every request of the scene finish, then a few frames for their answers to land.
  void Settle() {
    // With nothing in flight this returns at once, so the request has to be sent before Settle is
    // called. The version request is already out after the boot's first frame.
    PumpUntil([&] { return http_->InFlight() == 0; });
    Step(5);
  }

  static KbSimpleAlert* Alert() { return Get<KbSimpleAlert>("SimpleAlert"); }
  static bool AlertShowing() {
    auto* popUp = Get<KbPopUp>("SimpleAlert");
    return popUp && popUp->contents && popUp->contents->activeSelf();
  }
  static std::string AlertText() { return Alert()->titleText ? Alert()->titleText->text : ""; }

  std::unique_ptr<TitleServicesServer> server_;
  std::unique_ptr<platform::CurlHttpClient> http_;
};

// One row of the version table: the device and build, the file the server hands out, and the
// expected outcome. `requireUpdate` is 1 and `latestVersion` false only below the required
// version; `latestVersionJsonSetting` is false below either limit. For example, build 1.5 with
// required 1.5 and latest 1.6 expects an alert, 0, true and false. `name` becomes part of the
// test's name, so it has to be unique and made of letters, digits and underscores.
struct VersionCase {
  const char* name;
  const char* device;
  const char* build;
  const char* file;
  bool alert;
  int requireUpdate;
  bool latestVersion;
  bool latestVersionJsonSetting;
};

class VersionFileTest : public TitleServicesTest, public ::testing::WithParamInterface<VersionCase> {};

TEST_P(VersionFileTest, StoresTheOutcomeAndAlertsAnOutdatedBuild) {
  const VersionCase& c = GetParam();
  critter_server::TitleServiceConfig config;
  config.versionFileJson = c.file;
  // Set before Start because the check begins with the boot. Choosing the device profile in Boot
  // must leave this version standing.
  engine::Device::SetAppVersion(c.build);
  Options options;
  options.device = c.device;
  Start(config, "/config/version.json", options);
  Settle();

  EXPECT_EQ(AlertShowing(), c.alert);
  if (c.alert) {
    EXPECT_EQ(AlertText(), kUpdateEn);
  }
  EXPECT_EQ(settings().GetInt("RequireUpdate", -1), c.requireUpdate);
  // The fallback is the opposite of the expected value, so a key that was never stored fails the
  // check instead of passing by its default.
  EXPECT_EQ(settings().GetBool("latestversion", !c.latestVersion), c.latestVersion);
  EXPECT_EQ(settings().GetBool("latestVersionJsonSetting", !c.latestVersionJsonSetting), c.latestVersionJsonSetting);
  // Only the leaderboard's title data blocks play; this check never does.
  EXPECT_FALSE(settings().GetBool("requireupdate", false));
}

// The desktop profile reads the Android keys. Versions are compared as numbers: 1.10 in the file
// is 1.1, so build 1.9 is ahead of it, although 1.10 read as a version string would be newer. In
// the iPhone row the Android minimum of 1.0 would let build 1.5 pass, so the alert shows that the
// iOS key was read.
INSTANTIATE_TEST_SUITE_P(
    Cases, VersionFileTest,
    ::testing::Values(
        VersionCase{"minimum_above_build", "desktop", "1.5", R"({"require_v_android":1.6,"latest_v_android":1.6})",
                    true, 1, false, false},
        VersionCase{"latest_above_build", "desktop", "1.5", R"({"require_v_android":1.5,"latest_v_android":1.6})",
                    true, 0, true, false},
        VersionCase{"up_to_date", "desktop", "1.6", R"({"latest_v_android":1.6})", false, 0, true, true},
        VersionCase{"other_platform_keys_only", "desktop", "1.5", R"({"require_v_ios":9,"latest_v_ios":9})", false, 0,
                    true, true},
        VersionCase{"numbers_not_version_strings", "desktop", "1.9", R"({"require_v_android":1.10})", false, 0, true,
                    true},
        VersionCase{"just_below_a_whole_number", "desktop", "1.99", R"({"require_v_android":2})", true, 1, false,
                    false},
        VersionCase{"iphone_reads_its_own_keys", "iphone-8", "1.5",
                    R"({"require_v_ios":1.6,"require_v_android":1.0})", true, 1, false, false}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(TitleServicesTest, VersionRequestAsksForNoCachedCopy) {
  server_ = std::make_unique<TitleServicesServer>();
  // Shared with the route, which lives in the server until TearDown, when the locals of this body
  // are already gone.
  auto seen = std::make_shared<SeenRequests>();
  server_->routes().Add("GET", "/seen/version.json", [seen](const HttpRequest& request) {
    seen->Add(request);
    return HttpResponse{200, R"({"latest_v_android":1.0})"};
  });
  Start({}, "/seen/version.json");
  Settle();
  const auto requests = seen->All();
  ASSERT_EQ(requests.size(), 1u);
  EXPECT_EQ(requests[0].Header("Cache-Control"), "max-age=0, no-cache, no-store");
  EXPECT_EQ(requests[0].Header("Pragma"), "no-cache");
}

TEST_F(TitleServicesTest, UnusableVersionAnswersChangeNothing) {
  server_ = std::make_unique<TitleServicesServer>();
  // The 404 and 500 bodies would demand an update if they were read, so the status alone has to
  // rule them out. The other three arrive with status 200 and fail on their content: empty, not
  // JSON, or JSON that is not an object.
  const std::vector<std::pair<std::string, HttpResponse>> answers = {
      {"/bad/404", HttpResponse{404, R"({"require_v_android":9})"}},
      {"/bad/500", HttpResponse{500, R"({"require_v_android":9})"}},
      {"/bad/empty", HttpResponse{200, ""}},
      {"/bad/notjson", HttpResponse{200, "require_v_android=9"}},
      {"/bad/array", HttpResponse{200, "[9]"}},
  };
  for (const auto& [path, answer] : answers) {
    // The init-capture copies the answer into the route, which outlives both this loop and
    // `answers`.
    server_->routes().Add("GET", path, [answer = answer](const HttpRequest&) { return answer; });
  }
  // The same path with a usable answer does store, so the cases above are not passing by accident.
  server_->routes().Add("GET", "/good", [](const HttpRequest&) {
    return HttpResponse{200, R"({"require_v_android":9})"};
  });
  engine::Device::SetAppVersion("1.5");
  Start();
  for (const auto& [path, answer] : answers) {
    engine::BuildConfig::Instance().MergeText(nlohmann::json{{"versionConfigUrl", server_->Url() + path}}.dump(), "t");
    // A new store for each path, so a key found below was written by this answer and not by the
    // boot in Start, which read the server's regular version file.
    engine::SettingsStore::SetInstance(nullptr);
    BootTitle();
    Settle();
    EXPECT_FALSE(AlertShowing()) << path;
    // Asks whether the key exists rather than for its value, since a default value would look the
    // same as a stored "no update needed".
    for (const char* key : {"RequireUpdate", "latestversion", "latestVersionJsonSetting"}) {
      EXPECT_FALSE(settings().HasKey(key)) << path << " " << key;
    }
  }
  // The store is not replaced here: the last pass left none of the three keys behind, so a 1 can
  // only come from this answer.
  engine::BuildConfig::Instance().MergeText(nlohmann::json{{"versionConfigUrl", server_->Url() + "/good"}}.dump(), "t");
  BootTitle();
  Settle();
  EXPECT_EQ(settings().GetInt("RequireUpdate", -1), 1);
}

TEST_F(TitleServicesTest, AServerThatIsDownChangesNothing) {
  // A loopback port where no server is expected, so the connection should be refused quickly.
  // Start is not used, because it would bring up a server and point the address at it.
  engine::BuildConfig::Instance().MergeText(R"({"versionConfigUrl":"http://127.0.0.1:1/config/version.json"})", "t");
  http_ = std::make_unique<platform::CurlHttpClient>();
  engine::HttpClient::SetDefault(http_.get());
  engine::SettingsStore::SetInstance(nullptr);
  BootTitle();
  Settle();
  EXPECT_FALSE(AlertShowing());
  EXPECT_FALSE(settings().HasKey("RequireUpdate"));
}

// The feedback form, typed and sent as a player would.
class FeedbackFormTest : public TitleServicesTest {
 protected:
  // Waits for the popup to grow, because Tap aims at the button's current screen rectangle.
  void Open() {
    Tap("FeedbackButton");
    RunFor(0.3);
  }
  void Type(const std::string& text) { Get<engine::InputField>("FeedbackInputField")->SetText(text); }
  std::string Typed() { return Get<engine::InputField>("FeedbackInputField")->text(); }
  void Send() { Tap("SendButton"); }
  GoyoubouManager* Form() { return Get<GoyoubouManager>("FeedbackView"); }
  // Counts the reports in the server's own store, reached by the regular feedback route. A route
  // added by a test answers without storing anything.
  std::size_t Stored() { return server_->services().store().ListFeedback().size(); }
  // The scale is checked too, because a closed popup can keep its contents active at scale 0; half
  // size separates open from closed.
  bool FormOpen() {
    auto* popUp = Get<KbPopUp>("FeedbackView");
    return popUp->contents->activeSelf() && popUp->contents->transform().localScale.x > 0.5f;
  }
};

TEST_F(FeedbackFormTest, SendsTheFourFieldsInOrderAndClearsTheFieldOnSuccess) {
  server_ = std::make_unique<TitleServicesServer>();
  auto seen = std::make_shared<SeenRequests>();
  server_->routes().Add("POST", "/seen/feedback", [seen](const HttpRequest& request) {
    seen->Add(request);
    return HttpResponse{200, R"({"result":"ok"})"};
  });
  Start();
  // Start sets the regular feedback address itself, so the recording route is merged in
  // afterwards. This works only if the form reads its address when sending, not at the boot.
  engine::BuildConfig::Instance().MergeText(
      nlohmann::json{{"feedbackFormUrl", server_->Url() + "/seen/feedback"}}.dump(), "t");
  Settle();
  Open();
  Type("Rotate button & \"hold\" = great");
  Send();
  EXPECT_EQ(LabelText("SubText"), "Sending..");
  ASSERT_TRUE(PumpUntil([&] { return !Form()->sending; }));
  Step(2);

  const auto requests = seen->All();
  ASSERT_EQ(requests.size(), 1u);
  EXPECT_EQ(requests[0].Header("Content-Type"), "application/x-www-form-urlencoded");
  const std::string device = engine::HostFacts::HostName() + " : Desktop";
  // The body is compared as one encoded string, so the order of the four fields counts as well as
  // their values.
  EXPECT_EQ(requests[0].body,
            engine::HttpClient::FormEncode({{"entry.1059256184", "Rotate button & \"hold\" = great"},
                                            {"entry.1326304930", engine::HostFacts::OperatingSystem()},
                                            {"entry.205201509", std::string(engine::Device::appVersion())},
                                            {"entry.1582749062", device}}));
  // Spells out the encoding, because the expectation above goes through the same FormEncode as the
  // game and would follow any change in it. A space becomes +, & becomes %26, a quote %22 and =
  // becomes %3D. Calling rfind with position 0 tests for a prefix.
  EXPECT_EQ(requests[0].body.rfind("entry.1059256184=Rotate+button+%26+%22hold%22+%3D+great&entry.1326304930=", 0), 0u) << requests[0].body;

  EXPECT_EQ(Typed(), "");
  EXPECT_EQ(LabelText("SubText"), "");
  EXPECT_TRUE(AlertShowing());
  EXPECT_EQ(AlertText(), "Thank you for Reporting.");
  // Gives the popup time to shrink before it is checked as closed.
  RunFor(0.3);
  EXPECT_FALSE(FormOpen());
}

TEST_F(FeedbackFormTest, AnEmptyFieldOnlyChangesThePlaceholder) {
  Start({}, "/config/version.json", Options{"desktop", "ja"});
  Open();
  Send();
  Settle();
  EXPECT_EQ(Form()->placeHolderText->text, "ここに書いてくださいʕ •ᴥ• ʔ");
  EXPECT_FALSE(Form()->sending);
  EXPECT_EQ(Stored(), 0u);
}

TEST_F(FeedbackFormTest, TheSameTextTwiceAndTheWordTttAreAnsweredAsAlreadySent) {
  Start();
  Open();
  Type("ttt");
  // The word is answered with the "completed" alert although nothing reaches the store.
  Send();
  Settle();
  EXPECT_EQ(AlertText(), "Report completed.");
  EXPECT_EQ(Stored(), 0u);

  // Each alert is dismissed and the form opened again before the next report, so that the taps
  // reach the form.
  Alert()->OkButtonPressed();
  Open();
  Type("The cow slides off too easily");
  Send();
  ASSERT_TRUE(PumpUntil([&] { return !Form()->sending; }));
  Alert()->OkButtonPressed();
  Open();
  Type("The cow slides off too easily");
  Send();
  Settle();
  // The repeated text gets the same alert as "ttt", and the store still holds only the first copy.
  EXPECT_EQ(AlertText(), "Report completed.");
  EXPECT_EQ(Stored(), 1u);
}

TEST_F(FeedbackFormTest, PressesWhileSendingAreIgnored) {
  Start();
  Open();
  Type("one report");
  // The count holds even if the answer lands between two presses: success clears the field, and
  // sending an empty field stores nothing.
  Send();
  Send();
  Send();
  ASSERT_TRUE(PumpUntil([&] { return !Form()->sending; }));
  // Waits once more after `sending` has dropped, so that a second request, had one gone out, would
  // be counted too.
  Settle();
  EXPECT_EQ(Stored(), 1u);
}

TEST_F(FeedbackFormTest, AFailedPostKeepsTheTextAndTheFormOpen) {
  critter_server::TitleServiceConfig config;
  // One post per window: "first" uses up the allowance, and the next post is refused while the
  // window lasts.
  config.feedbackPostsPerWindow = 1;
  Start(config);
  Open();
  Type("first");
  Send();
  ASSERT_TRUE(PumpUntil([&] { return !Form()->sending; }));
  Alert()->OkButtonPressed();
  Open();
  // The server refuses the second post of this address (429).
  Type("second, refused");
  Send();
  ASSERT_TRUE(PumpUntil([&] { return !Form()->sending; }));
  Step(2);
  EXPECT_EQ(AlertText(), "Report Failed.");
  EXPECT_EQ(Typed(), "second, refused");
  EXPECT_EQ(LabelText("SubText"), "");
  EXPECT_TRUE(FormOpen());
  EXPECT_EQ(Stored(), 1u);
}

// The consent explanation and the tracking prompt of iPhone profiles.
class ConsentTest : public TitleSceneTest {
 protected:
  void SetUp() override {
    TitleSceneTest::SetUp();
    // Set before any boot, so that the title's manager finds this prompt. The same object serves
    // all boots of a test.
    engine::TrackingAuthorization::SetCurrent(&prompt_);
  }
  static ATTDialogManager* Manager() { return Get<ATTDialogManager>("ATTDescriptionView"); }
  static bool ExplanationOpen() {
    // A closed popup keeps its card active at scale 0.
    auto* popUp = Get<KbPopUp>("ATTDescriptionView");
    return popUp->contents && popUp->contents->activeSelf() && popUp->contents->transform().localScale.x > 0.5f;
  }

  platform::SimulatedTrackingPrompt prompt_;
};

TEST_F(ConsentTest, ArtworkFollowsTheLanguageAndThePlayCount) {
  engine::SettingsStore::SetInstance(nullptr);
  BootTitle(Options{"desktop", "ja"});
  // Belongs to this boot only. After the next BootTitle the manager is a new object, which is why
  // the later checks call Manager() again.
  ATTDialogManager* manager = Manager();
  EXPECT_EQ(Get<KbPopUp>("ATTDescriptionView")->contents.get(), manager->attObjectJp.get());
  EXPECT_TRUE(manager->dialogSample->activeSelf());
  EXPECT_FALSE(manager->dialogSampleOrange->activeSelf());

  // The store is kept across the next boots, so the play count written here decides which sample
  // picture they show: the plain one without plays, the orange one at 5.
  WriteSetting(SettingsKeys::PlayCount, 5);
  BootTitle(Options{"desktop", "ja"});
  EXPECT_FALSE(Manager()->dialogSample->activeSelf());
  EXPECT_TRUE(Manager()->dialogSampleOrange->activeSelf());

  BootTitle(Options{"desktop", "en"});
  EXPECT_EQ(Get<KbPopUp>("ATTDescriptionView")->contents.get(), Manager()->attObjectEn.get());
}

TEST_F(ConsentTest, OpensOnceOnIPhonesUntilThePromptIsAnswered) {
  engine::SettingsStore::SetInstance(nullptr);
  BootTitle(Options{"iphone-x", "en"});
  RunFor(0.3);
  EXPECT_TRUE(ExplanationOpen());

  // A second visit of the title in the same run leaves it closed.
  engine().scenes().LoadNow("TitleScene");
  Step();
  RunFor(0.3);
  EXPECT_FALSE(ExplanationOpen());

  // A new engine counts as a new run of the app. The prompt is still unanswered, so the
  // explanation opens again, unlike on the second visit above.
  BootTitle(Options{"iphone-x", "en"});
  RunFor(0.3);
  ASSERT_TRUE(ExplanationOpen());
  Tap("ATTNextButtonEn");
  RunFor(0.3);
  EXPECT_FALSE(ExplanationOpen());
  ASSERT_NE(engine::GameObject::Find(platform::SimulatedTrackingPrompt::kCanvasName), nullptr);
  // The button belongs to the simulated prompt, whose canvas appears only after the explanation's
  // Next button.
  Tap("AskNotToTrackButton");
  Step(2);
  EXPECT_EQ(engine::GameObject::Find(platform::SimulatedTrackingPrompt::kCanvasName), nullptr);
  EXPECT_EQ(prompt_.Status(), engine::TrackingStatus::Denied);

  // Another new run, but the prompt now has an answer; a refusal keeps the explanation closed just
  // as consent would.
  BootTitle(Options{"iphone-x", "en"});
  RunFor(0.3);
  EXPECT_FALSE(ExplanationOpen());
}

// Measured with the game's own fonts, the prompt's question and explanation stay inside their
// boxes in both languages (the English question once ran past the card).
TEST_F(ConsentTest, ThePromptsTextsStayInsideTheCard) {
  // Installed before the boot, so that the labels are laid out with the real fonts and not with
  // the default metrics.
  platform::FontTextMetrics fonts;
  engine::TextMetrics::SetCurrent(&fonts);
  for (const char* language : {"en", "ja"}) {
    SCOPED_TRACE(language);
    engine::SettingsStore::SetInstance(nullptr);
    BootTitle(Options{"iphone-x", language});
    // Opens the prompt directly, without the explanation before it; no callback is needed, since
    // the test never answers.
    prompt_.Request(nullptr);
    Step();
    engine::GameObject* card = engine::GameObject::Find("TrackingPrompt");
    ASSERT_NE(card, nullptr);
    for (const char* name : {"Title", "Body"}) {
      auto* label = card->FindChild(name)->GetComponent<engine::Text>();
      const engine::Rect box = label->GetComponent<engine::RectTransform>()->rect();
      // Half a unit of slack absorbs rounding in the measured size.
      EXPECT_LE(label->shownTextSize().x, box.width + 0.5f) << name;
      EXPECT_LE(label->shownTextSize().y, box.height + 0.5f) << name;
    }
  }
  // `fonts` is a local of this test, so the global pointer is cleared before it goes out of scope.
  engine::TextMetrics::SetCurrent(nullptr);
}

TEST_F(ConsentTest, NeverOpensByItselfOnOtherProfiles) {
  for (const char* device : {"desktop", "android-2400"}) {
    engine::SettingsStore::SetInstance(nullptr);
    BootTitle(Options{device, "en"});
    RunFor(0.3);
    EXPECT_FALSE(ExplanationOpen()) << device;
    // These profiles report consent as given without a question having been asked, which leaves
    // nothing to explain.
    EXPECT_EQ(prompt_.Status(), engine::TrackingStatus::Authorized) << device;
  }
}

// A push client that records what the manager asks of it.
class RecordingPush : public engine::PushNotifications {
 public:
  // Answers inside the call with whatever `status` holds, so tests can read the counters right
  // after the boot without pumping frames.
  void CheckAndFixDependencies(DependencyAnswer onDone) override {
    ++checks;
    onDone(status);
  }
  void SetTokenRegistrationOnInitEnabled(bool enabled) override { registrationEnabled = enabled; }
  bool StartDefaultApp() override { return true; }
  // Keeps both handlers, so that a test can play the server and hand the game a token itself.
  void Subscribe(TokenHandler onToken, MessageHandler onMessage) override {
    ++subscriptions;
    token = std::move(onToken);
    message = std::move(onMessage);
  }
  void Unsubscribe() override {}

  engine::PushDependencyStatus status = engine::PushDependencyStatus::Available;
  int checks = 0;
  int subscriptions = 0;
  bool registrationEnabled = false;
  TokenHandler token;
  MessageHandler message;
};

class PushSetupTest : public TitleSceneTest {
 protected:
  void SetUp() override {
    TitleSceneTest::SetUp();
    engine::SettingsStore::SetInstance(nullptr);
  }
  // A new run of the app: a fresh client and engine, the stored settings kept.
  RecordingPush& Run(const char* device) {
    push_ = std::make_unique<RecordingPush>();
    engine::PushNotifications::SetCurrent(push_.get());
    BootTitle(Options{device, "en"});
    return *push_;
  }
  std::unique_ptr<RecordingPush> push_;
};

TEST_F(PushSetupTest, OnIPhonesTheFirstRunOnlyCountsItself) {
  RecordingPush& first = Run("iphone-x");
  EXPECT_EQ(ReadSetting(SettingsKeys::FirebaseLaunch), 1);
  // The first run still checks the dependencies but stops short of subscribing; the second run
  // goes on to register and subscribe.
  EXPECT_EQ(first.checks, 1);
  EXPECT_EQ(first.subscriptions, 0);
  EXPECT_FALSE(first.registrationEnabled);

  RecordingPush& second = Run("iphone-x");
  EXPECT_EQ(ReadSetting(SettingsKeys::FirebaseLaunch), 2);
  EXPECT_TRUE(second.registrationEnabled);
  ASSERT_EQ(second.subscriptions, 1);
  // Delivers a token as a server would; the manager's handler has to put it into the settings.
  second.token("0123abcd");
  EXPECT_EQ(ReadSetting(SettingsKeys::FirebaseToken), "0123abcd");
}

TEST_F(PushSetupTest, OnAndroidEveryRunSubscribesAndTheLaunchCountIsUntouched) {
  for (int run = 0; run < 2; ++run) {
    RecordingPush& push = Run("android-2400");
    // Already 1 on the first pass: Android has no counting run before the subscription.
    EXPECT_EQ(push.subscriptions, 1);
    // Returning to the title in the same run sets nothing up again.
    engine().scenes().LoadNow("TitleScene");
    Step();
    EXPECT_EQ(push.checks, 1);
  }
  EXPECT_FALSE(settings().HasKey("FirebaseLaunch"));
}

TEST_F(PushSetupTest, AnUnavailableClientStaysOff) {
  // Built by hand rather than through Run, because the status has to be changed before the boot
  // asks for it.
  push_ = std::make_unique<RecordingPush>();
  push_->status = engine::PushDependencyStatus::UnavailableOther;
  engine::PushNotifications::SetCurrent(push_.get());
  BootTitle(Options{"android-2400", "en"});
  EXPECT_EQ(push_->checks, 1);
  EXPECT_EQ(push_->subscriptions, 0);
}

// The desktop push client against critter-server.
class PushClientTest : public TitleServicesTest {
 protected:
  // `install` makes it the app's push client, as the desktop app does.
  void StartClient(const std::string& baseUrl, bool install) {
    platform::CritterPushClient::Options options;
    options.baseUrl = baseUrl;
    options.installFile = std::filesystem::path(dir_.path()) / "push-install.json";
    client_ = std::make_unique<platform::CritterPushClient>(*http_, options);
    if (install) engine::PushNotifications::SetCurrent(client_.get());
  }
  void TearDown() override {
    engine::PushNotifications::SetCurrent(nullptr);
    // The push client is built on `*http_`, so it is released before the base TearDown destroys
    // that client.
    client_.reset();
    TitleServicesTest::TearDown();
  }
  // Frames with the push client's clock following the engine's real time.
  bool Pump(const std::function<bool()>& done) {
    // The tick comes before the condition in every round, so `done` sees what that tick brought
    // in.
    return PumpUntil([&] {
      client_->Tick(engine().realTime());
      return done();
    });
  }

  // A temporary directory of its own for each test, so an install file never carries over. mkdtemp
  // replaces the X's in place and therefore needs a writable buffer. The member is declared before
  // `client_`, so the directory is removed after the client is gone.
  struct Dir {
    Dir() {
      std::string pattern = (std::filesystem::temp_directory_path() / "critter-push-XXXXXX").string();
      path_ = mkdtemp(pattern.data());
    }
    ~Dir() { std::filesystem::remove_all(path_); }
    const std::string& path() const { return path_; }
    std::string path_;
  } dir_;
  std::unique_ptr<platform::CritterPushClient> client_;
};

TEST_F(PushClientTest, AMessageSentByTheOperatorArrivesAndIsShown) {
  std::vector<std::string> messages;
  engine::Log::SetSink([&](engine::LogLevel, std::string_view text) { messages.emplace_back(text); });
  // Start() is not used here: it makes the HTTP client and boots in one go, leaving no room to
  // install the push client in between.
  server_ = std::make_unique<TitleServicesServer>();
  server_->Start();
  http_ = std::make_unique<platform::CurlHttpClient>();
  StartClient(server_->Url(), true);
  engine::SettingsStore::SetInstance(nullptr);
  // An Android profile, because it subscribes on its first run; an iPhone would only count that
  // run.
  BootTitle(Options{"android-2400", "en"});
  // The title silences the log; this test reads it to be sure no credential reaches it.
  engine::Log::SetEnabled(true);

  ASSERT_TRUE(Pump([&] { return !ReadSetting(SettingsKeys::FirebaseToken).empty(); }));
  // Waits until the client's poll is parked at the server, so the message below finds a listener.
  ASSERT_TRUE(Pump([&] { return server_->services().push().waiting() == 1; }));
  // Opens the server's database file a second time and sends through the admin command, so the
  // message travels by way of the store and not through the running server object.
  critter_server::SqliteTitleServiceStore admin(critter_server::SqliteDatabase::Open(server_->dbPath(), 1));
  std::ostringstream out, err;
  ASSERT_EQ(critter_server::TitleServicesAdmin::Run(admin, {"push", "send", "Double exchanges this weekend!"}, out,
                                                    err),
            0);
  ASSERT_TRUE(Pump([&] {
    engine::GameObject* note = engine::GameObject::Find("PushNoteText");
    return note && note->GetComponent<engine::Text>()->text == "Double exchanges this weekend!";
  }));
  EXPECT_NE(std::find(messages.begin(), messages.end(), "Received a new message from: Critter Stack"), messages.end());
  // The token is a credential: it reached the stored settings, never the log.
  const std::string token = ReadSetting(SettingsKeys::FirebaseToken);
  for (const auto& line : messages) EXPECT_EQ(line.find(token), std::string::npos) << line;
  // The install keeps its token across runs and its file is private.
  const auto file = std::filesystem::path(dir_.path()) / "push-install.json";
  EXPECT_EQ(std::filesystem::status(file).permissions() & std::filesystem::perms::group_all,
            std::filesystem::perms::none);
  engine::Log::SetSink(nullptr);  // `messages` ends with this test body
}

TEST_F(PushClientTest, AServerThatIsAwayIsRetriedWithGrowingPauses) {
  http_ = std::make_unique<platform::CurlHttpClient>();
  BootTitle();
  // Not installed as the app's push client, so the title never touches it and the test alone
  // drives its clock.
  StartClient("http://127.0.0.1:1", false);
  auto& client = *client_;
  client.CheckAndFixDependencies([](engine::PushDependencyStatus) {});
  ASSERT_TRUE(client.StartDefaultApp());
  client.Subscribe([](const std::string&) {}, [](const engine::PushMessage&) {});
  std::vector<double> pauses;
  double now = 0;
  for (int attempt = 0; attempt < 4; ++attempt) {
    // Frames and real time pass here until the refused connection is reported, while the client's
    // own clock stands at `now`. A pause is therefore measured exactly, without waiting it out.
    ASSERT_TRUE(PumpUntil([&] {
      client.Tick(now);
      return !client.polling() && client.nextAttemptAt() >= 0;
    }));
    pauses.push_back(client.nextAttemptAt() - now);
    // Jumps the clock to the retry. With pauses of 1, 2, 4 and 8 the attempts fall at 0, 1, 3 and
    // 7, and the next one is due at 15.
    now = client.nextAttemptAt();
    client.Tick(now);  // sends the retry
    EXPECT_TRUE(client.polling());
  }
  EXPECT_EQ(pauses, (std::vector<double>{1, 2, 4, 8}));
}

TEST_F(PushClientTest, AServerThatHangsHoldsOneRequestAndNothingMore) {
  server_ = std::make_unique<TitleServicesServer>();
  auto seen = std::make_shared<SeenRequests>();
  // The route keeps the responders here and answers none of them, which makes the server hang. The
  // mutex is needed because the handler runs on the server's side while the test thread reads the
  // list.
  auto held = std::make_shared<std::vector<critter_server::RouteTable::Responder>>();
  auto heldMutex = std::make_shared<std::mutex>();
  server_->routes().AddDeferred("POST", "/hang/push/register",
                                [seen, held, heldMutex](const HttpRequest& request, critter_server::RouteTable::Responder r) {
                                  seen->Add(request);
                                  std::lock_guard lock(*heldMutex);
                                  held->push_back(std::move(r));
                                });
  server_->Start();
  http_ = std::make_unique<platform::CurlHttpClient>();
  BootTitle();
  StartClient(server_->Url() + "/hang", false);
  client_->StartDefaultApp();
  client_->Subscribe([](const std::string&) {}, [](const engine::PushMessage&) {});
  ASSERT_TRUE(Pump([&] { return seen->All().size() == 1; }));
  // Goes on ticking with the engine's clock for 200 frames; a client that started another request
  // while one is open would show up as a second entry.
  for (int frame = 0; frame < 200; ++frame) {
    client_->Tick(engine().realTime());
    Step();
  }
  EXPECT_EQ(seen->All().size(), 1u);
  EXPECT_TRUE(client_->polling());
  // Answer and let go of the held requests while the server that owns their connections still runs.
  std::lock_guard lock(*heldMutex);
  for (auto& respond : *held) respond(HttpResponse{503, "{}"});
  // The list is shared with the route, so without this the used responders would live on until the
  // routes are destroyed.
  held->clear();
}

}  // namespace

/*
 * Proves that the global state behind the static façades belongs to the newest living Runtime and
 * that the enclosing one returns untouched when it ends. ChangeEverything moves the settings,
 * device, queue, log and name tables away from their defaults, and Look reads them back as one
 * snapshot. The first test takes a snapshot inside a nested Runtime, changes that one as well, and
 * takes another after it closes. The second test follows the current Engine through the same
 * nesting. Both rely on scope order: the inner Runtime must be destroyed before the outer one is
 * looked at again.
 */
#include <gtest/gtest.h>

#include <string>

#include "engine/core/Application.h"
#include "engine/core/Engine.h"
#include "engine/core/LayerMask.h"
#include "engine/core/Resources.h"
#include "engine/core/Runtime.h"
#include "engine/device/Device.h"
#include "engine/device/DeviceProfile.h"
#include "engine/device/Haptics.h"
#include "engine/device/Input.h"
#include "engine/device/Screen.h"
#include "engine/draw/SortingLayers.h"
#include "engine/services/AudioBackend.h"
#include "engine/services/BuildConfig.h"
#include "engine/services/HttpClient.h"
#include "engine/services/Log.h"
#include "engine/services/Random.h"
#include "engine/services/SettingsStore.h"
#include "engine/time/MainThreadQueue.h"
#include "platform/headless/NullAudio.h"

using namespace engine;

namespace {

// Does nothing when asked to send, so no completion can add to the queue count. The test needs
// just its address, to tell which client is registered.
class NoHttp : public HttpClient {
 public:
  void Send(HttpRequest, Completion) override {}
  void Shutdown(double) override {}
  size_t InFlight() const override { return 0; }
};

// Everything a run can change through the façades, set to values no fresh runtime has.
void ChangeEverything(HttpClient& http, AudioBackend& audio) {
  SettingsStore::Instance().SetInt("playCount", 9);
  BuildConfig config;
  // An ASSERT in a helper returns from the helper alone; the test body would carry on with the
  // later settings unchanged.
  ASSERT_TRUE(config.MergeText(R"({"caFile": "/x"})", "test"));
  BuildConfig::SetInstance(std::move(config));
  Device::Use(*DeviceProfile::ByName("iphone-x"));
  Device::SetSystemLanguage("ja");
  Screen::Set(200, 300, 100, {0, 10, 200, 280});
  Random::Instance().Seed(5);
  // No engine steps in this test, so the empty task stays pending and is counted as one queued
  // entry.
  MainThreadQueue::Instance().Post([] {});
  HttpClient::SetDefault(&http);
  AudioBackend::SetCurrent(&audio);
  Input::KeyDown(Key::Space);
  Application::OpenURL("https://example.test");
  Application::Quit();
  Application::targetFrameRate = 30;
  Haptics::Play(HapticFeedback::Success);
  Log::SetEnabled(false);
  Resources::Register("thing", [](Scene&) { return nullptr; });
  LayerMask::SetLayerName(8, "AnimalLayer");
  SortingLayers::Register("Front");
}

// Look fills these by position, so a field added or moved here must be added or moved there too.
struct Seen {
  int playCount;
  std::string caFile;
  std::string profile;
  std::string language;
  int screenWidth;
  uint32_t draw;
  size_t queued;
  HttpClient* http;
  AudioBackend* audio;
  bool inputQueued;
  size_t urls;
  bool quit;
  int frameRate;
  int haptics;
  bool logOn;
  bool hasTemplate;
  int animalLayer;
  bool hasFrontLayer;
};

// Taking a snapshot is not free of effects: the draw advances the current generator, so a second
// call would see a different number.
Seen Look() {
  return {SettingsStore::Instance().GetInt("playCount", -1),
          BuildConfig::Instance().GetString("caFile", ""),
          Device::Current().profileName(),
          Device::Current().systemLanguage(),
          Screen::width(),
          Random::Instance().NextUInt32(),
          MainThreadQueue::Instance().PendingCount(),
          HttpClient::Default(),
          AudioBackend::Current(),
          Input::HasQueuedEvents(),
          Application::OpenedUrls().size(),
          Application::QuitRequested(),
          Application::targetFrameRate,
          Haptics::TotalPlayed(),
          Log::Enabled(),
          Resources::Has("thing"),
          LayerMask::NameToLayer("AnimalLayer"),
          SortingLayers::Has("Front")};
}

TEST(RuntimeTest, ANewRuntimeStartsFreshAndTheOuterOneComesBackWhole) {
  Runtime outer;
  NoHttp http;
  platform::NullAudio audio{"."};
  ChangeEverything(http, audio);
  // A separate generator with the same seed of 5 foretells the first number the outer generator
  // must give, without drawing from it.
  const uint32_t outerDraw = Random(5).NextUInt32();
  {
    Runtime inner;
    const Seen fresh = Look();
    EXPECT_EQ(fresh.playCount, -1);
    EXPECT_EQ(fresh.caFile, "");
    EXPECT_EQ(fresh.profile, DeviceProfile::Default().name);
    EXPECT_NE(fresh.language, "ja");
    EXPECT_EQ(fresh.screenWidth, 1080);
    EXPECT_EQ(fresh.queued, 0u);
    EXPECT_EQ(fresh.http, nullptr);
    EXPECT_EQ(fresh.audio, nullptr);
    EXPECT_FALSE(fresh.inputQueued);
    EXPECT_EQ(fresh.urls, 0u);
    EXPECT_FALSE(fresh.quit);
    EXPECT_EQ(fresh.frameRate, 60);
    EXPECT_EQ(fresh.haptics, 0);
    EXPECT_TRUE(fresh.logOn);
    EXPECT_FALSE(fresh.hasTemplate);
    EXPECT_EQ(fresh.animalLayer, -1);
    EXPECT_FALSE(fresh.hasFrontLayer);
    // What the inner run changes stays with it.
    ChangeEverything(http, audio);
  }
  // The inner run wrote the same values again, so a plain 9 or "ja" fits either way. The counts
  // are more telling: had both runs shared their state, the queue, the opened URLs and the haptics
  // would each stand at 2 rather than 1.
  const Seen back = Look();
  EXPECT_EQ(back.playCount, 9);
  EXPECT_EQ(back.caFile, "/x");
  EXPECT_EQ(back.profile, "iphone-x");
  EXPECT_EQ(back.language, "ja");
  EXPECT_EQ(back.screenWidth, 200);
  EXPECT_EQ(back.draw, outerDraw) << "the outer generator was not drawn from inside";
  EXPECT_EQ(back.queued, 1u);
  EXPECT_EQ(back.http, &http);
  EXPECT_EQ(back.audio, &audio);
  EXPECT_TRUE(back.inputQueued);
  EXPECT_EQ(back.urls, 1u);
  EXPECT_TRUE(back.quit);
  EXPECT_EQ(back.frameRate, 30);
  EXPECT_EQ(back.haptics, 1);
  EXPECT_FALSE(back.logOn);
  EXPECT_TRUE(back.hasTemplate);
  EXPECT_EQ(back.animalLayer, 8);
  EXPECT_TRUE(back.hasFrontLayer);
}

TEST(RuntimeTest, AnEngineIsCurrentOnlyInTheRuntimeItWasMadeIn) {
  Runtime outer;
  Engine engine;
  EXPECT_EQ(&Engine::Current(), &engine);
  {
    Runtime inner;
    // The outer engine is still alive here, yet the new runtime does not see it.
    EXPECT_FALSE(Engine::HasCurrent());
    {
      Engine second;
      EXPECT_EQ(&Engine::Current(), &second);
    }
    // Destroying the second engine leaves the inner runtime with no current engine; it does not
    // fall back to the outer one.
    EXPECT_FALSE(Engine::HasCurrent());
  }
  EXPECT_EQ(&Engine::Current(), &engine);
}

}  // namespace

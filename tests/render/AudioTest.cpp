/*
 * Checks how audio sources start, hold and end their voices, first on a silent backend that only
 * keeps time and then on the SDL mixer with its dummy driver. On the silent one, running the
 * engine moves the time on, so a clip's end can be checked to fractions of a second without
 * waiting. Sources reach the backend through one global pointer, so a test that swaps it must keep
 * the backend alive while sources still use it.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <utility>
#include <vector>

#include "engine/services/AudioSource.h"
#include "engine/core/Engine.h"
#include "engine/core/Runtime.h"
#include "engine/core/GameObject.h"
#include "platform/headless/NullAudio.h"
#include "platform/sdl/SdlAudio.h"

using namespace engine;
using platform::NullAudio;

namespace {

const std::string kSounds = std::string(CRITTER_SOURCE_DIR) + "/assets/sounds";

TEST(NullAudioTest, ReadsClipLengthsFromTheCommittedSounds) {
  struct Case {
    const char* clip;
    double seconds;
  };
  for (const Case& c : {Case{"bgm.ogg", 8.0}, Case{"button.ogg", 0.07}, Case{"kira.ogg", 1.17}, Case{"fall.ogg", 0.8}}) {
    SCOPED_TRACE(c.clip);
    EXPECT_NEAR(NullAudio::ClipLength(kSounds + "/" + c.clip), c.seconds, 0.01);
  }
  // A file that cannot be found has length 0 rather than causing an error.
  EXPECT_EQ(NullAudio::ClipLength(kSounds + "/missing.ogg"), 0);
}

class AudioSourceTest : public ::testing::Test {
 protected:
  // Sources need an active scene to live in, so an empty one is loaded before each test.
  void SetUp() override {
    engine.scenes().Register("S", [](Scene&) {});
    engine.scenes().LoadNow("S");
    AudioBackend::SetCurrent(&audio);
  }

  AudioSource* Source(const std::string& clip, bool loop = false) {
    auto* s = engine.scenes().active().CreateGameObject(clip)->AddComponent<AudioSource>();
    s->clip = clip;
    s->loop = loop;
    return s;
  }

  // Declared first, so it is built before the engine and destroyed after it.
  Runtime runtime;
  NullAudio audio{kSounds};  // outlives the engine, whose sources stop their voices as they go
  Engine engine;
};

TEST_F(AudioSourceTest, OneShotPlaysOutAndLoopKeepsPlaying) {
  AudioSource* kira = Source("kira.ogg");
  AudioSource* music = Source("bgm.ogg", true);
  kira->Play();
  music->Play();
  EXPECT_TRUE(kira->isPlaying());
  engine.RunFor(1.0);
  EXPECT_TRUE(kira->isPlaying());
  engine.RunFor(0.25);
  EXPECT_FALSE(kira->isPlaying()) << "a 1.17 s chime is over after 1.25 s";
  // By now 21.25 s have passed, more than two rounds of the 8 s tune, so it plays only because it
  // loops.
  engine.RunFor(20);
  EXPECT_TRUE(music->isPlaying());
}

TEST_F(AudioSourceTest, PauseHoldsThePlaceAndUnPauseContinues) {
  AudioSource* fall = Source("fall.ogg");
  fall->Play();
  engine.RunFor(0.5);
  fall->Pause();
  EXPECT_FALSE(fall->isPlaying());
  EXPECT_TRUE(fall->isPaused());
  // Five seconds is far more than the 0.3 s left of the clip; if time ran on during the pause, it
  // would be over.
  engine.RunFor(5);
  fall->UnPause();
  EXPECT_TRUE(fall->isPlaying());
  engine.RunFor(0.2);
  EXPECT_TRUE(fall->isPlaying()) << "0.7 s of 0.8 s played";
  // 0.9 s of play is past the clip's 0.8 s.
  engine.RunFor(0.2);
  EXPECT_FALSE(fall->isPlaying());
  fall->UnPause();
  EXPECT_FALSE(fall->isPlaying()) << "UnPause does not restart a finished clip";
}

TEST_F(AudioSourceTest, PlayRestartsStopEndsAndVolumeFollowsTheField) {
  AudioSource* music = Source("bgm.ogg", true);
  music->volume = 0.5f;
  music->Play();
  EXPECT_EQ(audio.aliveCount(), 1);
  music->Play();
  EXPECT_EQ(audio.aliveCount(), 1) << "playing again replaces the voice";
  music->volume = 2;  // out of range: clamped
  // The changed volume is looked for after a step, in which the source hands its field to the
  // voice.
  engine.Step();
  ASSERT_EQ(audio.aliveCount(), 1);
  // The source does not give out its voice number here, so the low numbers are tried; the count
  // above shows that one voice is alive.
  for (AudioBackend::Voice v = 1; v < 10; ++v) {
    if (const auto* state = audio.Find(v)) {
      EXPECT_FLOAT_EQ(state->volume, 1.0f);
    }
  }
  music->Stop();
  EXPECT_FALSE(music->isPlaying());
  EXPECT_EQ(audio.aliveCount(), 0);
  music->Play();
  GameObject::Destroy(&music->gameObject());
  // The count is read after a step, so the destruction has taken effect.
  engine.Step();
  EXPECT_EQ(audio.aliveCount(), 0) << "a destroyed source takes its tune with it";
}

TEST_F(AudioSourceTest, PlayOnAwakeAndSilentRunsKeepState) {
  auto* o = engine.scenes().active().CreateGameObject("inactive");
  // Switched off before the source is added, so playOnAwake and the clip are set before the object
  // wakes; activation then starts the sound.
  o->SetActive(false);
  auto* s = o->AddComponent<AudioSource>();
  s->clip = "button.ogg";
  s->playOnAwake = true;
  EXPECT_FALSE(s->isPlaying());
  o->SetActive(true);
  EXPECT_TRUE(s->isPlaying());

  // With no backend nothing reports the end of a clip, so even the 0.07 s button sound counts as
  // playing a second later.
  AudioBackend::SetCurrent(nullptr);
  AudioSource* silent = Source("button.ogg");
  silent->Play();
  engine.RunFor(1);
  EXPECT_TRUE(silent->isPlaying()) << "with no backend a source plays until stopped";
  silent->Pause();
  EXPECT_FALSE(silent->isPlaying());
  silent->Stop();
  // Stop also ends the paused state, so a later UnPause has nothing to resume.
  EXPECT_FALSE(silent->isPaused());
}

// Effects are decoded ahead, once their scene is built; the clip is set by then.
TEST_F(AudioSourceTest, SourcesGetTheirClipsReadyWhenTheirSceneIsBuilt) {
  // Notes each request to prepare a clip instead of decoding it.
  struct Preparing : NullAudio {
    using NullAudio::NullAudio;
    void Prepare(const std::string& clip, bool loop) override { asked.emplace_back(clip, loop); }
    std::vector<std::pair<std::string, bool>> asked;
  } preparing{kSounds};
  AudioBackend::SetCurrent(&preparing);
  engine.scenes().Register("Sounds", [](Scene& scene) {
    scene.CreateGameObject("fall")->AddComponent<AudioSource>()->clip = "fall.ogg";
    auto* tune = scene.CreateGameObject("tune")->AddComponent<AudioSource>();
    tune->clip = "bgm.ogg";
    tune->loop = true;
    // Has no clip, so no request may be made for it.
    scene.CreateGameObject("silent")->AddComponent<AudioSource>();
  });
  engine.scenes().LoadNow("Sounds");
  using Asked = std::vector<std::pair<std::string, bool>>;
  // Requests come in the order the sources were created, each with its loop flag, though clip and
  // loop were set only after the source was added.
  EXPECT_EQ(preparing.asked, (Asked{{"fall.ogg", false}, {"bgm.ogg", true}}));
  engine.scenes().LoadNow("S");  // its sources stop their voices before the backend goes
  // preparing ends with this test, before the fixture's engine does, so the pointer must go back
  // to audio.
  AudioBackend::SetCurrent(&audio);
}

// The real mixer on SDL's silent driver: an effect plays whether its decoding ahead is done, still
// running or never asked for, and the mixer closes cleanly with a decode under way.
TEST(SdlAudioTest, EffectsPlayWhetherOrNotTheirDecodingAheadIsDone) {
  // Has to be set before the mixer opens, as SDL picks its driver then.
  setenv("SDL_AUDIODRIVER", "dummy", 1);
  auto mixer = platform::SdlAudio::Open(kSounds);
  ASSERT_NE(mixer, nullptr);
  mixer->Prepare("kira.ogg", false);
  mixer->Prepare("fall.ogg", false);
  EXPECT_NE(mixer->Play("kira.ogg", 1, false), AudioBackend::kNoVoice) << "may race with its decoding";
  EXPECT_NE(mixer->Play("button.ogg", 1, false), AudioBackend::kNoVoice) << "never prepared";
  const auto fall = mixer->Play("fall.ogg", 1, false);
  EXPECT_NE(fall, AudioBackend::kNoVoice);
  EXPECT_TRUE(mixer->IsAlive(fall));
  mixer->Prepare("cloud.ogg", false);
  // Closes the mixer straight after a request, while that decoding may still be running; a hang or
  // crash here fails the test.
  mixer.reset();
}

}  // namespace

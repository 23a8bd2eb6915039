#pragma once

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "engine/services/AudioBackend.h"
#include "engine/services/InstallPaths.h"

typedef struct _Mix_Music Mix_Music;
struct Mix_Chunk;

namespace platform {

// Sound through SDL_mixer. A looping clip is the background tune and plays on the music stream
// (one at a time: a new one replaces it); one-shot clips are effects on mixer channels.
class SdlAudio : public engine::AudioBackend {
 public:
  static constexpr int kChannels = 16;

  // Opens the audio device; nullptr (and a logged warning) when there is none, in which case the
  // app falls back to NullAudio.
  static std::unique_ptr<SdlAudio> Open(std::string soundDir = engine::InstallPaths::AssetDir() + "/sounds");
  ~SdlAudio() override;

  Voice Play(const std::string& clip, float volume, bool loop) override;
  void Pause(Voice voice) override;
  void Resume(Voice voice) override;
  void Stop(Voice voice) override;
  void SetVolume(Voice voice, float volume) override;
  bool IsAlive(Voice voice) const override;

 private:
  explicit SdlAudio(std::string soundDir) : soundDir_(std::move(soundDir)) {}
  Mix_Chunk* Chunk(const std::string& clip);
  Mix_Music* Music(const std::string& clip);
  int ChannelOf(Voice voice) const;

  std::string soundDir_;
  std::map<std::string, Mix_Chunk*> chunks_;
  std::map<std::string, Mix_Music*> music_;
  std::vector<Voice> channelOwner_ = std::vector<Voice>(kChannels, kNoVoice);
  Voice musicVoice_ = kNoVoice;
  Voice next_ = 1;
};

}  // namespace platform

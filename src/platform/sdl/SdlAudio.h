#pragma once

#include <map>
#include <memory>
#include <mutex>
#include <set>
#include <string>
#include <vector>

#include "engine/services/AudioBackend.h"
#include "engine/services/InstallPaths.h"
#include "platform/services/WorkerThread.h"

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
  // Decodes an effect on a thread of its own (a few milliseconds each, which a first play would
  // otherwise cost the frame). The tune streams and needs nothing ahead.
  void Prepare(const std::string& clip, bool loop) override;
  void Pause(Voice voice) override;
  void Resume(Voice voice) override;
  void Stop(Voice voice) override;
  void SetVolume(Voice voice, float volume) override;
  bool IsAlive(Voice voice) const override;

 private:
  explicit SdlAudio(std::string soundDir);
  Mix_Chunk* Chunk(const std::string& clip);
  // The clip's chunk, decoded now unless it was while this waited for the decoder's turn; a clip
  // that cannot be decoded is kept as nullptr and not tried again.
  Mix_Chunk* Load(const std::string& clip);
  // The clip's entry in chunks_, or false when it has none yet.
  bool Kept(const std::string& clip, Mix_Chunk*& chunk) const;
  Mix_Music* Music(const std::string& clip);
  int ChannelOf(Voice voice) const;

  std::string soundDir_;
  // SDL_mixer's loaders share state: two decodes at once can fail ("Unrecognized audio format"),
  // so every load, on either thread, holds this. Taken before chunksMutex_, never inside it.
  std::mutex loadMutex_;
  // Decoded effects; the decoder thread adds to them, the game thread plays them.
  mutable std::mutex chunksMutex_;
  std::map<std::string, Mix_Chunk*> chunks_;
  std::set<std::string> preparing_;  // game thread only
  std::unique_ptr<WorkerThread> decoder_;
  std::map<std::string, Mix_Music*> music_;
  std::vector<Voice> channelOwner_ = std::vector<Voice>(kChannels, kNoVoice);
  Voice musicVoice_ = kNoVoice;
  Voice next_ = 1;
};

}  // namespace platform

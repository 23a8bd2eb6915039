/*
 * Plays clips by name through SDL_mixer and hands out a number for each sound it starts. A looping
 * clip goes to the single music stream, a one-shot clip to a free mixer channel, and musicVoice_
 * and channelOwner_ tie the number back to the place where it sounds. Later calls look the number
 * up there, so one whose channel has since gone to another effect finds nothing. Decoded effects
 * sit in chunks_, filled ahead of time by the decoder thread or on demand by Play; loadMutex_
 * keeps two loads from running at once.
 */
#include "platform/sdl/SdlAudio.h"

#include <SDL.h>
#include <SDL_mixer.h>

#include <algorithm>
#include <cmath>

#include "engine/services/Log.h"

namespace platform {
namespace {
int MixVolume(float v) { return static_cast<int>(std::lround(std::clamp(v, 0.0f, 1.0f) * MIX_MAX_VOLUME)); }
}  // namespace

std::unique_ptr<SdlAudio> SdlAudio::Open(std::string soundDir) {
  if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
    engine::Log::Warning(std::string("no audio: ") + SDL_GetError());
    return nullptr;
  }
  Mix_Init(MIX_INIT_OGG);
  // A failure here undoes the steps before it in reverse, so the audio subsystem started above is
  // not left running.
  if (Mix_OpenAudio(44100, MIX_DEFAULT_FORMAT, 2, 1024) != 0) {
    engine::Log::Warning(std::string("no audio device: ") + Mix_GetError());
    Mix_Quit();
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
    return nullptr;
  }
  Mix_AllocateChannels(kChannels);
  return std::unique_ptr<SdlAudio>(new SdlAudio(std::move(soundDir)));
}

SdlAudio::SdlAudio(std::string soundDir)
    : soundDir_(std::move(soundDir)), decoder_(std::make_unique<WorkerThread>(WorkerThread::Priority::Background)) {}

SdlAudio::~SdlAudio() {
  decoder_.reset();  // a decode still running finishes before the device closes
  Mix_HaltChannel(-1);
  Mix_HaltMusic();
  for (auto& [name, chunk] : chunks_) {
    if (chunk) Mix_FreeChunk(chunk);
  }
  for (auto& [name, music] : music_) {
    if (music) Mix_FreeMusic(music);
  }
  Mix_CloseAudio();
  Mix_Quit();
  SDL_QuitSubSystem(SDL_INIT_AUDIO);
}

void SdlAudio::Prepare(const std::string& clip, bool loop) {
  // The insert fails for a clip asked for before, so a clip is queued at most once.
  if (loop || !preparing_.insert(clip).second) return;
  decoder_->Post([this, clip] { Load(clip); });
}

// True with a null chunk means an earlier decode failed; false means the clip has not been tried
// yet.
bool SdlAudio::Kept(const std::string& clip, Mix_Chunk*& chunk) const {
  std::lock_guard lock(chunksMutex_);
  const auto it = chunks_.find(clip);
  if (it == chunks_.end()) return false;
  chunk = it->second;
  return true;
}

Mix_Chunk* SdlAudio::Load(const std::string& clip) {
  std::lock_guard load(loadMutex_);
  Mix_Chunk* chunk = nullptr;
  // Looked up again under loadMutex_: the other thread may have decoded the clip while this one
  // waited, and a second chunk would be left outside the map, since emplace keeps the first.
  if (Kept(clip, chunk)) return chunk;
  chunk = Mix_LoadWAV((soundDir_ + "/" + clip).c_str());
  if (!chunk) engine::Log::Error("cannot load sound " + clip + ": " + Mix_GetError());
  std::lock_guard lock(chunksMutex_);
  chunks_.emplace(clip, chunk);
  return chunk;
}

Mix_Chunk* SdlAudio::Chunk(const std::string& clip) {
  Mix_Chunk* chunk = nullptr;
  if (Kept(clip, chunk)) return chunk;
  // Not prepared, or still being decoded: decoding it here (or taking the decoder's result once
  // it lands) beats waiting behind the rest of the decoder's queue.
  return Load(clip);
}

Mix_Music* SdlAudio::Music(const std::string& clip) {
  auto it = music_.find(clip);
  if (it != music_.end()) return it->second;
  std::lock_guard load(loadMutex_);
  Mix_Music* music = Mix_LoadMUS((soundDir_ + "/" + clip).c_str());
  if (!music) engine::Log::Error("cannot load music " + clip + ": " + Mix_GetError());
  music_.emplace(clip, music);
  return music;
}

int SdlAudio::ChannelOf(Voice voice) const {
  auto it = std::find(channelOwner_.begin(), channelOwner_.end(), voice);
  return it == channelOwner_.end() ? -1 : static_cast<int>(it - channelOwner_.begin());
}

engine::AudioBackend::Voice SdlAudio::Play(const std::string& clip, float volume, bool loop) {
  if (loop) {
    Mix_Music* music = Music(clip);
    if (!music) return kNoVoice;
    Mix_VolumeMusic(MixVolume(volume));
    if (Mix_PlayMusic(music, -1) != 0) return kNoVoice;
    musicVoice_ = next_++;
    return musicVoice_;
  }
  Mix_Chunk* chunk = Chunk(clip);
  if (!chunk) return kNoVoice;
  const int channel = Mix_PlayChannel(-1, chunk, 0);
  if (channel < 0 || channel >= kChannels) return kNoVoice;  // every channel busy: the effect is dropped
  Mix_Volume(channel, MixVolume(volume));
  const Voice voice = next_++;
  channelOwner_[channel] = voice;
  return voice;
}

void SdlAudio::Pause(Voice voice) {
  if (voice == musicVoice_) {
    Mix_PauseMusic();
  } else if (const int ch = ChannelOf(voice); ch >= 0) {
    Mix_Pause(ch);
  }
}

void SdlAudio::Resume(Voice voice) {
  if (voice == musicVoice_) {
    Mix_ResumeMusic();
  } else if (const int ch = ChannelOf(voice); ch >= 0) {
    Mix_Resume(ch);
  }
}

void SdlAudio::Stop(Voice voice) {
  // Free slots hold kNoVoice too, so without this check ChannelOf would take it for a channel.
  if (voice == kNoVoice) return;
  if (voice == musicVoice_) {
    Mix_HaltMusic();
    musicVoice_ = kNoVoice;
  } else if (const int ch = ChannelOf(voice); ch >= 0) {
    Mix_HaltChannel(ch);
    channelOwner_[ch] = kNoVoice;
  }
}

void SdlAudio::SetVolume(Voice voice, float volume) {
  if (voice == kNoVoice) return;
  if (voice == musicVoice_) {
    Mix_VolumeMusic(MixVolume(volume));
  } else if (const int ch = ChannelOf(voice); ch >= 0) {
    Mix_Volume(ch, MixVolume(volume));
  }
}

bool SdlAudio::IsAlive(Voice voice) const {
  if (voice == kNoVoice) return false;
  if (voice == musicVoice_) return Mix_PlayingMusic() != 0 || Mix_PausedMusic() != 0;
  const int ch = ChannelOf(voice);
  // channelOwner_ is not cleared when an effect runs out, so the mixer is asked as well.
  return ch >= 0 && Mix_Playing(ch) != 0;
}

}  // namespace platform

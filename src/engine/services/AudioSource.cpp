#include "engine/services/AudioSource.h"

#include <algorithm>

namespace engine {

float AudioSource::ClampedVolume() const { return std::clamp(volume, 0.0f, 1.0f); }

void AudioSource::Awake() {
  // Sources wake when their scene is built: the sound is ready by the moment it first plays.
  if (AudioBackend* backend = AudioBackend::Current(); backend && !clip.empty()) backend->Prepare(clip, loop);
  if (playOnAwake) Play();
}

void AudioSource::Play() {
  Stop();
  started_ = true;
  paused_ = false;
  backend_ = AudioBackend::Current();
  sentVolume_ = ClampedVolume();
  if (backend_ && !clip.empty()) voice_ = backend_->Play(clip, sentVolume_, loop);
}

void AudioSource::Pause() {
  if (!isPlaying()) return;
  paused_ = true;
  if (backend_ && voice_) backend_->Pause(voice_);
}

void AudioSource::UnPause() {
  if (!paused_) return;
  paused_ = false;
  if (backend_ && voice_) backend_->Resume(voice_);
}

void AudioSource::Stop() {
  // The backend may have been swapped (or removed) since Play; only the one that made the voice
  // may be asked about it.
  if (backend_ && voice_ && backend_ == AudioBackend::Current()) backend_->Stop(voice_);
  voice_ = AudioBackend::kNoVoice;
  backend_ = nullptr;
  started_ = false;
  paused_ = false;
}

bool AudioSource::isPlaying() const {
  if (!started_ || paused_) return false;
  if (!backend_) return true;  // silent run: playing until stopped
  if (backend_ != AudioBackend::Current()) return false;
  return voice_ != AudioBackend::kNoVoice && backend_->IsAlive(voice_);
}

void AudioSource::Update() {
  if (!backend_ || !voice_ || backend_ != AudioBackend::Current()) return;
  const float v = ClampedVolume();
  if (v != sentVolume_) {
    backend_->SetVolume(voice_, v);
    sentVolume_ = v;
  }
}

void AudioSource::OnDestroy() {
  // A looping tune must not outlive its source.
  Stop();
}

}  // namespace engine

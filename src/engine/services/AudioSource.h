#pragma once

#include <string>

#include "engine/services/AudioBackend.h"
#include "engine/core/Component.h"

namespace engine {

// Plays one clip from assets/sounds/ through the current AudioBackend. Volume changes take effect
// on the next frame, also while the clip plays.
class AudioSource : public Component {
 public:
  std::string clip;       // path relative to assets/sounds/, e.g. "button.ogg"
  float volume = 1;       // 0 to 1
  bool loop = false;
  bool playOnAwake = false;

  // Starts the clip from the beginning (restarting it if it was playing or paused).
  void Play();
  // Holds the clip where it is; UnPause continues from there.
  void Pause();
  void UnPause();
  void Stop();
  // Playing and not paused. A one-shot clip stops playing when it has played out.
  bool isPlaying() const;
  bool isPaused() const { return paused_; }

  void Awake() override;
  void Update() override;
  void OnDestroy() override;

 private:
  float ClampedVolume() const;

  AudioBackend::Voice voice_ = AudioBackend::kNoVoice;
  AudioBackend* backend_ = nullptr;  // the backend that owns voice_
  bool started_ = false;             // Play was called and Stop was not (for silent runs)
  bool paused_ = false;
  float sentVolume_ = -1;
};

}  // namespace engine

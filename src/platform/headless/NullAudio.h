#pragma once

#include <functional>
#include <map>
#include <string>

#include "engine/services/AudioBackend.h"
#include "engine/services/InstallPaths.h"

namespace platform {

// Silent audio that keeps the same state a real device would: a voice is alive until it is
// stopped or, for a one-shot clip, until the clip's length has played (read from the file's
// header; Ogg Vorbis and WAV are understood). Time is the engine's real-time clock, which is
// virtual in headless runs, so tests can wait for a sound to end.
class NullAudio : public engine::AudioBackend {
 public:
  using Clock = std::function<double()>;

  explicit NullAudio(std::string soundDir = engine::InstallPaths::AssetDir() + "/sounds", Clock clock = {});

  Voice Play(const std::string& clip, float volume, bool loop) override;
  void Pause(Voice voice) override;
  void Resume(Voice voice) override;
  void Stop(Voice voice) override;
  void SetVolume(Voice voice, float volume) override;
  bool IsAlive(Voice voice) const override;

  struct VoiceState {
    std::string clip;
    float volume = 1;
    bool loop = false;
    bool paused = false;
    double length = 0;      // seconds; 0 = unknown (a one-shot of unknown length plays until stopped)
    double played = 0;      // seconds played before the current stretch
    double resumedAt = 0;   // clock reading when the current stretch began
  };
  // The voice's state, or nullptr once it has ended.
  const VoiceState* Find(Voice voice) const;
  int aliveCount() const;

  // Length in seconds of an Ogg Vorbis or WAV file; 0 when it cannot be told.
  static double ClipLength(const std::string& path);

 private:
  double Now() const;

  std::string soundDir_;
  Clock clock_;
  std::map<Voice, VoiceState> voices_;
  std::map<std::string, double> lengths_;
  Voice next_ = 1;
};

}  // namespace platform

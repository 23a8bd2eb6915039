#pragma once

#include <cstdint>
#include <string>

namespace engine {

// Where AudioSources send their sound. A platform installs one backend for the app; without one,
// sources stay silent but still keep their playing/paused state.
//
// A voice is one playing instance of a clip. Looping clips are the background music; the rest are
// short effects that end by themselves.
class AudioBackend {
 public:
  using Voice = uint64_t;  // 0 = no voice
  static constexpr Voice kNoVoice = 0;

  virtual ~AudioBackend() = default;

  // `clip` is a path relative to assets/sounds/. Returns kNoVoice when the clip cannot be played.
  virtual Voice Play(const std::string& clip, float volume, bool loop) = 0;
  // Gets a clip ready ahead of its first play where that takes time (decoding an effect), away
  // from the game thread; a clip played unprepared still plays.
  virtual void Prepare(const std::string& /*clip*/, bool /*loop*/) {}
  virtual void Pause(Voice voice) = 0;
  virtual void Resume(Voice voice) = 0;
  virtual void Stop(Voice voice) = 0;
  virtual void SetVolume(Voice voice, float volume) = 0;
  // False once the voice has ended (an effect that played out, or a stopped voice). A paused
  // voice still counts as alive.
  virtual bool IsAlive(Voice voice) const = 0;

  static AudioBackend* Current();
  // The backend is not owned; pass nullptr before destroying it.
  static void SetCurrent(AudioBackend* backend);
};

}  // namespace engine

/*
 * Tracks which sounds would be playing by comparing clock readings with clip lengths, without any
 * output or timer. Play stores a voice with its start time, and Pause and Resume move elapsed time
 * in and out of its played total. Find is the one place that decides whether a voice has ended, so
 * the other methods ask it rather than trusting the map, which can still hold finished voices
 * until the next Play.
 */
#include "platform/headless/NullAudio.h"

#include <cstdint>
#include <cstring>
#include <fstream>
#include <iterator>
#include <vector>

#include "engine/core/Engine.h"
#include "engine/time/Time.h"

namespace platform {
namespace {

// Builds the value byte by byte, so host byte order and alignment do not matter: 44 AC 00 00 gives
// 44100. The top byte is widened to unsigned first so its shift cannot overflow a signed int.
uint32_t Le32(const uint8_t* p) { return p[0] | (p[1] << 8) | (p[2] << 16) | (static_cast<uint32_t>(p[3]) << 24); }
uint64_t Le64(const uint8_t* p) { return Le32(p) | (static_cast<uint64_t>(Le32(p + 4)) << 32); }

double OggLength(const std::vector<uint8_t>& d) {
  // Sample rate from the identification header ("\x01vorbis", version, channels, rate), and the
  // sample count from the granule position of the last page.
  static const uint8_t kId[] = {0x01, 'v', 'o', 'r', 'b', 'i', 's'};
  uint32_t rate = 0;
  for (size_t i = 0; i + 16 < d.size() && i < 4096; ++i) {
    if (std::memcmp(&d[i], kId, sizeof kId) == 0) {
      rate = Le32(&d[i + 12]);
      break;
    }
  }
  if (rate == 0) return 0;
  // Searches backwards so the first match is the last page. The starting point keeps the eight
  // granule bytes at i + 6 inside the buffer. A granule position of 441000 at 44100 Hz gives 10
  // seconds.
  for (size_t i = d.size() >= 14 ? d.size() - 14 : 0; i-- > 0;) {
    if (d[i] == 'O' && d[i + 1] == 'g' && d[i + 2] == 'g' && d[i + 3] == 'S') {
      return static_cast<double>(Le64(&d[i + 6])) / rate;
    }
  }
  return 0;
}

double WavLength(const std::vector<uint8_t>& d) {
  uint32_t byteRate = 0;
  for (size_t i = 12; i + 8 <= d.size();) {
    const uint32_t size = Le32(&d[i + 4]);
    if (std::memcmp(&d[i], "fmt ", 4) == 0 && i + 16 <= d.size()) byteRate = Le32(&d[i + 16]);
    if (std::memcmp(&d[i], "data", 4) == 0) return byteRate ? static_cast<double>(size) / byteRate : 0;
    // Chunks are padded to an even length, so one of size 5 advances by 8 + 5 + 1 = 14 bytes.
    i += 8 + size + (size & 1);
  }
  return 0;
}

}  // namespace

NullAudio::NullAudio(std::string soundDir, Clock clock) : soundDir_(std::move(soundDir)), clock_(std::move(clock)) {}

// A supplied clock wins over the engine's. With neither, time stands at 0 and clips do not run
// out.
double NullAudio::Now() const {
  if (clock_) return clock_();
  return engine::Engine::HasCurrent() ? engine::Time::realtimeSinceStartup() : 0.0;
}

// The format is chosen by the file's leading bytes, not its extension. Unreadable or unrecognised
// files give 0, which Find treats as having no known end.
double NullAudio::ClipLength(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return 0;
  const std::vector<uint8_t> d((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  if (d.size() >= 4 && std::memcmp(d.data(), "OggS", 4) == 0) return OggLength(d);
  if (d.size() >= 12 && std::memcmp(d.data(), "RIFF", 4) == 0 && std::memcmp(&d[8], "WAVE", 4) == 0) return WavLength(d);
  return 0;
}

engine::AudioBackend::Voice NullAudio::Play(const std::string& clip, float volume, bool loop) {
  // Drops finished voices here so that repeated one-shots do not pile up in the map.
  std::erase_if(voices_, [this](const auto& item) { return !Find(item.first); });
  auto it = lengths_.find(clip);
  // Each clip's file is read once and its length remembered, including a 0 from a failed read.
  if (it == lengths_.end()) it = lengths_.emplace(clip, ClipLength(soundDir_ + "/" + clip)).first;
  VoiceState state;
  state.clip = clip;
  state.volume = volume;
  state.loop = loop;
  state.length = it->second;
  state.resumedAt = Now();
  const Voice voice = next_++;
  voices_.emplace(voice, state);
  return voice;
}

const NullAudio::VoiceState* NullAudio::Find(Voice voice) const {
  auto it = voices_.find(voice);
  if (it == voices_.end()) return nullptr;
  const VoiceState& s = it->second;
  // A clip of 3 seconds with 1 already played and resumed at clock 10 ends at clock 12. Looping
  // voices and unknown lengths skip this test.
  if (!s.loop && s.length > 0 && !s.paused && s.played + (Now() - s.resumedAt) >= s.length) return nullptr;
  // Pause reads the clock again after its own Find, so the banked time can reach the full length;
  // such a voice counts as ended.
  if (!s.loop && s.length > 0 && s.paused && s.played >= s.length) return nullptr;
  return &s;
}

void NullAudio::Pause(Voice voice) {
  // Checking first matters because indexing the map with an unknown voice would insert a default
  // entry that never ends.
  if (!Find(voice)) return;
  VoiceState& s = voices_[voice];
  // A second Pause would otherwise add the same stretch of time again, since resumedAt is
  // unchanged.
  if (s.paused) return;
  s.played += Now() - s.resumedAt;
  s.paused = true;
}

void NullAudio::Resume(Voice voice) {
  if (!Find(voice)) return;
  VoiceState& s = voices_[voice];
  // Restarting the stretch of a voice that is still playing would lose the time since resumedAt.
  if (!s.paused) return;
  s.paused = false;
  s.resumedAt = Now();
}

void NullAudio::Stop(Voice voice) { voices_.erase(voice); }

void NullAudio::SetVolume(Voice voice, float volume) {
  if (Find(voice)) voices_[voice].volume = volume;
}

bool NullAudio::IsAlive(Voice voice) const { return Find(voice) != nullptr; }

int NullAudio::aliveCount() const {
  int n = 0;
  for (const auto& [voice, state] : voices_) n += Find(voice) ? 1 : 0;
  return n;
}

}  // namespace platform

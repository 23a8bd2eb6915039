#pragma once

#include <array>
#include <cstdint>
#include <fstream>
#include <optional>
#include <string>
#include <vector>

#include "engine/device/Input.h"
#include "engine/core/Math.h"

namespace engine {
class Engine;
}

// Writes a session to a file, one JSON object per line: first the seed, the device profile, the
// ground mode and the stored settings the game scene reads, then every input event with the frame
// it took effect in. The events are read back from what the engine saw each frame, so whichever
// platform produced them (window, bot), a replay reproduces the same frames.
//
// Only game settings are copied into the file, never account data.
class InputRecorder {
 public:
  static constexpr int kFormatVersion = 1;
  // The stored settings that change how a game plays or what it shows.
  static const std::vector<std::string>& RecordedSettingKeys();

  // Opens the file and writes the header. The seed must be the one the random generator got.
  InputRecorder(const std::string& path, uint64_t seed, const std::string& device);
  bool ok() const { return out_.good(); }

  // After every engine step.
  void AfterStep(const engine::Engine& engine);
  // Writes the closing line; also done on destruction.
  void Close(const engine::Engine& engine);
  ~InputRecorder();

  // The seed to record: the one given, or a fresh one from the system when none was.
  static uint64_t ChooseSeed(std::optional<uint64_t> given);

 private:
  std::ofstream out_;
  bool closed_ = false;
  uint64_t lastFrame_ = 0;
};

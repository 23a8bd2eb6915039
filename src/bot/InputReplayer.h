#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <variant>
#include <vector>

#include <nlohmann/json.hpp>

#include "engine/device/Input.h"
#include "engine/core/Math.h"

namespace engine {
class Engine;
}

// Plays back a file written by InputRecorder: it reseeds the generator, installs a memory-only
// settings store holding the recorded game settings (the player's own file is left alone), and
// before every frame queues the input events recorded for it.
class InputReplayer {
 public:
  struct Event {
    enum class Kind { Down, Move, Up, Cancel, KeyDown, KeyUp };
    Kind kind = Kind::Down;
    engine::Vec2 position{};
    engine::Key key = engine::Key::Count;
  };

  using SettingValue = std::variant<int32_t, float, bool, std::string>;
  // The last frame a recording may name: a day of play at 60 frames a second.
  static constexpr uint64_t kMaxFrame = 60ull * 60 * 60 * 24;

  // Reads and checks the whole file (header types, known device, ground mode 0 or 1, every event
  // and frame); on failure `error` says why and nothing is changed.
  bool Load(const std::string& path, std::string* error);

  uint64_t seed() const { return seed_; }
  const std::string& device() const { return device_; }
  int groundMode() const { return groundMode_; }
  uint64_t lastFrame() const { return lastFrame_; }

  // Seeds the generator and installs the recorded settings; call before the scene loads.
  void Apply() const;
  // Before every engine step: queues the events of the frame about to run.
  void BeforeStep(const engine::Engine& engine);
  // True once every recorded frame has run.
  bool Finished(const engine::Engine& engine) const;

  static const char* KeyName(engine::Key key);
  static bool KeyFromName(const std::string& name, engine::Key* key);

 private:
  // Both throw std::runtime_error naming what is wrong.
  void ReadHeader(const nlohmann::json& header);
  void ReadEvent(const nlohmann::json& line);

  uint64_t seed_ = 0;
  std::string device_;
  int groundMode_ = 0;
  std::map<std::string, SettingValue> settings_;
  std::map<uint64_t, std::vector<Event>> events_;
  uint64_t lastFrame_ = 0;
};

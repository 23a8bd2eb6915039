/*
 * Turns a running session into lines of JSON text. Construction writes a header from the stored
 * settings and the ground mode as they stand at that moment; AfterStep then polls the input state
 * and appends lines for touch 0 and the keys. An end line marks how far the session ran, and
 * closed_ keeps it single whether Close or the destructor writes it.
 */
#include "bot/InputRecorder.h"

#include <random>

#include <nlohmann/json.hpp>

#include "bot/InputReplayer.h"
#include "core/KbCommonAction.h"
#include "core/SettingsKeys.h"
#include "engine/core/Engine.h"
#include "engine/services/SettingsStore.h"

using nlohmann::json;

namespace {

// The stored value of a key with its type, or null when absent.
json TypedValue(const engine::SettingsStore& store, const std::string& key) {
  if (!store.HasKey(key)) return nullptr;
  // The type is found by reading twice with different defaults: equal answers mean the default was
  // not used. A stored 7 gives 7 and 7 and is written as an int; answers of 0 and 1 pass the key
  // on to the next type.
  if (store.GetInt(key, 0) == store.GetInt(key, 1)) return {{"int", store.GetInt(key)}};
  if (store.GetFloat(key, 0.0f) == store.GetFloat(key, 1.0f)) return {{"float", store.GetFloat(key)}};
  if (store.GetBool(key, false) == store.GetBool(key, true)) return {{"bool", store.GetBool(key)}};
  return {{"string", store.GetString(key)}};
}

}  // namespace

const std::vector<std::string>& InputRecorder::RecordedSettingKeys() {
  using namespace SettingsKeys;
  static const std::vector<std::string> keys = {
      RewardChangeCount.name,        RotateModeSelect.name,   OrthographicSize.name, GroundModeSelect.name,
      highscorekey_new.name,         highscorekey_new_small.name, highscorekeyheight.name,
      highscorekeyheight_small.name, playCount.name,          haptic.name};
  return keys;
}

uint64_t InputRecorder::ChooseSeed(std::optional<uint64_t> given) {
  if (given) return *given;
  std::random_device device;
  return (static_cast<uint64_t>(device()) << 32) ^ device();
}

InputRecorder::InputRecorder(const std::string& path, uint64_t seed, const std::string& device)
    : out_(path, std::ios::trunc) {
  json settings = json::object();
  const engine::SettingsStore& store = engine::SettingsStore::Instance();
  for (const std::string& key : RecordedSettingKeys()) {
    json value = TypedValue(store, key);
    // Absent keys stay out of the header, so the replay's store lacks them too.
    if (!value.is_null()) settings[key] = value;
  }
  json header = {{"version", kFormatVersion},
                 {"seed", seed},
                 {"device", device},
                 {"groundMode", static_cast<int>(KbCommonAction::Instance()->groundMode)},
                 {"settings", settings}};
  out_ << header.dump() << '\n';
}

// The count after a step is the number of the frame just run. The replayer looks up its own count
// plus one, so an event written with frame 12 is queued while the count is still 11.
void InputRecorder::AfterStep(const engine::Engine& engine) {
  if (closed_ || !out_) return;
  const uint64_t frame = engine.frameCount();
  lastFrame_ = frame;
  auto write = [&](json line) {
    line["f"] = frame;
    out_ << line.dump() << '\n';
  };
  if (engine::Input::touchCount() > 0) {
    const engine::Touch touch = engine::Input::GetTouch(0);
    const json at = {{"x", touch.position.x}, {"y", touch.position.y}};
    switch (touch.phase) {
      case engine::TouchPhase::Began: write({{"e", "down"}, {"x", at["x"]}, {"y", at["y"]}}); break;
      case engine::TouchPhase::Moved: write({{"e", "move"}, {"x", at["x"]}, {"y", at["y"]}}); break;
      case engine::TouchPhase::Ended: write({{"e", "up"}, {"x", at["x"]}, {"y", at["y"]}}); break;
      case engine::TouchPhase::Canceled: write({{"e", "cancel"}}); break;
      case engine::TouchPhase::Stationary: break;
    }
  }
  for (int i = 0; i < static_cast<int>(engine::Key::Count); ++i) {
    const auto key = static_cast<engine::Key>(i);
    if (engine::Input::GetKeyDown(key)) write({{"e", "keydown"}, {"k", InputReplayer::KeyName(key)}});
    if (engine::Input::GetKeyUp(key)) write({{"e", "keyup"}, {"k", InputReplayer::KeyName(key)}});
  }
}

void InputRecorder::Close(const engine::Engine& engine) {
  if (closed_) return;
  closed_ = true;
  out_ << json{{"e", "end"}, {"f", engine.frameCount()}}.dump() << '\n';
  out_.flush();
}

InputRecorder::~InputRecorder() {
  // There is no engine to ask here, so the end line names the last frame AfterStep saw, or 0 if it
  // never ran.
  if (!closed_ && out_) out_ << json{{"e", "end"}, {"f", lastFrame_}}.dump() << '\n';
}

#include "bot/InputReplayer.h"

#include <fstream>
#include <memory>

#include <nlohmann/json.hpp>

#include "core/KbCommonAction.h"
#include "engine/core/Engine.h"
#include "engine/services/Random.h"
#include "engine/services/SettingsStore.h"

using nlohmann::json;

namespace {

constexpr const char* kKeyNames[] = {"Left",   "Right", "Up",  "Down",   "R",        "C",
                                     "Space",  "Escape", "F11", "Return", "Backspace"};
static_assert(sizeof(kKeyNames) / sizeof(kKeyNames[0]) == static_cast<size_t>(engine::Key::Count));

}  // namespace

const char* InputReplayer::KeyName(engine::Key key) {
  const auto i = static_cast<size_t>(key);
  return i < static_cast<size_t>(engine::Key::Count) ? kKeyNames[i] : "";
}

bool InputReplayer::KeyFromName(const std::string& name, engine::Key* key) {
  for (size_t i = 0; i < static_cast<size_t>(engine::Key::Count); ++i) {
    if (name == kKeyNames[i]) {
      *key = static_cast<engine::Key>(i);
      return true;
    }
  }
  return false;
}

bool InputReplayer::Load(const std::string& path, std::string* error) {
  std::ifstream in(path);
  if (!in) {
    if (error) *error = "cannot open " + path;
    return false;
  }
  std::string line;
  int lineNumber = 0;
  InputReplayer loaded;
  bool sawHeader = false;
  try {
    while (std::getline(in, line)) {
      ++lineNumber;
      if (line.empty()) continue;
      const json j = json::parse(line);
      if (!sawHeader) {
        if (j.value("version", 0) != 1) throw std::runtime_error("unknown format version");
        loaded.seed_ = j.at("seed").get<uint64_t>();
        loaded.device_ = j.value("device", std::string());
        loaded.groundMode_ = j.value("groundMode", 0);
        const json settings = j.value("settings", json::object());
        for (const auto& [key, value] : settings.items()) {
          loaded.settingsJson_[key] = value.dump();
        }
        sawHeader = true;
        continue;
      }
      const std::string kind = j.at("e").get<std::string>();
      const uint64_t frame = j.at("f").get<uint64_t>();
      loaded.lastFrame_ = std::max(loaded.lastFrame_, frame);
      if (kind == "end") continue;
      Event event;
      if (kind == "down" || kind == "move" || kind == "up") {
        event.kind = kind == "down" ? Event::Kind::Down : kind == "move" ? Event::Kind::Move : Event::Kind::Up;
        event.position = {j.at("x").get<float>(), j.at("y").get<float>()};
      } else if (kind == "cancel") {
        event.kind = Event::Kind::Cancel;
      } else if (kind == "keydown" || kind == "keyup") {
        event.kind = kind == "keydown" ? Event::Kind::KeyDown : Event::Kind::KeyUp;
        if (!KeyFromName(j.at("k").get<std::string>(), &event.key)) throw std::runtime_error("unknown key");
      } else {
        throw std::runtime_error("unknown event '" + kind + "'");
      }
      loaded.events_[frame].push_back(event);
    }
  } catch (const std::exception& e) {
    if (error) *error = path + ":" + std::to_string(lineNumber) + ": " + e.what();
    return false;
  }
  if (!sawHeader) {
    if (error) *error = path + ": empty recording";
    return false;
  }
  *this = std::move(loaded);
  return true;
}

void InputReplayer::Apply() const {
  engine::Random::Instance().Seed(seed_);
  engine::SettingsStore::SetInstance(std::make_unique<engine::SettingsStore>());
  engine::SettingsStore& store = engine::SettingsStore::Instance();
  for (const auto& [key, text] : settingsJson_) {
    const json value = json::parse(text);
    if (value.contains("int")) store.SetInt(key, value["int"].get<int32_t>());
    else if (value.contains("float")) store.SetFloat(key, value["float"].get<float>());
    else if (value.contains("bool")) store.SetBool(key, value["bool"].get<bool>());
    else if (value.contains("string")) store.SetString(key, value["string"].get<std::string>());
  }
  KbCommonAction::Instance()->groundMode = static_cast<GroundMode>(groundMode_);
}

void InputReplayer::BeforeStep(const engine::Engine& engine) {
  auto it = events_.find(engine.frameCount() + 1);
  if (it == events_.end()) return;
  for (const Event& e : it->second) {
    switch (e.kind) {
      case Event::Kind::Down: engine::Input::PointerDown(e.position); break;
      case Event::Kind::Move: engine::Input::PointerMove(e.position); break;
      case Event::Kind::Up: engine::Input::PointerUp(e.position); break;
      case Event::Kind::Cancel: engine::Input::PointerCancel(); break;
      case Event::Kind::KeyDown: engine::Input::KeyDown(e.key); break;
      case Event::Kind::KeyUp: engine::Input::KeyUp(e.key); break;
    }
  }
}

bool InputReplayer::Finished(const engine::Engine& engine) const { return engine.frameCount() >= lastFrame_; }

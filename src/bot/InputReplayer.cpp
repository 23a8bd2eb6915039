/*
 * Loads a recording into memory and feeds it back to the engine frame by frame. Load parses the
 * text line by line: the first non-empty line goes through ReadHeader, the others through
 * ReadEvent, which groups the events by frame. A bad value throws, and Load turns that into an
 * error text with path and line number. After a successful Load, Apply puts the recorded starting
 * state in place, and BeforeStep hands each frame's events to engine::Input until Finished reports
 * that the last named frame has run.
 */
#include "bot/InputReplayer.h"

#include <cfloat>
#include <cmath>
#include <fstream>
#include <memory>
#include <stdexcept>
#include <type_traits>

#include <nlohmann/json.hpp>

#include "core/KbCommonAction.h"
#include "engine/core/Engine.h"
#include "engine/device/DeviceProfile.h"
#include "engine/services/Random.h"
#include "engine/services/SettingsStore.h"

using nlohmann::json;

namespace {

// Indexed by the value of engine::Key, so the order must follow the enum; the assertion below
// checks only the count. Recordings hold these names, so renaming one makes files that use the old
// name fail to load.
constexpr const char* kKeyNames[] = {"Left",   "Right", "Up",  "Down",   "R",        "C",
                                     "Space",  "Escape", "F11", "Return", "Backspace"};
static_assert(sizeof(kKeyNames) / sizeof(kKeyNames[0]) == static_cast<size_t>(engine::Key::Count));

}  // namespace

const char* InputReplayer::KeyName(engine::Key key) {
  const auto i = static_cast<size_t>(key);
  // The cast to an unsigned type turns a negative value into a huge one, so this single comparison
  // guards both ends of the table.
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

namespace {

// Refusals carry the reason to the caller, which names the file and line.
[[noreturn]] void Refuse(const std::string& why) { throw std::runtime_error(why); }

const json& Field(const json& object, const char* name) {
  const auto it = object.find(name);
  if (it == object.end()) Refuse(std::string("\"") + name + "\" is missing");
  return *it;
}

uint64_t FrameOf(const json& event) {
  const json& f = Field(event, "f");
  // The parser marks only whole numbers without a minus sign as unsigned, so -1 and 3.0 are both
  // refused.
  if (!f.is_number_unsigned()) Refuse("\"f\" must be a frame number from 0");
  const uint64_t frame = f.get<uint64_t>();
  if (frame > InputReplayer::kMaxFrame) {
    Refuse("frame " + std::to_string(frame) + " is beyond " + std::to_string(InputReplayer::kMaxFrame) +
           " (a day of play)");
  }
  return frame;
}

float CoordinateOf(const json& event, const char* name) {
  const json& v = Field(event, name);
  if (!v.is_number() || !std::isfinite(v.get<double>()) || std::fabs(v.get<double>()) > 1e6) {
    Refuse(std::string("\"") + name + "\" must be a screen coordinate");
  }
  return v.get<float>();
}

InputReplayer::SettingValue SettingOf(const std::string& key, const json& typed) {
  const std::string where = "setting \"" + key + "\" ";
  if (!typed.is_object() || typed.size() != 1) Refuse(where + "must be one of {\"int\":..}, {\"float\":..}, {\"bool\":..}, {\"string\":..}");
  // Read through an iterator of `typed` itself: a binding to the value behind items().begin()
  // outlives the temporary range it came from.
  const auto only = typed.begin();
  const std::string type = only.key();
  const json& v = only.value();
  if (type == "int") {
    // The unsigned test has to come before the reads as int64_t: 18446744073709551615 would
    // convert to -1 there and pass the range check.
    if (!v.is_number_integer() || (v.is_number_unsigned() && v.get<uint64_t>() > INT32_MAX) ||
        v.get<int64_t>() < INT32_MIN || v.get<int64_t>() > INT32_MAX) {
      Refuse(where + "must hold a 32-bit integer");
    }
    // The exact type picks the variant's alternative, and Apply later picks the store's setter
    // from it.
    return static_cast<int32_t>(v.get<int64_t>());
  }
  if (type == "float") {
    // Whole numbers are accepted as well, so 2 loads as 2.0f. The FLT_MAX bound keeps the
    // narrowing to float in range.
    if (!v.is_number() || !std::isfinite(v.get<double>()) || std::fabs(v.get<double>()) > FLT_MAX) {
      Refuse(where + "must hold a finite number");
    }
    return v.get<float>();
  }
  if (type == "bool") {
    if (!v.is_boolean()) Refuse(where + "must hold true or false");
    return v.get<bool>();
  }
  if (type == "string") {
    if (!v.is_string()) Refuse(where + "must hold a string");
    return v.get<std::string>();
  }
  Refuse(where + "has the unknown type \"" + type + "\"");
}

}  // namespace

// Version and seed are required; a missing device, ground mode or settings object leaves the
// member's default.
void InputReplayer::ReadHeader(const json& header) {
  if (!header.is_object()) Refuse("the first line must be the recording's header object");
  const json& version = Field(header, "version");
  // This number has to move together with InputRecorder::kFormatVersion, or new recordings are
  // refused.
  if (!version.is_number_integer() || version.get<int64_t>() != 1) Refuse("unknown format version");
  const json& seed = Field(header, "seed");
  if (!seed.is_number_unsigned()) Refuse("\"seed\" must be a whole number from 0 to 18446744073709551615");
  seed_ = seed.get<uint64_t>();
  if (const auto device = header.find("device"); device != header.end()) {
    if (!device->is_string()) Refuse("\"device\" must be a device profile name");
    device_ = device->get<std::string>();
    if (!device_.empty() && !engine::DeviceProfile::ByName(device_)) Refuse("unknown device \"" + device_ + "\"");
  }
  if (const auto mode = header.find("groundMode"); mode != header.end()) {
    if (!mode->is_number_integer() || mode->get<int64_t>() < 0 || mode->get<int64_t>() > 1) {
      Refuse("\"groundMode\" must be 0 (normal) or 1 (small)");
    }
    groundMode_ = mode->get<int>();
  }
  if (const auto settings = header.find("settings"); settings != header.end()) {
    if (!settings->is_object()) Refuse("\"settings\" must be an object");
    for (const auto& [key, typed] : settings->items()) settings_[key] = SettingOf(key, typed);
  }
}

void InputReplayer::ReadEvent(const json& line) {
  if (!line.is_object()) Refuse("an event must be an object");
  const json& kindField = Field(line, "e");
  if (!kindField.is_string()) Refuse("\"e\" must name an event");
  const std::string kind = kindField.get<std::string>();
  const uint64_t frame = FrameOf(line);
  // Taking the maximum lets lines come in any frame order. An end line does nothing but raise this
  // value, so the quiet stretch after the last input is replayed too: with a last release at frame
  // 300 and an end at 420, the replay finishes at 420.
  lastFrame_ = std::max(lastFrame_, frame);
  if (kind == "end") return;
  Event event;
  if (kind == "down" || kind == "move" || kind == "up") {
    event.kind = kind == "down" ? Event::Kind::Down : kind == "move" ? Event::Kind::Move : Event::Kind::Up;
    event.position = {CoordinateOf(line, "x"), CoordinateOf(line, "y")};
  } else if (kind == "cancel") {
    event.kind = Event::Kind::Cancel;
  } else if (kind == "keydown" || kind == "keyup") {
    event.kind = kind == "keydown" ? Event::Kind::KeyDown : Event::Kind::KeyUp;
    const json& key = Field(line, "k");
    if (!key.is_string() || !KeyFromName(key.get<std::string>(), &event.key)) Refuse("unknown key");
  } else {
    Refuse("unknown event '" + kind + "'");
  }
  // Events of one frame keep their order in the file, so a press recorded before a release is also
  // queued before it.
  events_[frame].push_back(event);
}

bool InputReplayer::Load(const std::string& path, std::string* error) {
  std::ifstream in(path);
  if (!in) {
    if (error) *error = "cannot open " + path;
    return false;
  }
  // Every line is checked before anything runs: a replay that fails half-way through would
  // leave a game nobody asked for.
  std::string line;
  int lineNumber = 0;
  // Everything is read into a separate object and moved over this one only at the end, so a
  // failure leaves an earlier recording intact and a success keeps nothing of it.
  InputReplayer loaded;
  bool sawHeader = false;
  try {
    while (std::getline(in, line)) {
      ++lineNumber;
      // Blank lines are skipped but still counted, so the number in an error matches the line in
      // the file.
      if (line.empty()) continue;
      const json j = json::parse(line);
      if (!sawHeader) {
        loaded.ReadHeader(j);
        sawHeader = true;
      } else {
        loaded.ReadEvent(j);
      }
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
  // Fetched after SetInstance, so that the writes below go to the new store and not the one it
  // replaced.
  engine::SettingsStore& store = engine::SettingsStore::Instance();
  for (const auto& [key, value] : settings_) {
    std::visit(
        [&](const auto& v) {
          using T = std::decay_t<decltype(v)>;
          // The lambda is compiled once for each type in the variant, and if constexpr keeps only
          // the setter that fits.
          if constexpr (std::is_same_v<T, int32_t>) store.SetInt(key, v);
          else if constexpr (std::is_same_v<T, float>) store.SetFloat(key, v);
          else if constexpr (std::is_same_v<T, bool>) store.SetBool(key, v);
          else store.SetString(key, v);
        },
        value);
  }
  // The cast relies on ReadHeader having let through only 0 and 1.
  KbCommonAction::Instance()->groundMode = static_cast<GroundMode>(groundMode_);
}

void InputReplayer::BeforeStep(const engine::Engine& engine) {
  // The engine has not counted the coming frame yet: at a count of 11, the events of frame 12 are
  // due.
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

// A recording whose last frame is 0 counts as finished before any step.
bool InputReplayer::Finished(const engine::Engine& engine) const { return engine.frameCount() >= lastFrame_; }

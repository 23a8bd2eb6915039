#pragma once

#include <string>

#include <nlohmann/json.hpp>

// The active scene as JSON: its name, every object with name, tag, active flag and world
// position, the text of every label, and each open dialog with its texts and list rows. Tests and
// bug reports read it.
class StateDump {
 public:
  static nlohmann::json Capture();
  static bool WriteFile(const std::string& path, std::string* error);
};

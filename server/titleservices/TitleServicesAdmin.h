#pragma once

#include <ostream>
#include <string>
#include <vector>

namespace critter_server {

class TitleServiceStore;

// The operator's commands for the title services: `feedback list` and `push send TEXT`.
class TitleServicesAdmin {
 public:
  // Whether `args` (after the database option) name one of these commands.
  static bool Handles(const std::vector<std::string>& args);
  // Runs the command; returns the exit status (2 for a malformed command).
  static int Run(TitleServiceStore& store, const std::vector<std::string>& args, std::ostream& out, std::ostream& err);
};

}  // namespace critter_server

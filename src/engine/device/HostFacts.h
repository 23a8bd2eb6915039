#pragma once

#include <filesystem>
#include <string>

namespace engine {

// What the machine the game really runs on says about itself, for reports the player sends:
// the operating system's name and version and the machine's name.
class HostFacts {
 public:
  // "Debian GNU/Linux 12 (bookworm), Linux 6.1.0-18-amd64": the distribution's PRETTY_NAME from
  // os-release and the kernel release; either part may be missing on an odd system.
  static std::string OperatingSystem();
  static std::string HostName();

  // PRETTY_NAME of an os-release file; empty when it cannot be read.
  static std::string PrettyName(const std::filesystem::path& osRelease);
};

}  // namespace engine

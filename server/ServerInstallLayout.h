#pragma once

#include <filesystem>

namespace critter_server {

// The default configuration file, found from the running executable: etc/critter-server/server.json
// in the nearest folder above it (/usr/bin → /etc, an unpacked package's usr/bin → its etc, the
// build tree's server/ → its etc, which the build links to the source's config/server.json).
class ServerInstallLayout {
 public:
  static constexpr const char* kConfigRelative = "etc/critter-server/server.json";

  // `executableDir` empty means the running executable's folder.
  static std::filesystem::path DefaultConfigFile(std::filesystem::path executableDir = {});
};

}  // namespace critter_server

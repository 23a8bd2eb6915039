#include "server/ServerInstallLayout.h"

#include <system_error>

namespace critter_server {

namespace fs = std::filesystem;

fs::path ServerInstallLayout::DefaultConfigFile(fs::path executableDir) {
  std::error_code ec;
  if (executableDir.empty()) executableDir = fs::read_symlink("/proc/self/exe", ec).parent_path();
  for (fs::path dir = executableDir; !dir.empty(); dir = dir.parent_path()) {
    if (fs::exists(dir / kConfigRelative, ec)) return dir / kConfigRelative;
    if (dir == dir.parent_path()) break;
  }
  // Not found: name the system's place, so the error message points where it belongs.
  return fs::path("/") / kConfigRelative;
}

}  // namespace critter_server

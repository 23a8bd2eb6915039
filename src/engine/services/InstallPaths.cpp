/*
 * Finds the data folder by walking up from the running executable, and derives the asset and
 * config folders from it.
 */
#include "engine/services/InstallPaths.h"

#include <system_error>

#include "engine/services/Log.h"

namespace engine {

namespace fs = std::filesystem;

fs::path InstallPaths::FindAbove(const fs::path& start, const fs::path& relative) {
  std::error_code ec;
  for (fs::path dir = start; !dir.empty(); dir = dir.parent_path()) {
    if (fs::exists(dir / relative, ec)) return dir / relative;
    // The parent of the root is the root itself, so without this the loop would never end.
    if (dir == dir.parent_path()) break;  // the root
  }
  return {};
}

fs::path InstallPaths::ExecutableDir() {
  std::error_code ec;
  const fs::path exe = fs::read_symlink("/proc/self/exe", ec);
  return ec ? fs::path() : exe.parent_path();
}

const fs::path& InstallPaths::DataDir() {
  // A static local: the search, and the error line if it fails, happen once per run.
  static const fs::path dir = [] {
    fs::path found = FindAbove(ExecutableDir(), fs::path(kDataSubdir) / "assets");
    if (found.empty()) {
      Log::Error(std::string("no ") + kDataSubdir + " next to or above the executable; using the current folder");
      return fs::path(kDataSubdir);
    }
    // Drops the "assets" part that was only there to recognise the right folder.
    return found.parent_path();
  }();
  return dir;
}

std::string InstallPaths::AssetDir() { return (DataDir() / "assets").string(); }

std::string InstallPaths::ConfigDir() { return (DataDir() / "config").string(); }

}  // namespace engine

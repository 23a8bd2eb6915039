#pragma once

#include <filesystem>
#include <string>

namespace engine {

// Where the game's read-only files are, found from the running executable so that one build runs
// from its build tree, from an unpacked package and from /usr alike: the data folder is
// share/critterstack in the executable's own folder or the nearest folder above it
// (/usr/games/critterstack → /usr/share/critterstack; build/debug/critterstack →
// build/debug/share/critterstack, which the build links to the source tree).
class InstallPaths {
 public:
  static constexpr const char* kDataSubdir = "share/critterstack";

  // The nearest folder at or above `start` that holds `relative`; empty when none does.
  static std::filesystem::path FindAbove(const std::filesystem::path& start, const std::filesystem::path& relative);

  // The folder of the running executable (empty when the system does not say).
  static std::filesystem::path ExecutableDir();

  // share/critterstack as found from the executable; the current folder's when none is found.
  static const std::filesystem::path& DataDir();
  static std::string AssetDir();
  static std::string ConfigDir();
};

}  // namespace engine

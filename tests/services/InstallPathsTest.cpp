/*
 * Builds small directory trees in a temporary root and checks what the lookup reports for each.
 * The first test runs a table of layouts through the upward search for the data folder, the second
 * asks the server layout for its configuration file. Folders are real, since the answer depends on
 * what exists on disk.
 */
#include "engine/services/InstallPaths.h"

#include <gtest/gtest.h>

#include <fstream>

#include "ServicesTestSupport.h"
#include "server/ServerInstallLayout.h"

using engine::InstallPaths;
using services_test::TempFolder;
namespace fs = std::filesystem;

namespace {

struct Layout {
  const char* name;
  const char* executableDir;  // inside the temporary root
  std::vector<const char*> dataDirs;
  const char* expected;  // data folder found, or "" for none
};

// The installed, the unpacked and the build tree's layouts, and the nearest of two winning.
TEST(InstallPathsTest, DataFolderIsTheNearestShareCritterstackAboveTheExecutable) {
  // The build tree row matches in the starting folder itself, the test binary row one level up. In
  // the nearest row both a/b/share and the root's share exist, and the search from a/b/bin must
  // stop at a/b.
  const Layout layouts[] = {
      {"installed", "usr/games", {"usr/share/critterstack"}, "usr/share/critterstack"},
      {"build tree", "build/debug", {"build/debug/share/critterstack"}, "build/debug/share/critterstack"},
      {"test binary", "build/debug/tests", {"build/debug/share/critterstack"}, "build/debug/share/critterstack"},
      {"nearest wins", "a/b/bin", {"share/critterstack", "a/b/share/critterstack"}, "a/b/share/critterstack"},
      {"none", "opt/bin", {"opt/data"}, ""},
  };
  for (const Layout& layout : layouts) {
    TempFolder root;
    fs::create_directories(root.path() / layout.executableDir);
    // The searched path ends in assets, so a data folder without that subfolder would not count as
    // a match.
    for (const char* dir : layout.dataDirs) fs::create_directories(root.path() / dir / "assets");
    const fs::path found = InstallPaths::FindAbove(root.path() / layout.executableDir, "share/critterstack/assets");
    // An empty expected string stands for an empty path, which is how the search reports that it
    // found nothing.
    const fs::path expected = *layout.expected ? root.path() / layout.expected / "assets" : fs::path();
    EXPECT_EQ(found, expected) << layout.name;
  }
}

TEST(InstallPathsTest, ServerConfigurationIsFoundInTheEtcAboveItsExecutable) {
  TempFolder root;
  fs::create_directories(root.path() / "usr/bin");
  fs::create_directories(root.path() / "etc/critter-server");
  std::ofstream(root.path() / "etc/critter-server/server.json") << "{}";
  EXPECT_EQ(critter_server::ServerInstallLayout::DefaultConfigFile(root.path() / "usr/bin"),
            root.path() / "etc/critter-server/server.json");
  // Nothing found: the system's place, which the error message then names.
  TempFolder empty;
  EXPECT_EQ(critter_server::ServerInstallLayout::DefaultConfigFile(empty.path()), "/etc/critter-server/server.json");
}

}  // namespace

/*
 * Checks that a graphics device is recognised by the names in a device directory, using made-up
 * directories.
 */
#include <unistd.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "platform/sdl/GraphicsDevice.h"

namespace {

// A stand-in for /dev holding the given entries (files are enough: only names are read).
TEST(GraphicsDeviceTest, SeenThroughADrmOrNvidiaNodeOnly) {
  struct Case {
    std::vector<std::string> entries;
    bool present;
  };
  // Control nodes and an empty dri directory are not enough; it takes a card or render node, or a
  // numbered nvidia one.
  const Case cases[] = {
      {{}, false},
      {{"null", "tty0", "nvidiactl", "nvidia-modeset", "dri/by-path"}, false},
      {{"dri/renderD128"}, true},
      {{"dri/card0"}, true},
      {{"nvidiactl", "nvidia0"}, true},
  };
  // The process id keeps test processes that run side by side out of each other's directories.
  const auto root = std::filesystem::path(CRITTER_TEST_BINARY_DIR) / ("devices-" + std::to_string(::getpid()));
  for (size_t i = 0; i < std::size(cases); ++i) {
    const auto dev = root / std::to_string(i);
    std::filesystem::create_directories(dev / "dri");
    for (const std::string& entry : cases[i].entries) std::ofstream(dev / entry).put('\n');
    EXPECT_EQ(platform::GraphicsDevice::Present(dev), cases[i].present) << "case " << i;
  }
  // A directory that does not exist means no device, not an exception.
  EXPECT_FALSE(platform::GraphicsDevice::Present(root / "missing"));
  std::filesystem::remove_all(root);
}

}  // namespace

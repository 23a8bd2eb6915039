#include "engine/device/ScreenCapture.h"

#include <filesystem>
#include <utility>

#include "engine/core/Application.h"

namespace engine {
namespace {
std::optional<std::string> gPending;
}  // namespace

void ScreenCapture::CaptureScreenshot(const std::string& fileName) {
  // Only the last part of the name counts: a capture never lands outside the data folder.
  const std::string leaf = std::filesystem::path(fileName).filename().string();
  if (leaf.empty()) return;
  gPending = (std::filesystem::path(Application::persistentDataPath()) / leaf).string();
}

std::optional<std::string> ScreenCapture::TakePending() { return std::exchange(gPending, std::nullopt); }

bool ScreenCapture::HasPending() { return gPending.has_value(); }

}  // namespace engine

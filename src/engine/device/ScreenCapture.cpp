#include "engine/device/ScreenCapture.h"

#include <filesystem>
#include <utility>

#include "engine/core/Application.h"
#include "engine/core/Runtime.h"

namespace engine {
namespace {
std::optional<std::string>& Pending() { return Runtime::Current().application().pendingScreenshot; }
}  // namespace

void ScreenCapture::CaptureScreenshot(const std::string& fileName) {
  // Only the last part of the name counts: a capture never lands outside the data folder.
  const std::string leaf = std::filesystem::path(fileName).filename().string();
  if (leaf.empty()) return;
  Pending() = (std::filesystem::path(Application::persistentDataPath()) / leaf).string();
}

std::optional<std::string> ScreenCapture::TakePending() { return std::exchange(Pending(), std::nullopt); }

bool ScreenCapture::HasPending() { return Pending().has_value(); }

}  // namespace engine

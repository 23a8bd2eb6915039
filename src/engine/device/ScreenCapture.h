#pragma once

#include <optional>
#include <string>

namespace engine {

// Screenshots to a file. The capture is written once the current frame has been drawn, so it
// shows the frame as it ends, not as it was when asked for.
class ScreenCapture {
 public:
  // A file name inside the persistent data folder; a later request in the same frame wins.
  static void CaptureScreenshot(const std::string& fileName);

  // Platform side: the full path of the capture asked for since the last call, if any.
  static std::optional<std::string> TakePending();
  static bool HasPending();
};

}  // namespace engine

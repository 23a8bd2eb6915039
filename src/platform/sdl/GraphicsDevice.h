#pragma once

#include <filesystem>

namespace platform {

// Whether the machine shows a graphics processor to this process. Mesa's hardware drivers all
// open a DRM node under /dev/dri and NVIDIA's own driver opens /dev/nvidia0 and up; with neither,
// OpenGL can only draw on the processor, and loading it just to learn that costs a hundred
// megabytes and a few hundred milliseconds.
class GraphicsDevice {
 public:
  static bool Present(const std::filesystem::path& devices = "/dev");
};

}  // namespace platform

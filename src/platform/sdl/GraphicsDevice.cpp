/*
 * Looks for graphics device nodes by file name alone, without opening them.
 */
#include "platform/sdl/GraphicsDevice.h"

#include <cctype>
#include <string>
#include <system_error>

namespace platform {
namespace {

bool StartsWith(const std::string& text, const std::string& prefix) { return text.rfind(prefix, 0) == 0; }

bool AnyEntry(const std::filesystem::path& folder, bool (*matches)(const std::string&)) {
  std::error_code ec;
  // An error ends the scan as if nothing matched, so a missing folder gives false.
  for (std::filesystem::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec)) {
    if (matches(it->path().filename().string())) return true;
  }
  return false;
}

}  // namespace

bool GraphicsDevice::Present(const std::filesystem::path& devices) {
  const bool drm = AnyEntry(devices / "dri", [](const std::string& name) {
    return StartsWith(name, "renderD") || StartsWith(name, "card");
  });
  return drm || AnyEntry(devices, [](const std::string& name) {
           // A digit must follow the prefix: "nvidia0" counts, "nvidiactl" does not. The size
           // check comes before name[6] is read.
           return StartsWith(name, "nvidia") && name.size() > 6 &&
                  std::isdigit(static_cast<unsigned char>(name[6])) != 0;
         });
}

}  // namespace platform

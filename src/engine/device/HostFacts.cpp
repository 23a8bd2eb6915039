/*
 * Reads the host's name and system version from os-release files, uname and gethostname, and turns
 * a failed source into an empty string instead of an error.
 */
#include "engine/device/HostFacts.h"

#include <sys/utsname.h>
#include <unistd.h>

#include <array>
#include <fstream>

namespace engine {
namespace {

// os-release values may be quoted with double or single quotes.
std::string Unquote(std::string value) {
  // Needs two characters, so a lone quote is not taken for a pair.
  if (value.size() >= 2 && (value.front() == '"' || value.front() == '\'') && value.back() == value.front()) {
    value = value.substr(1, value.size() - 2);
  }
  return value;
}

}  // namespace

std::string HostFacts::PrettyName(const std::filesystem::path& osRelease) {
  std::ifstream in(osRelease);
  std::string line;
  constexpr std::string_view kKey = "PRETTY_NAME=";
  // A file that cannot be opened ends the loop at once, giving the same empty result as a missing
  // key.
  while (std::getline(in, line)) {
    if (line.rfind(kKey, 0) == 0) return Unquote(line.substr(kKey.size()));
  }
  return "";
}

std::string HostFacts::OperatingSystem() {
  std::string name = PrettyName("/etc/os-release");
  // The second path is tried only when the first gives no name.
  if (name.empty()) name = PrettyName("/usr/lib/os-release");
  utsname uts{};
  std::string kernel;
  if (uname(&uts) == 0) kernel = std::string(uts.sysname) + " " + uts.release;
  if (name.empty()) return kernel;
  if (kernel.empty()) return name;
  return name + ", " + kernel;
}

std::string HostFacts::HostName() {
  // The buffer starts zeroed and its last byte is withheld from the call, so the text is
  // terminated even if the name was cut.
  std::array<char, 256> buffer{};
  if (gethostname(buffer.data(), buffer.size() - 1) != 0) return "";
  return buffer.data();
}

}  // namespace engine

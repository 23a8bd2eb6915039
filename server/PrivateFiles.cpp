/*
 * Creates the database folders and file with owner-only modes and removes group and other access
 * from files that already exist. System call failures throw with the path and the errno text.
 * CreateFolders has to come first for a new location, since opening a file does not create its
 * parents.
 */
#include "server/PrivateFiles.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <stdexcept>
#include <string>

namespace critter_server {
namespace {

[[noreturn]] void Fail(const std::string& what, const std::filesystem::path& path) {
  throw std::runtime_error(what + " " + path.string() + ": " + std::strerror(errno));
}

void TakeAwayOthersAccess(const std::filesystem::path& path) {
  struct stat info {};
  if (::stat(path.c_str(), &info) != 0) {
    if (errno == ENOENT) return;
    Fail("cannot inspect", path);
  }
  // Masking with 0700 keeps the owner's bits as they are: 0644 becomes 0600, while a file already
  // at 0600 needs no chmod.
  if ((info.st_mode & 077) != 0 && ::chmod(path.c_str(), info.st_mode & 0700) != 0) Fail("cannot protect", path);
}

}  // namespace

void PrivateFiles::CreateFolders(const std::filesystem::path& path) {
  if (path.empty()) return;
  std::filesystem::path built;
  for (const auto& part : path) {
    built /= part;
    // For "a/b" this tries "a", then "a/b". EEXIST is also the answer for a plain file, hence the
    // is_directory check after the loop.
    if (::mkdir(built.c_str(), 0700) != 0 && errno != EEXIST) Fail("cannot create", built);
  }
  if (!std::filesystem::is_directory(path)) throw std::runtime_error(path.string() + " is not a folder");
}

void PrivateFiles::PrepareDatabaseFile(const std::filesystem::path& path) {
  // SQLite gives its -wal and -shm files the mode of the database file, so they follow this one.
  const int fd = ::open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
  if (fd < 0) Fail("cannot open", path);
  ::close(fd);
  for (const char* suffix : {"", "-wal", "-shm", "-journal"}) TakeAwayOthersAccess(path.string() + suffix);
}

}  // namespace critter_server

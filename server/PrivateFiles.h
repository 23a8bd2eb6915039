#pragma once

#include <filesystem>

namespace critter_server {

// The database holds password hashes and token digests, so its folder and files are readable
// by the server's own user only, whatever the umask says.
class PrivateFiles {
 public:
  // Creates the missing folders of path with mode 0700 (folders that exist are left as they are).
  static void CreateFolders(const std::filesystem::path& path);
  // Creates the file with mode 0600 if it is missing, and takes group and other access away
  // from it and from its SQLite companions (-wal, -shm, -journal) if they exist.
  static void PrepareDatabaseFile(const std::filesystem::path& path);
};

}  // namespace critter_server

#pragma once

#include <cstdio>
#include <mutex>
#include <string_view>

namespace critter_server {

// One line per request: time, peer, method, path, status, reply size. Query strings, headers
// and bodies are left out: they carry passwords, tokens and player ids.
class AccessLog {
 public:
  explicit AccessLog(std::FILE* out) : out_(out) {}

  void Write(std::string_view peer, std::string_view method, std::string_view path, int status,
             std::size_t replyBytes);

 private:
  std::FILE* out_;
  std::mutex mutex_;
};

}  // namespace critter_server

#pragma once

#include <hiredis/hiredis.h>

#include <string>
#include <vector>

#include "server/redis/RedisReply.h"

namespace critter_server {

// One hiredis connection with timeouts. Arguments travel as separate binary-safe strings, so
// no value can change what a command does. A connection failure surfaces as
// ServiceUnavailable, and the next use reconnects.
class RedisConnection {
 public:
  RedisConnection(std::string host, int port);
  ~RedisConnection();
  RedisConnection(const RedisConnection&) = delete;
  RedisConnection& operator=(const RedisConnection&) = delete;

  // Throws ServiceUnavailable when Redis cannot be reached, std::runtime_error for an error
  // reply.
  RedisReply Command(const std::vector<std::string>& args);
  // Sends all, then reads all replies: one round trip for many commands.
  std::vector<RedisReply> Pipeline(const std::vector<std::vector<std::string>>& commands);

 private:
  void EnsureConnected();
  void Append(const std::vector<std::string>& args);
  RedisReply Read();
  void Drop();

  std::string host_;
  int port_;
  redisContext* context_ = nullptr;
};

}  // namespace critter_server

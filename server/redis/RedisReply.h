#pragma once

#include <hiredis/hiredis.h>

#include <cstdint>
#include <string>

namespace critter_server {

// Owns one hiredis reply.
class RedisReply {
 public:
  explicit RedisReply(redisReply* reply) : reply_(reply) {}
  ~RedisReply() {
    if (reply_) freeReplyObject(reply_);
  }
  RedisReply(RedisReply&& other) noexcept : reply_(other.reply_) { other.reply_ = nullptr; }
  RedisReply& operator=(RedisReply&&) = delete;
  RedisReply(const RedisReply&) = delete;
  RedisReply& operator=(const RedisReply&) = delete;

  const redisReply& operator*() const { return *reply_; }
  const redisReply* operator->() const { return reply_; }
  // The integer at index i of an array reply.
  std::int64_t IntAt(std::size_t i) const;

 private:
  redisReply* reply_;
};

}  // namespace critter_server

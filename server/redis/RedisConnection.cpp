/*
 * Talks to one Redis server through a hiredis context that is opened on first use. Command is a
 * pipeline of one; Pipeline connects if needed, buffers the commands through Append, then takes
 * one reply per command through Read. A transport failure in any of these steps drops the context,
 * so the next Pipeline call opens a new one. Nothing here locks, so only one thread at a time may
 * use an object.
 */
#include "server/redis/RedisConnection.h"

#include <stdexcept>

#include "server/http/ServiceUnavailable.h"

namespace critter_server {
namespace {

constexpr timeval kConnectTimeout{1, 0};
constexpr timeval kCommandTimeout{5, 0};  // a rebuild's large pipeline included

}  // namespace

RedisConnection::RedisConnection(std::string host, int port) : host_(std::move(host)), port_(port) {}

RedisConnection::~RedisConnection() { Drop(); }

void RedisConnection::Drop() {
  if (context_) redisFree(context_);
  context_ = nullptr;
}

void RedisConnection::EnsureConnected() {
  if (context_) return;
  context_ = redisConnectWithTimeout(host_.c_str(), port_, kConnectTimeout);
  if (!context_ || context_->err) {
    // Copied before Drop, which frees the context holding the error text.
    const std::string why = context_ ? context_->errstr : "out of memory";
    Drop();
    throw ServiceUnavailable("redis unreachable at " + host_ + ":" + std::to_string(port_) + ": " + why);
  }
  redisSetTimeout(context_, kCommandTimeout);
}

void RedisConnection::Append(const std::vector<std::string>& args) {
  std::vector<const char*> argv;
  std::vector<std::size_t> lengths;
  for (const std::string& arg : args) {
    argv.push_back(arg.data());
    lengths.push_back(arg.size());
  }
  // This only fills the output buffer; the first Read sends it. The lengths go along so that an
  // argument may contain zero bytes.
  if (redisAppendCommandArgv(context_, static_cast<int>(argv.size()), argv.data(), lengths.data()) != REDIS_OK) {
    Drop();
    throw ServiceUnavailable("redis connection failed");
  }
}

RedisReply RedisConnection::Read() {
  void* raw = nullptr;
  if (redisGetReply(context_, &raw) != REDIS_OK || !raw) {
    const std::string why = context_->errstr;
    Drop();
    throw ServiceUnavailable("redis connection lost: " + why);
  }
  return RedisReply(static_cast<redisReply*>(raw));
}

RedisReply RedisConnection::Command(const std::vector<std::string>& args) {
  auto replies = Pipeline({args});
  return std::move(replies.front());
}

std::vector<RedisReply> RedisConnection::Pipeline(const std::vector<std::vector<std::string>>& commands) {
  EnsureConnected();
  for (const auto& args : commands) Append(args);
  std::vector<RedisReply> replies;
  replies.reserve(commands.size());
  for (std::size_t i = 0; i < commands.size(); ++i) replies.push_back(Read());
  // Errors are looked for only once all replies are read. Stopping at the first would leave the
  // rest queued, and the next command would take one of them as its own answer.
  for (const RedisReply& reply : replies) {
    if (reply->type == REDIS_REPLY_ERROR) {
      const std::string message(reply->str, reply->len);
      // A replica being loaded or a server shutting down is a passing state, not our fault.
      if (message.rfind("LOADING", 0) == 0 || message.rfind("MASTERDOWN", 0) == 0) {
        throw ServiceUnavailable("redis not ready: " + message);
      }
      throw std::runtime_error("redis refused a command: " + message);
    }
  }
  return replies;
}

}  // namespace critter_server

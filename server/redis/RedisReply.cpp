/*
 * Reads one integer out of an array reply and throws when the reply, the index or the element's
 * type does not fit.
 */
#include "server/redis/RedisReply.h"

#include <stdexcept>

namespace critter_server {

std::int64_t RedisReply::IntAt(std::size_t i) const {
  if (reply_->type != REDIS_REPLY_ARRAY || i >= reply_->elements ||
      reply_->element[i]->type != REDIS_REPLY_INTEGER) {
    throw std::runtime_error("redis answered in an unexpected shape");
  }
  return reply_->element[i]->integer;
}

}  // namespace critter_server

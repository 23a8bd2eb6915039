/*
 * Formats a request into one line and writes it to the log under a lock.
 */
#include "server/AccessLog.h"

#include <ctime>
#include <string>

namespace critter_server {
namespace {

// Keeps control characters from a client out of the log's line structure.
std::string Printable(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  for (char c : text) out += (c >= 0x20 && c < 0x7f) ? c : '?';
  return out;
}

}  // namespace

void AccessLog::Write(std::string_view peer, std::string_view method, std::string_view path,
                      int status, std::size_t replyBytes) {
  const std::time_t now = std::time(nullptr);
  std::tm utc{};
  // gmtime_r fills the caller's struct; gmtime's shared buffer would be a race, as this runs
  // outside the lock.
  gmtime_r(&now, &utc);
  char stamp[32];
  std::strftime(stamp, sizeof stamp, "%Y-%m-%dT%H:%M:%SZ", &utc);
  // The path is cut to 200 bytes, which bounds the line length.
  const std::string line = std::string(stamp) + " " + Printable(peer) + " " + Printable(method) +
                           " " + Printable(path.substr(0, 200)) + " " + std::to_string(status) +
                           " " + std::to_string(replyBytes) + "\n";
  // Held over write and flush, so lines stay whole and in order.
  std::lock_guard lock(mutex_);
  std::fputs(line.c_str(), out_);
  std::fflush(out_);
}

}  // namespace critter_server

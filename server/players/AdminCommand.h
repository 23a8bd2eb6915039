#pragma once

#include <ostream>
#include <string>
#include <vector>

namespace critter_server {

// critter-server admin --db sqlite:PATH|postgresql://... title-data|user-data|feedback|push ...:
// the operator's way to set title data and per-player user data (bans among them), read
// feedback and queue push messages. It writes the database directly; running servers pick up
// bans on their next board request and new push messages within a fifth of a second.
class AdminCommand {
 public:
  static std::string Usage();
  // args are the words after "admin". Returns the exit status: 0 done, 1 the database or the
  // player could not be used, 2 a mistake in the command.
  static int Run(const std::vector<std::string>& args, std::ostream& out, std::ostream& err);
};

}  // namespace critter_server

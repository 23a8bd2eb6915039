/*
 * Carries a SQLite failure as an exception: the message goes to std::runtime_error, and the two
 * result codes stay readable for callers that react to them.
 */
#pragma once

#include <stdexcept>
#include <string>

namespace critter_server {

class SqliteError : public std::runtime_error {
 public:
  SqliteError(const std::string& what, int code, int extendedCode)
      : std::runtime_error(what), code_(code), extendedCode_(extendedCode) {}
  int code() const { return code_; }
  int extendedCode() const { return extendedCode_; }
  bool IsConstraint() const;

 private:
  int code_;
  int extendedCode_;
};

}  // namespace critter_server

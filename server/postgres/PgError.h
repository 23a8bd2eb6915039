#pragma once

#include <stdexcept>
#include <string>

namespace critter_server {

// A statement the server refused (constraint, syntax); the connection itself is fine.
class PgError : public std::runtime_error {
 public:
  PgError(const std::string& message, std::string sqlState, std::string constraint)
      : std::runtime_error(message), sqlState_(std::move(sqlState)), constraint_(std::move(constraint)) {}

  bool IsUniqueViolation() const { return sqlState_ == "23505"; }
  const std::string& constraint() const { return constraint_; }

 private:
  std::string sqlState_;
  std::string constraint_;
};

}  // namespace critter_server

#pragma once

#include <string>
#include <string_view>

namespace critter_server {

// Salted PBKDF2-HMAC-SHA256. The encoded form carries its own iteration count, so raising
// the cost later keeps old accounts working.
class PasswordHasher {
 public:
  explicit PasswordHasher(int iterations);

  // "pbkdf2-sha256$<iterations>$<salt, Base64>$<derived key, Base64>"
  std::string Hash(std::string_view password) const;
  // Constant-time comparison; false for any encoded form it cannot read.
  bool Verify(std::string_view password, std::string_view encoded) const;
  // Spends the time of one verification, so an unknown name answers as slowly as a known one.
  void SpendVerificationTime(std::string_view password) const;

 private:
  int iterations_;
};

}  // namespace critter_server

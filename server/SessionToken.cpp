/*
 * Makes login tokens, digests them with SHA-256 and picks them out of a request header.
 * FromAuthorization accepts just the form that Generate writes, 64 lowercase hex digits, directly
 * after the scheme.
 */
#include "server/SessionToken.h"

#include <openssl/crypto.h>
#include <openssl/evp.h>
#include <openssl/rand.h>

#include <array>
#include <stdexcept>

namespace critter_server {
namespace {

constexpr std::size_t kTokenBytes = 32;

bool IsLowerHex(char c) { return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f'); }

}  // namespace

std::string SessionToken::Generate() {
  std::array<std::uint8_t, kTokenBytes> bytes{};
  if (RAND_bytes(bytes.data(), static_cast<int>(bytes.size())) != 1) {
    throw std::runtime_error("system random generator failed");
  }
  static const char* digits = "0123456789abcdef";
  std::string token;
  token.reserve(2 * kTokenBytes);
  for (std::uint8_t b : bytes) {
    // High half first: byte 0xa7 becomes "a7".
    token += digits[b >> 4];
    token += digits[b & 15];
  }
  // Unlike a plain memset, this wipe is not dropped by the optimizer.
  OPENSSL_cleanse(bytes.data(), bytes.size());
  return token;
}

TokenHash SessionToken::Hash(std::string_view token) {
  TokenHash hash{};
  unsigned int size = 0;
  if (EVP_Digest(token.data(), token.size(), hash.data(), &size, EVP_sha256(), nullptr) != 1 ||
      size != hash.size()) {
    throw std::runtime_error("SHA-256 failed");
  }
  return hash;
}

std::optional<std::string> SessionToken::FromAuthorization(std::string_view headerValue,
                                                          std::string_view scheme) {
  // substr clamps its length, so a header shorter than the scheme compares unequal, and the substr
  // below cannot start past the end.
  if (headerValue.substr(0, scheme.size()) != scheme) return std::nullopt;
  const std::string_view token = headerValue.substr(scheme.size());
  if (token.size() != 2 * kTokenBytes) return std::nullopt;
  for (char c : token) {
    if (!IsLowerHex(c)) return std::nullopt;
  }
  return std::string(token);
}

}  // namespace critter_server

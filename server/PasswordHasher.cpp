/*
 * Derives a fixed-size key from a password and salt with PBKDF2 and keeps it as text of four parts
 * joined by dollar signs. Hash draws a new salt and uses the configured iteration count, while
 * Verify takes salt and count from the stored text and repeats the derivation.
 * SpendVerificationTime runs the same derivation and drops the result. They share Derive, which
 * throws when OpenSSL reports failure.
 */
#include "server/PasswordHasher.h"

#include <openssl/crypto.h>
#include <openssl/evp.h>
#include <openssl/rand.h>

#include <array>
#include <charconv>
#include <stdexcept>
#include <vector>

#include "protocol/ScorePayloadCipher.h"

namespace critter_server {
namespace {

constexpr std::string_view kScheme = "pbkdf2-sha256";
constexpr std::size_t kSaltBytes = 16;
constexpr std::size_t kDerivedBytes = 32;
// Limits the constructor's count and also the one read from stored text, so a damaged record
// cannot keep Verify computing for hours.
constexpr int kMaxIterations = 10000000;

using Derived = std::array<std::uint8_t, kDerivedBytes>;

Derived Derive(std::string_view password, const std::uint8_t* salt, std::size_t saltSize,
               int iterations) {
  Derived out{};
  if (PKCS5_PBKDF2_HMAC(password.data(), static_cast<int>(password.size()), salt,
                        static_cast<int>(saltSize), iterations, EVP_sha256(),
                        static_cast<int>(out.size()), out.data()) != 1) {
    throw std::runtime_error("PBKDF2 failed");
  }
  return out;
}

// Empty parts are kept: "a$$b" gives three parts and a text without a dollar sign gives one, so
// Verify can insist on exactly four. The views point into text, which must outlive them.
std::vector<std::string_view> SplitDollar(std::string_view text) {
  std::vector<std::string_view> parts;
  std::size_t start = 0;
  for (;;) {
    const std::size_t end = text.find('$', start);
    parts.push_back(text.substr(start, end == std::string_view::npos ? end : end - start));
    if (end == std::string_view::npos) return parts;
    start = end + 1;
  }
}

}  // namespace

PasswordHasher::PasswordHasher(int iterations) : iterations_(iterations) {
  if (iterations < 1 || iterations > kMaxIterations) throw std::invalid_argument("iterations");
}

std::string PasswordHasher::Hash(std::string_view password) const {
  std::array<std::uint8_t, kSaltBytes> salt{};
  if (RAND_bytes(salt.data(), static_cast<int>(salt.size())) != 1) {
    throw std::runtime_error("system random generator failed");
  }
  const Derived derived = Derive(password, salt.data(), salt.size(), iterations_);
  return std::string(kScheme) + "$" + std::to_string(iterations_) + "$" +
         ScorePayloadCipher::EncodeBase64(salt.data(), salt.size()) + "$" +
         ScorePayloadCipher::EncodeBase64(derived.data(), derived.size());
}

bool PasswordHasher::Verify(std::string_view password, std::string_view encoded) const {
  const auto parts = SplitDollar(encoded);
  if (parts.size() != 4 || parts[0] != kScheme) return false;
  int iterations = 0;
  // from_chars stops at the first non-digit without an error, so "600x" would read as 600;
  // comparing end with the end of the part refuses it.
  const auto [end, ec] = std::from_chars(parts[1].data(), parts[1].data() + parts[1].size(), iterations);
  if (ec != std::errc() || end != parts[1].data() + parts[1].size() || iterations < 1 ||
      iterations > kMaxIterations) {
    return false;
  }
  const auto salt = ScorePayloadCipher::DecodeBase64(parts[2]);
  const auto expected = ScorePayloadCipher::DecodeBase64(parts[3]);
  // The size must be checked before the comparison below, which reads kDerivedBytes from expected
  // whatever its length.
  if (!salt || salt->empty() || !expected || expected->size() != kDerivedBytes) return false;
  const Derived actual = Derive(password, salt->data(), salt->size(), iterations);
  return CRYPTO_memcmp(actual.data(), expected->data(), kDerivedBytes) == 0;
}

void PasswordHasher::SpendVerificationTime(std::string_view password) const {
  static const std::array<std::uint8_t, kSaltBytes> kUnusedSalt{};
  const Derived ignored = Derive(password, kUnusedSalt.data(), kUnusedSalt.size(), iterations_);
  (void)ignored;
}

}  // namespace critter_server

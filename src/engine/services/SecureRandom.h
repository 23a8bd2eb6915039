#pragma once

#include <cstddef>
#include <functional>
#include <span>
#include <string>
#include <string_view>

namespace engine {

// Randomness for secrets and identifiers, drawn from the operating system's cryptographic
// generator. Game randomness stays on the seedable Random: a seed travels with every recording,
// so nothing secret may come from it.
class SecureRandom {
 public:
  using ByteSource = std::function<void(std::span<unsigned char>)>;

  // Fills out from the kernel's generator; throws std::runtime_error if it cannot.
  static void Fill(std::span<unsigned char> out);

  // length characters drawn uniformly from alphabet (1 to 256 characters); "" for length <= 0.
  static std::string RandomStr(int length, std::string_view alphabet);
  // The same over any byte source; bytes that would favour the first characters are skipped.
  static std::string RandomStr(int length, std::string_view alphabet, const ByteSource& source);
};

}  // namespace engine

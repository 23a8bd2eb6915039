#include "engine/services/SecureRandom.h"

#include <sys/random.h>

#include <array>
#include <cerrno>
#include <stdexcept>

namespace engine {

void SecureRandom::Fill(std::span<unsigned char> out) {
  std::size_t done = 0;
  while (done < out.size()) {
    const ssize_t got = ::getrandom(out.data() + done, out.size() - done, 0);
    if (got < 0) {
      if (errno == EINTR) continue;
      throw std::runtime_error("the system's random generator failed");
    }
    done += static_cast<std::size_t>(got);
  }
}

std::string SecureRandom::RandomStr(int length, std::string_view alphabet) {
  return RandomStr(length, alphabet, [](std::span<unsigned char> out) { Fill(out); });
}

std::string SecureRandom::RandomStr(int length, std::string_view alphabet, const ByteSource& source) {
  // One returned variable throughout, so the result is never copied (GCC 12 warns about the copy
  // of a short string under link-time optimisation).
  std::string out;
  if (length <= 0) return out;
  if (alphabet.empty() || alphabet.size() > 256) throw std::invalid_argument("alphabet must hold 1 to 256 characters");
  // Rejection sampling: only bytes below the largest multiple of the alphabet size are used, so
  // every character is equally likely.
  const unsigned limit = 256u - 256u % static_cast<unsigned>(alphabet.size());
  out.reserve(static_cast<std::size_t>(length));
  std::array<unsigned char, 64> buffer{};
  while (out.size() < static_cast<std::size_t>(length)) {
    source(buffer);
    for (unsigned char byte : buffer) {
      if (byte >= limit) continue;
      out.push_back(alphabet[byte % alphabet.size()]);
      if (out.size() == static_cast<std::size_t>(length)) break;
    }
  }
  return out;
}

}  // namespace engine

#include "engine/services/SecureRandom.h"

#include <sys/random.h>

#include <cerrno>
#include <stdexcept>
#include <vector>

namespace engine {

void SecureRandom::Fill(std::span<unsigned char> out) {
  std::size_t done = 0;
  while (done < out.size()) {
    const ssize_t got = ::getrandom(out.data() + done, out.size() - done, 0);
    if (got < 0) {
      if (errno == EINTR) continue;
      throw std::runtime_error("the system's random generator is unavailable");
    }
    done += static_cast<std::size_t>(got);
  }
}

std::string SecureRandom::RandomStr(int length, std::string_view alphabet) {
  return RandomStr(length, alphabet, [](std::span<unsigned char> out) { Fill(out); });
}

std::string SecureRandom::RandomStr(int length, std::string_view alphabet, const ByteSource& source) {
  if (length <= 0) return "";
  if (alphabet.empty() || alphabet.size() > 256) throw std::invalid_argument("alphabet needs 1 to 256 characters");
  // Only bytes below the largest multiple of the alphabet's size map evenly onto it.
  const unsigned limit = 256u - 256u % static_cast<unsigned>(alphabet.size());
  std::string out;
  out.reserve(static_cast<std::size_t>(length));
  std::vector<unsigned char> bytes(static_cast<std::size_t>(length) + 8);
  while (out.size() < static_cast<std::size_t>(length)) {
    source(bytes);
    for (unsigned char b : bytes) {
      if (b >= limit) continue;
      out.push_back(alphabet[b % alphabet.size()]);
      if (out.size() == static_cast<std::size_t>(length)) break;
    }
  }
  return out;
}

}  // namespace engine

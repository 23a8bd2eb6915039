#pragma once

#include <optional>
#include <string>
#include <string_view>

// The score server's answer to a login or an account creation.
struct TokenObject {
  std::string token;
  std::string refreshtoken;  // read, never used

  // Accepts only a JSON object whose "token" is a non-empty string of visible ASCII (it goes
  // into a header line) of at most kMaxTokenBytes. Anything else is nullopt, so a bad answer
  // cannot wipe or corrupt a token that works.
  static std::optional<TokenObject> Parse(std::string_view text);

  static constexpr std::size_t kMaxTokenBytes = 512;
};

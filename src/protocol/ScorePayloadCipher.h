#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

// Encrypts a finished game's score record for the score server and decrypts it there.
// AES-256-CBC with PKCS#7 padding, Base64 (RFC 4648, "+/", "=" padded, one line) on both
// halves. Self-contained on purpose: the game and critter-server compile the same file, so
// the two ends cannot drift apart.
class ScorePayloadCipher {
 public:
  static constexpr std::size_t kKeyBytes = 32;
  static constexpr std::size_t kIvBytes = 16;
  static constexpr std::size_t kBlockBytes = 16;
  // The game's IVs never use the two top byte values; kept so payloads look like the
  // game's own to anything that inspects them.
  static constexpr int kMaxIvByte = 253;

  using Key = std::array<std::uint8_t, kKeyBytes>;
  using Iv = std::array<std::uint8_t, kIvBytes>;
  using Bytes = std::vector<std::uint8_t>;
  // Returns an integer drawn uniformly from [minInclusive, maxInclusive].
  using RandomRange = std::function<int(int minInclusive, int maxInclusive)>;

  struct Payload {
    std::string ivBase64;
    std::string dataBase64;
  };

  enum class DecryptError {
    None,
    BadBase64,            // either text is not canonical one-line Base64
    BadIvLength,          // the IV does not decode to 16 bytes
    BadCiphertextLength,  // empty or not a whole number of blocks
    BadPadding,           // wrong key, damaged data or forged padding
  };

  struct Decrypted {
    DecryptError error = DecryptError::None;
    std::string plaintext;
    bool ok() const { return error == DecryptError::None; }
  };

  // An empty key text cannot be stretched to 32 bytes; callers check this before
  // constructing so they can refuse the configuration with their own message.
  static bool IsUsableKeyText(std::string_view keyText);

  // Repeats the key text's bytes end to end (floor(32 / length) + 1 copies) and keeps the
  // first 32 bytes. Throws std::invalid_argument for an empty text.
  static Key DeriveKey(std::string_view keyText);

  // Throws std::invalid_argument for an empty key text.
  explicit ScorePayloadCipher(std::string_view keyText);
  ~ScorePayloadCipher();
  ScorePayloadCipher(const ScorePayloadCipher&) = default;
  ScorePayloadCipher& operator=(const ScorePayloadCipher&) = default;

  Payload Encrypt(std::string_view plaintext, const Iv& iv) const;
  // Draws a fresh IV with the given generator (the game passes its general one).
  Payload Encrypt(std::string_view plaintext, const RandomRange& random) const;
  // Draws a fresh IV from OpenSSL's generator.
  Payload Encrypt(std::string_view plaintext) const;

  // Any IV byte value is accepted here; only the drawing side keeps to 0..253.
  Decrypted Decrypt(std::string_view ivBase64, std::string_view dataBase64) const;

  static Iv DrawIv(const RandomRange& random);
  static Iv DrawSystemIv();

  static std::string EncodeBase64(const std::uint8_t* data, std::size_t size);
  // Strict: only the standard alphabet, length a multiple of 4, "=" only as final padding.
  static std::optional<Bytes> DecodeBase64(std::string_view text);

 private:
  Key key_{};
};

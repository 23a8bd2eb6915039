/*
 * Turns a score text into a Base64 IV and ciphertext under a key stretched from a text, and turns
 * such a pair back. The Encrypt overloads differ only in where the IV comes from and meet in the
 * one that takes it explicitly. Decrypt checks the form of both texts before it starts the cipher;
 * unusable input comes back as an error value, while a failing OpenSSL setup throws.
 */
#include "protocol/ScorePayloadCipher.h"

#include <openssl/crypto.h>
#include <openssl/evp.h>
#include <openssl/rand.h>

#include <memory>
#include <stdexcept>

namespace {

// Lets unique_ptr free the context on every way out, including the throws after a failed OpenSSL
// call.
struct CipherContextDeleter {
  void operator()(EVP_CIPHER_CTX* ctx) const { EVP_CIPHER_CTX_free(ctx); }
};
using CipherContext = std::unique_ptr<EVP_CIPHER_CTX, CipherContextDeleter>;

CipherContext NewCipherContext() {
  CipherContext ctx(EVP_CIPHER_CTX_new());
  if (!ctx) throw std::bad_alloc();
  return ctx;
}

bool IsBase64Letter(char c) {
  return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '+' ||
         c == '/';
}

// EVP_DecodeBlock skips blanks and treats "=" loosely, so the text is checked first.
bool IsStrictBase64(std::string_view text) {
  // An empty text passes this and the loops below, so it counts as valid Base64 for zero bytes.
  if (text.size() % 4 != 0) return false;
  // Counts at most two "=" from the end. "QQ==" leaves two letters to check, while in "Q===" the
  // third "=" is tested as a letter and fails.
  std::size_t padding = 0;
  while (padding < 2 && padding < text.size() && text[text.size() - 1 - padding] == '=') ++padding;
  for (std::size_t i = 0; i < text.size() - padding; ++i) {
    if (!IsBase64Letter(text[i])) return false;
  }
  return true;
}

}  // namespace

bool ScorePayloadCipher::IsUsableKeyText(std::string_view keyText) { return !keyText.empty(); }

ScorePayloadCipher::Key ScorePayloadCipher::DeriveKey(std::string_view keyText) {
  if (!IsUsableKeyText(keyText)) throw std::invalid_argument("score payload key text is empty");
  // The extra copy covers the remainder of the division: a 10-byte text gives 32 / 10 + 1 = 4
  // copies, 40 bytes in all. A 40-byte text gives 0 + 1 copies and is simply cut at 32.
  const std::size_t copies = kKeyBytes / keyText.size() + 1;
  std::string repeated;
  // Reserving the full size keeps the appends from moving the buffer, which would leave pieces of
  // the key in freed memory that the wipe below cannot reach.
  repeated.reserve(copies * keyText.size());
  for (std::size_t i = 0; i < copies; ++i) repeated.append(keyText);
  Key key{};
  for (std::size_t i = 0; i < kKeyBytes; ++i) key[i] = static_cast<std::uint8_t>(repeated[i]);
  // A plain memset on a string about to die may be optimized away; OPENSSL_cleanse is not.
  OPENSSL_cleanse(repeated.data(), repeated.size());
  return key;
}

ScorePayloadCipher::ScorePayloadCipher(std::string_view keyText) : key_(DeriveKey(keyText)) {}

// A copied cipher holds its own key array, so each object wipes just its own.
ScorePayloadCipher::~ScorePayloadCipher() { OPENSSL_cleanse(key_.data(), key_.size()); }

ScorePayloadCipher::Payload ScorePayloadCipher::Encrypt(std::string_view plaintext,
                                                        const Iv& iv) const {
  CipherContext ctx = NewCipherContext();
  // PKCS#7 adds 1 to 16 bytes, so one spare block is enough: 20 bytes become 32, and a full 16
  // also become 32.
  Bytes out(plaintext.size() + kBlockBytes);
  int written = 0;
  int finalWritten = 0;
  // The chain stops at the first failing call. The final step writes the padded last block right
  // behind what the update wrote, so both counts make up the length.
  const bool ok =
      EVP_EncryptInit_ex(ctx.get(), EVP_aes_256_cbc(), nullptr, key_.data(), iv.data()) == 1 &&
      EVP_EncryptUpdate(ctx.get(), out.data(), &written,
                        reinterpret_cast<const unsigned char*>(plaintext.data()),
                        static_cast<int>(plaintext.size())) == 1 &&
      EVP_EncryptFinal_ex(ctx.get(), out.data() + written, &finalWritten) == 1;
  if (!ok) throw std::runtime_error("AES-256-CBC encryption failed");
  out.resize(static_cast<std::size_t>(written + finalWritten));
  return Payload{EncodeBase64(iv.data(), iv.size()), EncodeBase64(out.data(), out.size())};
}

ScorePayloadCipher::Payload ScorePayloadCipher::Encrypt(std::string_view plaintext,
                                                        const RandomRange& random) const {
  return Encrypt(plaintext, DrawIv(random));
}

ScorePayloadCipher::Payload ScorePayloadCipher::Encrypt(std::string_view plaintext) const {
  return Encrypt(plaintext, DrawSystemIv());
}

ScorePayloadCipher::Decrypted ScorePayloadCipher::Decrypt(std::string_view ivBase64,
                                                          std::string_view dataBase64) const {
  const std::optional<Bytes> iv = DecodeBase64(ivBase64);
  const std::optional<Bytes> data = DecodeBase64(dataBase64);
  if (!iv || !data) return {DecryptError::BadBase64, {}};
  if (iv->size() != kIvBytes) return {DecryptError::BadIvLength, {}};
  // Padding makes even an empty plaintext one whole block, so an empty ciphertext cannot have come
  // from Encrypt.
  if (data->empty() || data->size() % kBlockBytes != 0) {
    return {DecryptError::BadCiphertextLength, {}};
  }

  CipherContext ctx = NewCipherContext();
  // OpenSSL asks for up to one block of room beyond the input while decrypting; the string is cut
  // to the real length at the end.
  std::string plain(data->size() + kBlockBytes, '\0');
  auto* plainBytes = reinterpret_cast<unsigned char*>(plain.data());
  int written = 0;
  int finalWritten = 0;
  if (EVP_DecryptInit_ex(ctx.get(), EVP_aes_256_cbc(), nullptr, key_.data(), iv->data()) != 1 ||
      EVP_DecryptUpdate(ctx.get(), plainBytes, &written, data->data(),
                        static_cast<int>(data->size())) != 1) {
    throw std::runtime_error("AES-256-CBC decryption could not start");
  }
  // Bad padding is an expected outcome of foreign input, so it is returned and not thrown. The
  // blocks already decrypted are wiped first.
  if (EVP_DecryptFinal_ex(ctx.get(), plainBytes + written, &finalWritten) != 1) {
    OPENSSL_cleanse(plain.data(), plain.size());
    return {DecryptError::BadPadding, {}};
  }
  plain.resize(static_cast<std::size_t>(written + finalWritten));
  return {DecryptError::None, std::move(plain)};
}

ScorePayloadCipher::Iv ScorePayloadCipher::DrawIv(const RandomRange& random) {
  Iv iv{};
  for (auto& byte : iv) {
    const int value = random(0, kMaxIvByte);
    // Checked before the cast, which would silently wrap a value such as 256 to 0.
    if (value < 0 || value > kMaxIvByte) throw std::out_of_range("IV byte outside 0..253");
    byte = static_cast<std::uint8_t>(value);
  }
  return iv;
}

ScorePayloadCipher::Iv ScorePayloadCipher::DrawSystemIv() {
  // Rejection sampling keeps 0..253 uniform: bytes of 254 and 255 are drawn again.
  Iv iv{};
  std::size_t filled = 0;
  while (filled < iv.size()) {
    // The pool is twice the IV's size and few bytes are rejected, so one round is nearly always
    // enough; the outer loop covers the rest.
    std::array<std::uint8_t, 32> pool{};
    if (RAND_bytes(pool.data(), static_cast<int>(pool.size())) != 1) {
      throw std::runtime_error("system random generator failed");
    }
    for (std::uint8_t b : pool) {
      if (b <= kMaxIvByte && filled < iv.size()) iv[filled++] = b;
    }
  }
  return iv;
}

std::string ScorePayloadCipher::EncodeBase64(const std::uint8_t* data, std::size_t size) {
  // Four letters for each started group of three bytes, plus the terminating zero that
  // EVP_EncodeBlock writes: 16 bytes need 24 + 1. The resize drops that zero.
  std::string out(4 * ((size + 2) / 3) + 1, '\0');
  const int written =
      EVP_EncodeBlock(reinterpret_cast<unsigned char*>(out.data()), data, static_cast<int>(size));
  out.resize(static_cast<std::size_t>(written));
  return out;
}

std::optional<ScorePayloadCipher::Bytes> ScorePayloadCipher::DecodeBase64(std::string_view text) {
  if (!IsStrictBase64(text)) return std::nullopt;
  // Leaves early because text.back() below needs at least one character.
  if (text.empty()) return Bytes{};
  Bytes out(text.size() / 4 * 3);
  const int written = EVP_DecodeBlock(out.data(), reinterpret_cast<const unsigned char*>(text.data()),
                                      static_cast<int>(text.size()));
  if (written < 0) return std::nullopt;
  // EVP_DecodeBlock counts the padding positions as zero bytes; drop them.
  std::size_t padding = 0;
  if (text.back() == '=') ++padding;
  if (text.size() >= 2 && text[text.size() - 2] == '=') ++padding;
  // "QQ==" decodes to 3 bytes with 2 of them padding, which leaves 1.
  out.resize(static_cast<std::size_t>(written) - padding);
  return out;
}

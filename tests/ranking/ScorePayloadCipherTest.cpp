/*
 * Checks the payload cipher from key text to Base64 output: how a key text becomes 32 key bytes,
 * how the IV is drawn, how long the padded ciphertext is, and which error each kind of malformed
 * input gives. Most tests encrypt a sample record and decode or decrypt the result with the same
 * class. Since a mistake made alike in both directions would pass such a round trip, the last
 * tests exchange files with the openssl command line.
 */
#include "protocol/ScorePayloadCipher.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <random>
#include <set>
#include <stdexcept>
#include <string>

namespace {

using Key = ScorePayloadCipher::Key;

std::string KeyAsText(const Key& key) { return std::string(key.begin(), key.end()); }

// Two lowercase digits per byte, high half first, so 250 becomes "fa". Leading zeros are kept, as
// openssl needs the full 64 digits for a key and 32 for an IV.
std::string ToHex(const std::uint8_t* data, std::size_t size) {
  static const char* digits = "0123456789abcdef";
  std::string hex;
  for (std::size_t i = 0; i < size; ++i) {
    hex += digits[data[i] >> 4];
    hex += digits[data[i] & 15];
  }
  return hex;
}

// The generator sits behind a shared pointer so that copies of the returned function continue one
// sequence. Captured by value, each copy would start again from the same state and repeat its
// numbers.
ScorePayloadCipher::RandomRange SeededRange(unsigned seed) {
  auto engine = std::make_shared<std::mt19937>(seed);
  return [engine](int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(*engine); };
}

const std::string kKey60 = "Zq8mT2vL9xR4bN7cW1pK6sH3yJ0dF5gA2eU8iO4lM7nB9vC1xZ3qW6rT5yP0";
// This record is 134 bytes long, so it encrypts to 144 bytes, nine blocks, of which the last 10
// bytes are padding.
const std::string kRecord =
    R"({"token":"","datetimenow":"2024-05-01 09:30:00Z","zpid":"","displayname":"No name",)"
    R"("serveruserid":"","heightscore":345,"countscore":7})";

}  // namespace

TEST(ScorePayloadKeyRule, StretchesOrCutsTheKeyTextByRepetition) {
  ASSERT_EQ(kKey60.size(), 60u);
  // A text longer than 32 bytes is simply cut, so characters after the 32nd have no effect on the
  // key.
  EXPECT_EQ(KeyAsText(ScorePayloadCipher::DeriveKey(kKey60)), kKey60.substr(0, 32));

  const std::string key32 = "0123456789abcdefghijABCDEFGHIJ+-";
  EXPECT_EQ(KeyAsText(ScorePayloadCipher::DeriveKey(key32)), key32);

  // Ten characters fit three times, giving 30 bytes, and the first two of a fourth copy fill the
  // rest.
  EXPECT_EQ(KeyAsText(ScorePayloadCipher::DeriveKey("abcdefghij")),
            "abcdefghijabcdefghijabcdefghijab");

  EXPECT_EQ(KeyAsText(ScorePayloadCipher::DeriveKey("x")), std::string(32, 'x'));
}

TEST(ScorePayloadKeyRule, CountsNonAsciiKeyTextsInUtf8Bytes) {
  // "ab鍵" is 3 characters but 5 bytes: 7 copies, cut after 32 bytes.
  const std::string text = "ab\xE9\x8D\xB5";
  std::string expected;
  for (int i = 0; i < 7; ++i) expected += text;
  // Seven copies make 35 bytes. The cut leaves six whole copies, 30 bytes, and the "ab" of the
  // seventh.
  expected.resize(32);
  EXPECT_EQ(KeyAsText(ScorePayloadCipher::DeriveKey(text)), expected);

  // "鍵" alone is 3 bytes: 11 copies make 33 bytes, so the cut falls inside the last character.
  const Key single = ScorePayloadCipher::DeriveKey("\xE9\x8D\xB5");
  // Ten whole copies fill indexes 0 to 29, so the last two key bytes are the first two of the
  // eleventh copy. The key is raw bytes and need not be valid UTF-8.
  EXPECT_EQ(single[30], 0xE9);
  EXPECT_EQ(single[31], 0x8D);
}

TEST(ScorePayloadKeyRule, RefusesAnEmptyKeyText) {
  EXPECT_FALSE(ScorePayloadCipher::IsUsableKeyText(""));
  EXPECT_TRUE(ScorePayloadCipher::IsUsableKeyText("k"));
  // Repeating an empty text could never fill 32 bytes, so both the static function and the
  // constructor throw instead of producing a key.
  EXPECT_THROW(ScorePayloadCipher::DeriveKey(""), std::invalid_argument);
  EXPECT_THROW(ScorePayloadCipher{""}, std::invalid_argument);
}

// A plaintext that already fills its blocks still gets a whole block of padding: 15 bytes encrypt
// to 16, but 16 bytes encrypt to 32. Hence the formula 16 * (n / 16 + 1).
TEST(ScorePayloadCipherTest, CiphertextAlwaysCarriesOneToSixteenBytesOfPadding) {
  const ScorePayloadCipher cipher(kKey60);
  struct Case {
    std::size_t plainBytes;
    std::size_t cipherBytes;
  };
  for (const Case c : {Case{0, 16}, Case{1, 16}, Case{15, 16}, Case{16, 32}, Case{17, 32},
                       Case{31, 32}, Case{32, 48}, Case{kRecord.size(), 16 * (kRecord.size() / 16 + 1)}}) {
    SCOPED_TRACE(c.plainBytes);
    const auto payload = cipher.Encrypt(std::string(c.plainBytes, 'a'));
    const auto data = ScorePayloadCipher::DecodeBase64(payload.dataBase64);
    ASSERT_TRUE(data);
    EXPECT_EQ(data->size(), c.cipherBytes);
    // Base64 turns each started group of three bytes into four characters: 16 bytes give 24
    // characters, 32 give 44 and 48 give 64.
    EXPECT_EQ(payload.dataBase64.size(), 4 * ((c.cipherBytes + 2) / 3));
  }
  EXPECT_EQ(cipher.Encrypt("0123456789abcdef").dataBase64.size(), 44u);
}

TEST(ScorePayloadCipherTest, EachEncryptionHasAFreshIvAndRoundTrips) {
  const ScorePayloadCipher cipher(kKey60);
  // The first two encryptions draw from this one sequence, so their IVs differ only if the
  // generator moves on between calls. The third passes no generator and uses the default source.
  const auto random = SeededRange(7);
  const auto first = cipher.Encrypt(kRecord, random);
  const auto second = cipher.Encrypt(kRecord, random);
  const auto third = cipher.Encrypt(kRecord);
  EXPECT_NE(first.ivBase64, second.ivBase64);
  EXPECT_NE(first.dataBase64, second.dataBase64);
  EXPECT_NE(first.ivBase64, third.ivBase64);
  for (const auto& p : {first, second, third}) {
    EXPECT_EQ(p.ivBase64.size(), 24u);
    // Sixteen bytes are five groups of three and one byte over, and that single byte is what ends
    // the text in two padding signs.
    EXPECT_EQ(p.ivBase64.substr(22), "==");
    EXPECT_EQ(p.dataBase64.find_first_of("\r\n"), std::string::npos);
    const auto back = cipher.Decrypt(p.ivBase64, p.dataBase64);
    ASSERT_TRUE(back.ok());
    EXPECT_EQ(back.plaintext, kRecord);
  }
}

TEST(ScorePayloadCipherTest, IvBytesStayWithinZeroTo253) {
  // Both sources fill one set. The limits therefore hold for each of them, while the full count of
  // 254 values is shown only for the two together.
  std::set<int> seen;
  for (int i = 0; i < 2000; ++i) {
    // Each call gives 16 bytes, so one loop makes 32 000 draws. Over both loops a value is
    // expected about 252 times, which makes a missing one practically impossible.
    for (std::uint8_t b : ScorePayloadCipher::DrawSystemIv()) seen.insert(b);
  }
  const auto random = SeededRange(11);
  for (int i = 0; i < 2000; ++i) {
    for (std::uint8_t b : ScorePayloadCipher::DrawIv(random)) seen.insert(b);
  }
  EXPECT_EQ(*seen.rbegin(), 253);  // 64 000 draws reach the top value but never pass it
  EXPECT_EQ(*seen.begin(), 0);
  EXPECT_EQ(seen.size(), 254u);

  // A generator that breaks its contract is caught rather than wrapped into a byte.
  EXPECT_THROW(ScorePayloadCipher::DrawIv([](int, int) { return 254; }), std::out_of_range);
}

TEST(ScorePayloadCipherTest, DecryptRejectsMalformedPayloads) {
  const ScorePayloadCipher cipher(kKey60);
  const auto good = cipher.Encrypt(kRecord);
  using E = ScorePayloadCipher::DecryptError;
  // Each row breaks one thing and leaves the other argument good, so the expected error names the
  // check that caught it.
  struct Case {
    const char* name;
    std::string iv;
    std::string data;
    E expected;
  };
  std::string flippedLastBlock = good.dataBase64;
  {
    // The record's padding bytes hold 10, and 10 ^ 0x5A is 80. Valid padding values run from 1 to
    // 16, so the changed byte cannot pass for another valid length.
    auto bytes = *ScorePayloadCipher::DecodeBase64(good.dataBase64);
    // Flipping the block before the last one flips the same bit of the decrypted padding
    // byte, so the damage is certain to show in the padding.
    bytes[bytes.size() - 1 - ScorePayloadCipher::kBlockBytes] ^= 0x5A;
    flippedLastBlock = ScorePayloadCipher::EncodeBase64(bytes.data(), bytes.size());
  }
  // Valid Base64 of only 15 bytes, so it passes decoding and reaches the length check. The partial
  // block below does the same for the ciphertext with 10 bytes.
  const std::string shortIv = ScorePayloadCipher::EncodeBase64(
      reinterpret_cast<const std::uint8_t*>("0123456789abcde"), 15);
  const std::string partialBlock =
      ScorePayloadCipher::EncodeBase64(reinterpret_cast<const std::uint8_t*>("0123456789"), 10);
  const Case cases[] = {
      {"iv not base64", "!!!!", good.dataBase64, E::BadBase64},
      {"data with line break", good.ivBase64, good.dataBase64.substr(0, 20) + "\n" +
                                                  good.dataBase64.substr(20), E::BadBase64},
      {"url-safe alphabet", good.ivBase64, "ab-_", E::BadBase64},
      {"padding in the middle", good.ivBase64, "QQ==QQ==", E::BadBase64},
      {"missing padding", good.ivBase64, good.dataBase64.substr(0, good.dataBase64.size() - 1),
       E::BadBase64},
      {"short iv", shortIv, good.dataBase64, E::BadIvLength},
      {"empty data", good.ivBase64, "", E::BadCiphertextLength},
      {"partial block", good.ivBase64, partialBlock, E::BadCiphertextLength},
      {"damaged last block", good.ivBase64, flippedLastBlock, E::BadPadding},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const auto result = cipher.Decrypt(c.iv, c.data);
    EXPECT_EQ(result.error, c.expected);
    // A failed decryption returns no text at all, so a caller cannot pick up a partly decrypted
    // record.
    EXPECT_TRUE(result.plaintext.empty());
  }
  // A different key almost never yields valid padding; this pair is checked to fail.
  const ScorePayloadCipher other("another key text entirely");
  EXPECT_NE(other.Decrypt(good.ivBase64, good.dataBase64).plaintext, kRecord);
}

TEST(ScorePayloadBase64, MatchesRfc4648Vectors) {
  // The last pair covers the two characters in which the URL-safe alphabet differs: the bits of FB
  // FF split into 62, 63 and 60, which are "+", "/" and "8".
  const std::pair<std::string, std::string> vectors[] = {
      {"", ""},         {"f", "Zg=="},         {"fo", "Zm8="},         {"foo", "Zm9v"},
      {"foob", "Zm9vYg=="}, {"fooba", "Zm9vYmE="}, {"foobar", "Zm9vYmFy"}, {"\xfb\xff", "+/8="},
  };
  for (const auto& [plain, encoded] : vectors) {
    const auto* bytes = reinterpret_cast<const std::uint8_t*>(plain.data());
    EXPECT_EQ(ScorePayloadCipher::EncodeBase64(bytes, plain.size()), encoded);
    const auto decoded = ScorePayloadCipher::DecodeBase64(encoded);
    ASSERT_TRUE(decoded);
    EXPECT_EQ(std::string(decoded->begin(), decoded->end()), plain);
  }
}

// The openssl command line is an implementation written by other people; agreeing with it in
// both directions shows the key, IV, mode and padding are the standard ones.
class ScorePayloadOpensslTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // A skip here also skips the test body, so machines without the tool do not report a failure.
    if (std::system("openssl version > /dev/null 2>&1") != 0) GTEST_SKIP() << "no openssl CLI";
    char pattern[] = "/tmp/payload-cipher-XXXXXX";
    ASSERT_NE(mkdtemp(pattern), nullptr);
    dir_ = pattern;
  }
  void TearDown() override {
    // TearDown runs even after a skip or a failed mkdtemp, and in both cases dir_ is still empty.
    if (!dir_.empty()) std::filesystem::remove_all(dir_);
  }

  static void WriteFile(const std::filesystem::path& path, const std::string& bytes) {
    // The temporary stream closes at the end of the statement, so the file is complete before
    // openssl opens it. Binary mode keeps each byte as it is.
    std::ofstream(path, std::ios::binary) << bytes;
  }
  static std::string ReadFile(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
  }
  int RunOpenssl(const std::string& mode, const std::string& keyText, const std::string& ivHex,
                 const std::string& in, const std::string& out) {
    // The key comes from DeriveKey and is passed as raw hex, so openssl does no key derivation of
    // its own and adds no salt header. The stretching rule itself is checked by the key tests
    // above, not here.
    const Key key = ScorePayloadCipher::DeriveKey(keyText);
    const std::string command = "openssl enc " + mode + " -aes-256-cbc -K " +
                                ToHex(key.data(), key.size()) + " -iv " + ivHex + " -in '" +
                                (dir_ / in).string() + "' -out '" + (dir_ / out).string() +
                                "' 2>/dev/null";
    return std::system(command.c_str());
  }

  std::filesystem::path dir_;
};

TEST_F(ScorePayloadOpensslTest, OpensslDecryptsOurPayloads) {
  // One key text that gets cut, one that is repeated, and one with a multi-byte character, so each
  // form of derived key is used in a real encryption.
  for (const std::string& keyText : {kKey60, std::string("abcdefghij"), std::string("ab\xE9\x8D\xB5")}) {
    const ScorePayloadCipher cipher(keyText);
    const auto payload = cipher.Encrypt(kRecord);
    const auto iv = *ScorePayloadCipher::DecodeBase64(payload.ivBase64);
    const auto data = *ScorePayloadCipher::DecodeBase64(payload.dataBase64);
    WriteFile(dir_ / "cipher.bin", std::string(data.begin(), data.end()));
    // openssl exits with an error when the final padding is invalid, so a zero status already says
    // something about key and padding; the comparison below settles the content.
    ASSERT_EQ(RunOpenssl("-d", keyText, ToHex(iv.data(), iv.size()), "cipher.bin", "plain.txt"), 0);
    EXPECT_EQ(ReadFile(dir_ / "plain.txt"), kRecord);
  }
}

TEST_F(ScorePayloadOpensslTest, WeDecryptOpensslPayloads) {
  // The text holds a three-byte UTF-8 character and an escaped quote, showing that decryption
  // returns bytes unchanged.
  const std::string plain = "{\"heightscore\":52,\"displayname\":\"\xE3\x81\x82\\\"\"}";
  WriteFile(dir_ / "plain.txt", plain);
  // A fixed IV chosen by the test: Decrypt depends on the IV it is handed, not on one drawn by
  // this class.
  const std::uint8_t iv[16] = {0, 1, 2, 3, 250, 251, 252, 253, 8, 9, 10, 11, 12, 13, 14, 15};
  ASSERT_EQ(RunOpenssl("-e", kKey60, ToHex(iv, 16), "plain.txt", "cipher.bin"), 0);
  const std::string data = ReadFile(dir_ / "cipher.bin");
  const ScorePayloadCipher cipher(kKey60);
  const auto result = cipher.Decrypt(
      ScorePayloadCipher::EncodeBase64(iv, 16),
      ScorePayloadCipher::EncodeBase64(reinterpret_cast<const std::uint8_t*>(data.data()), data.size()));
  ASSERT_TRUE(result.ok());
  EXPECT_EQ(result.plaintext, plain);
}

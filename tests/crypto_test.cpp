/*
 * Checks a DES-CBC cipher and a Base64 codec against fixed answers, round trips and input they
 * have to refuse. Known ciphertexts, one of them obtained through the Base64 decoder, run in both
 * directions under one shared key and IV. The refusal cases reuse those ciphertexts, spoil one
 * input at a time and expect an empty optional.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/crypto/base64.h"
#include "platform/crypto/des.h"

namespace {

using Bytes = std::vector<uint8_t>;

Bytes B(std::string_view s) { return Bytes(s.begin(), s.end()); }
// Reads two hex digits per byte, so "4B54" gives 0x4B and 0x54. An odd last digit is dropped, and
// std::stoi throws on a pair that does not start with a hex digit.
Bytes Hex(std::string_view h) {
  Bytes out;
  for (size_t i = 0; i + 1 < h.size(); i += 2) out.push_back(static_cast<uint8_t>(std::stoi(std::string(h.substr(i, 2)), nullptr, 16)));
  return out;
}

const Bytes kKey = B("Bastion8");
const Bytes kIv = Hex("4B545F4761746531");

// Computed once with an independent implementation (OpenSSL's des-cbc, PKCS#7 padding).
struct Vector {
  std::string plain;
  Bytes cipher;
};
// PKCS#7 adds 1 to 8 bytes, so the empty text still gives one block of 8 and the eight-byte text
// gives two blocks.
const Vector kVectors[] = {
    {"", Hex("2bc8e6f230ca7430")},
    {"12345678", Hex("9b36bbd9692331ee512ecb2f2b43549c")},
    {R"({"m_SaveDic":{"Day":"{\"Day\":3}"}})",
     *bg::Base64Decode("3bQlGjvDl+VWne66JBuhyT+IJmBhJRTE3f2U+ScDf2KMzHGEBSGBcQ==")},
};

TEST(DesCbc, MatchesKnownVectorsBothWays) {
  for (const Vector& v : kVectors) {
    SCOPED_TRACE(v.plain);
    auto enc = bg::DesCbcEncrypt(kKey, kIv, B(v.plain));
    ASSERT_TRUE(enc);
    EXPECT_EQ(*enc, v.cipher);
    auto dec = bg::DesCbcDecrypt(kKey, kIv, v.cipher);
    ASSERT_TRUE(dec);
    EXPECT_EQ(*dec, B(v.plain));
  }
  EXPECT_EQ(bg::Base64Encode(kVectors[2].cipher), "3bQlGjvDl+VWne66JBuhyT+IJmBhJRTE3f2U+ScDf2KMzHGEBSGBcQ==");
}

TEST(DesCbc, RoundTripsEveryLengthAroundTheBlockSize) {
  for (size_t n = 0; n <= 17; ++n) {
    Bytes plain(n);
    for (size_t i = 0; i < n; ++i) plain[i] = static_cast<uint8_t>(i * 37 + 1);
    auto enc = bg::DesCbcEncrypt(kKey, kIv, plain);
    ASSERT_TRUE(enc);
    // Seven bytes fit one block, 7 / 8 + 1 = 1; eight need a second block made of padding alone, 8
    // / 8 + 1 = 2.
    EXPECT_EQ(enc->size(), (n / 8 + 1) * 8);
    EXPECT_EQ(bg::DesCbcDecrypt(kKey, kIv, *enc), plain);
  }
}

TEST(DesCbc, BadInputGivesNothingAndNeverCrashes) {
  const Bytes good = kVectors[1].cipher;
  Bytes badPadding = good;
  badPadding.back() ^= 0x01;  // garbles the last plain block, so its padding
  Bytes truncatedIv(kIv.begin(), kIv.begin() + 7);
  const Bytes weakKey = Hex("0101010101010101");
  // A row spoils one of key, IV and data and keeps the other two usable, so a refusal can be laid
  // to that one input.
  struct Row {
    const char* name;
    Bytes key, iv, data;
  } rows[] = {
      {"empty cipher", kKey, kIv, {}},
      {"not a multiple of 8", kKey, kIv, Bytes(good.begin(), good.end() - 1)},
      {"bad padding", kKey, kIv, badPadding},
      {"wrong key", B("Wrongkey"), kIv, kVectors[2].cipher},  // (a key differing only in parity bits is the same key)
      {"short key", B("Bastion"), kIv, good},
      {"long key", B("Bastion88"), kIv, good},
      {"short iv", kKey, truncatedIv, good},
      {"weak key", weakKey, kIv, good},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.name);
    EXPECT_EQ(bg::DesCbcDecrypt(r.key, r.iv, r.data), std::nullopt);
  }
  EXPECT_EQ(bg::DesCbcEncrypt(B("short"), kIv, B("x")), std::nullopt);
  EXPECT_EQ(bg::DesCbcEncrypt(kKey, truncatedIv, B("x")), std::nullopt);
  EXPECT_EQ(bg::DesCbcEncrypt(weakKey, kIv, B("x")), std::nullopt);
}

TEST(Base64, EncodesWithPaddingAndDecodesStrictly) {
  struct Row {
    std::string plain, text;
  } rows[] = {{"", ""}, {"f", "Zg=="}, {"fo", "Zm8="}, {"foo", "Zm9v"}, {"foob", "Zm9vYg=="},
              {"fooba", "Zm9vYmE="}, {"foobar", "Zm9vYmFy"}, {"\xfb\xff", "+/8="}};
  for (const Row& r : rows) {
    SCOPED_TRACE(r.text);
    EXPECT_EQ(bg::Base64Encode(B(r.plain)), r.text);
    EXPECT_EQ(bg::Base64Decode(r.text), B(r.plain));
  }
  // "Zh==" and "Zm9=" have the right length and alphabet; they are refused because the unused low
  // bits of their last digit are not zero.
  const char* bad[] = {"Zg=",      "Zg",    "Z",        "Zm9v\n", " Zm9v", "Zm9-",  "Zm_v", "Z===",
                       "====",     "Zg==Zg==", "Zm=v", "Zh==",  "Zm9=",  "{\"m_SaveDic\":{}}"};
  for (const char* text : bad) {
    SCOPED_TRACE(text);
    EXPECT_EQ(bg::Base64Decode(text), std::nullopt);
  }
}

}  // namespace

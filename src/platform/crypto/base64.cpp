/*
 * Turns bytes into text and back through one alphabet: encoding indexes it directly, while
 * decoding uses a reverse table built from it at compile time, so the two cannot drift apart. Both
 * directions carry each group in a 24-bit number, seen as three bytes on one side and four 6-bit
 * digits on the other. Decoding stops at the first bad group and drops what it had gathered.
 */
#include "platform/crypto/base64.h"

#include <array>

namespace bg {
namespace {

constexpr char kAlphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";

constexpr std::array<int8_t, 256> MakeReverse() {
  std::array<int8_t, 256> r{};
  // -1 marks characters outside the alphabet, since 0 is a real digit ('A').
  for (auto& v : r) v = -1;
  for (int i = 0; i < 64; ++i) r[static_cast<uint8_t>(kAlphabet[i])] = static_cast<int8_t>(i);
  return r;
}
constexpr std::array<int8_t, 256> kReverse = MakeReverse();

}  // namespace

std::string Base64Encode(std::span<const uint8_t> bytes) {
  std::string out;
  out.reserve((bytes.size() + 2) / 3 * 4);
  size_t i = 0;
  for (; i + 3 <= bytes.size(); i += 3) {
    // "Man" is 0x4D616E, which splits into 19, 22, 5 and 46 and comes out as "TWFu".
    const uint32_t n = (bytes[i] << 16) | (bytes[i + 1] << 8) | bytes[i + 2];
    out += kAlphabet[(n >> 18) & 63];
    out += kAlphabet[(n >> 12) & 63];
    out += kAlphabet[(n >> 6) & 63];
    out += kAlphabet[n & 63];
  }
  const size_t rest = bytes.size() - i;
  if (rest == 1) {
    // A lone 0x4D becomes 0x4D0000: digits 19 and 16, then padding, "TQ==".
    const uint32_t n = bytes[i] << 16;
    out += kAlphabet[(n >> 18) & 63];
    out += kAlphabet[(n >> 12) & 63];
    out += "==";
  } else if (rest == 2) {
    const uint32_t n = (bytes[i] << 16) | (bytes[i + 1] << 8);
    out += kAlphabet[(n >> 18) & 63];
    out += kAlphabet[(n >> 12) & 63];
    out += kAlphabet[(n >> 6) & 63];
    out += '=';
  }
  return out;
}

std::optional<std::vector<uint8_t>> Base64Decode(std::string_view text) {
  // Empty text passes and decodes to an empty vector, not nullopt.
  if (text.size() % 4 != 0) return std::nullopt;
  size_t pad = 0;
  // Counts two at most: in "A===" the second character is still looked up, and fails.
  if (!text.empty() && text.back() == '=') pad = text.size() >= 2 && text[text.size() - 2] == '=' ? 2 : 1;
  std::vector<uint8_t> out;
  out.reserve(text.size() / 4 * 3);
  for (size_t i = 0; i < text.size(); i += 4) {
    const bool last = i + 4 == text.size();
    const size_t padHere = last ? pad : 0;
    uint32_t n = 0;
    for (size_t k = 0; k < 4; ++k) {
      const uint8_t c = static_cast<uint8_t>(text[i + k]);
      int v;
      if (k >= 4 - padHere) {
        v = 0;  // the padding itself, already checked to be '='
      } else {
        v = kReverse[c];
        if (v < 0) return std::nullopt;  // includes '=' anywhere but the end
      }
      n = (n << 6) | static_cast<uint32_t>(v);
    }
    out.push_back(static_cast<uint8_t>(n >> 16));
    if (padHere < 2) out.push_back(static_cast<uint8_t>(n >> 8));
    if (padHere < 1) out.push_back(static_cast<uint8_t>(n));
    // Bits the padding leaves over must be zero, or two texts would decode to the same bytes.
    if ((padHere == 1 && (n & 0xFF) != 0) || (padHere == 2 && (n & 0xFFFF) != 0)) return std::nullopt;
  }
  return out;
}

}  // namespace bg

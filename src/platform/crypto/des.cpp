/*
 * Encrypts and decrypts whole buffers with nettle, each call building its own key schedule, so
 * nothing is shared between calls. Encryption pads a copy of the input before running CBC over it;
 * decryption runs CBC first, then checks the padding and cuts it off.
 */
#include "platform/crypto/des.h"

#include <nettle/cbc.h>
#include <nettle/des.h>

namespace bg {
namespace {

constexpr size_t kBlock = DES_BLOCK_SIZE;

bool SetUp(des_ctx& ctx, std::span<const uint8_t> key, std::span<const uint8_t> iv) {
  // Lengths are checked first because des_set_key receives a bare pointer and reads 8 bytes from
  // it.
  if (key.size() != DES_KEY_SIZE || iv.size() != kBlock) return false;
  return des_set_key(&ctx, key.data()) == 1;  // 0 means a weak key
}

// nettle's CBC takes a generic block function; these match its signature exactly.
void EncryptBlocks(const void* ctx, size_t length, uint8_t* dst, const uint8_t* src) {
  des_encrypt(static_cast<const des_ctx*>(ctx), length, dst, src);
}
void DecryptBlocks(const void* ctx, size_t length, uint8_t* dst, const uint8_t* src) {
  des_decrypt(static_cast<const des_ctx*>(ctx), length, dst, src);
}

}  // namespace

std::optional<std::vector<uint8_t>> DesCbcEncrypt(std::span<const uint8_t> key8, std::span<const uint8_t> iv8,
                                                  std::span<const uint8_t> plain) {
  des_ctx ctx;
  if (!SetUp(ctx, key8, iv8)) return std::nullopt;
  // 5 bytes gain three of value 3 and 8 bytes gain eight of value 8, so the last byte tells
  // decryption how much to remove.
  const size_t pad = kBlock - plain.size() % kBlock;  // always 1..8: a full block when aligned
  std::vector<uint8_t> data(plain.begin(), plain.end());
  data.insert(data.end(), pad, static_cast<uint8_t>(pad));
  // CBC updates the IV in place as it chains blocks, so it works on a copy and the caller's stays
  // as it was.
  uint8_t iv[kBlock];
  std::copy(iv8.begin(), iv8.end(), iv);
  std::vector<uint8_t> out(data.size());
  cbc_encrypt(&ctx, EncryptBlocks, kBlock, iv, data.size(), out.data(),
              data.data());
  return out;
}

std::optional<std::vector<uint8_t>> DesCbcDecrypt(std::span<const uint8_t> key8, std::span<const uint8_t> iv8,
                                                  std::span<const uint8_t> cipher) {
  des_ctx ctx;
  if (!SetUp(ctx, key8, iv8)) return std::nullopt;
  // Refusing empty input also guarantees that out.back() below has a byte to read.
  if (cipher.empty() || cipher.size() % kBlock != 0) return std::nullopt;
  uint8_t iv[kBlock];
  std::copy(iv8.begin(), iv8.end(), iv);
  std::vector<uint8_t> out(cipher.size());
  cbc_decrypt(&ctx, DecryptBlocks, kBlock, iv, cipher.size(), out.data(),
              cipher.data());
  const uint8_t pad = out.back();
  if (pad < 1 || pad > kBlock) return std::nullopt;
  for (size_t i = out.size() - pad; i < out.size(); ++i)
    if (out[i] != pad) return std::nullopt;
  out.resize(out.size() - pad);
  return out;
}

}  // namespace bg

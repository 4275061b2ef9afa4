#pragma once
// DES in CBC mode with PKCS#7 padding: the save file's cipher. DES is long broken; it is kept
// because the save format is built on it, and it only keeps casual eyes off the save.
#include <cstdint>
#include <optional>
#include <span>
#include <vector>

namespace bg {

// nullopt when the key or IV is not 8 bytes or the key is one of DES's weak keys.
std::optional<std::vector<uint8_t>> DesCbcEncrypt(std::span<const uint8_t> key8, std::span<const uint8_t> iv8,
                                                  std::span<const uint8_t> plain);
// nullopt on a wrong key or IV length, a length that is not a positive multiple of 8, or bad padding
// (which is also what a wrong key usually gives).
std::optional<std::vector<uint8_t>> DesCbcDecrypt(std::span<const uint8_t> key8, std::span<const uint8_t> iv8,
                                                  std::span<const uint8_t> cipher);

}  // namespace bg

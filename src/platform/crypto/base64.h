#pragma once
// Standard Base64 (A-Z a-z 0-9 + /) with "=" padding. Decoding is strict: any other character
// (whitespace included), a length that is not a multiple of 4, misplaced or missing padding, or
// stray bits in the last character give nullopt.
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace bg {

std::string Base64Encode(std::span<const uint8_t> bytes);
std::optional<std::vector<uint8_t>> Base64Decode(std::string_view text);

}  // namespace bg

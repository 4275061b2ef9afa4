/*
 * Converts colours to and from hex text; malformed text gives nullopt, and the text written
 * includes alpha.
 */
#include "platform/scene/color.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace bg {
namespace {
int HexDigit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}
// Clamping makes out-of-range values saturate: 1.7 gives 255, and 0.5 gives 127.5, rounded to 128.
int Channel(float v) { return static_cast<int>(std::lround(std::clamp(v, 0.0f, 1.0f) * 255.0f)); }
}  // namespace

std::optional<Color> Color::FromHex(std::string_view text) {
  if (text.empty() || text[0] != '#' || (text.size() != 7 && text.size() != 9)) return std::nullopt;
  // Alpha stays 1 when the text has only six digits.
  float channels[4] = {1, 1, 1, 1};
  for (size_t i = 0; i * 2 + 1 < text.size(); ++i) {
    const int hi = HexDigit(text[1 + i * 2]), lo = HexDigit(text[2 + i * 2]);
    if (hi < 0 || lo < 0) return std::nullopt;
    channels[i] = static_cast<float>(hi * 16 + lo) / 255.0f;
  }
  return Color(channels[0], channels[1], channels[2], channels[3]);
}

std::string Color::ToHex() const {
  // Nine characters and the terminating null fill this exactly.
  char buf[10];
  std::snprintf(buf, sizeof buf, "#%02X%02X%02X%02X", Channel(r), Channel(g), Channel(b), Channel(a));
  return buf;
}

}  // namespace bg

#pragma once
// A linear RGBA colour as scene files author it: "#RRGGBB", "#RRGGBBAA" or [r, g, b, a] in 0..1.
#include <optional>
#include <string>
#include <string_view>

#include <glm/vec4.hpp>

namespace bg {

struct Color {
  float r = 1, g = 1, b = 1, a = 1;

  constexpr Color() = default;
  constexpr Color(float red, float green, float blue, float alpha = 1) : r(red), g(green), b(blue), a(alpha) {}
  constexpr Color(const glm::vec4& v) : r(v.x), g(v.y), b(v.z), a(v.w) {}
  constexpr operator glm::vec4() const { return {r, g, b, a}; }
  friend constexpr bool operator==(const Color&, const Color&) = default;

  // "#RRGGBB" or "#RRGGBBAA"; nothing for anything else.
  static std::optional<Color> FromHex(std::string_view text);
  // "#RRGGBBAA" (rounded to 8 bits a channel).
  std::string ToHex() const;
};

}  // namespace bg

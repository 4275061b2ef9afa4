#pragma once
// An RGBA image of 8 bits per channel, rows from the top (as PNG files and photos read).
#include <cstdint>
#include <string>
#include <vector>

namespace bg {

struct Image {
  int width = 0;
  int height = 0;
  std::vector<uint8_t> pixels;  // width * height * 4

  Image() = default;
  Image(int w, int h, uint32_t rgba = 0x000000ffu);
  bool empty() const { return width <= 0 || height <= 0; }
  uint8_t* at(int x, int y) { return &pixels[(static_cast<size_t>(y) * width + x) * 4]; }
  const uint8_t* at(int x, int y) const { return &pixels[(static_cast<size_t>(y) * width + x) * 4]; }
  bool SavePng(const std::string& path) const;
};

}  // namespace bg

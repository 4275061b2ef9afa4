/*
 * Fills a solid-colour pixel buffer and writes it as a PNG, reporting failure through a log entry
 * and a false return.
 */
#include "platform/render/image.h"

#include <stb/stb_image_write.h>

#include "platform/log/log.h"

namespace bg {

// Unless both sizes are positive both become 0, so Image(5, -1) has no pixels and SavePng refuses
// it.
Image::Image(int w, int h, uint32_t rgba) : width(w > 0 && h > 0 ? w : 0), height(w > 0 && h > 0 ? h : 0) {
  pixels.resize(static_cast<size_t>(width) * height * 4);
  for (size_t i = 0; i < pixels.size(); i += 4) {
    pixels[i] = uint8_t(rgba >> 24);
    pixels[i + 1] = uint8_t(rgba >> 16);
    pixels[i + 2] = uint8_t(rgba >> 8);
    pixels[i + 3] = uint8_t(rgba);
  }
}

bool Image::SavePng(const std::string& path) const {
  if (empty()) {
    log::Error("Image: nothing to write to %s", path.c_str());
    return false;
  }
  if (!stbi_write_png(path.c_str(), width, height, 4, pixels.data(), width * 4)) {
    log::Error("Image: could not write %s", path.c_str());
    return false;
  }
  return true;
}

}  // namespace bg

#pragma once
// A 2D texture asset: RGBA8 pixels on the CPU (rows from the bottom, v = 0 first, as GL samples
// them) and a GPU copy made on first use. Render targets have no CPU pixels. A texture whose pixels
// can be made again (the content's generated ones) has a `refill`: its CPU copy is let go once it
// is uploaded and made again only if a new GL context needs it, so it is not held twice.
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/render/image.h"

namespace bg {

enum class TextureWrap { Repeat, Clamp };
enum class TextureFilter { Point, Bilinear, Trilinear };

class Texture {
 public:
  Texture() = default;
  Texture(int width, int height);
  ~Texture();
  Texture(const Texture&) = delete;
  Texture& operator=(const Texture&) = delete;

  // From a top-down image (a photo, a PNG).
  static std::shared_ptr<Texture> FromImage(const Image& image, bool srgb = true);

  std::string name;
  int width = 0;
  int height = 0;
  std::vector<uint8_t> pixels;  // width * height * 4, bottom row first
  bool srgb = true;             // colour data; false for normal maps and masks
  bool mipmaps = true;
  TextureWrap wrap = TextureWrap::Repeat;
  TextureFilter filter = TextureFilter::Trilinear;

  uint8_t* at(int x, int y) { return &pixels[(static_cast<size_t>(y) * width + x) * 4]; }
  const uint8_t* at(int x, int y) const { return &pixels[(static_cast<size_t>(y) * width + x) * 4]; }
  // Call after changing pixels or settings.
  void Apply() { ++m_version; }

  // Makes `pixels` again for a texture that let them go (see EnsurePixels); set by whoever made them.
  std::function<void(Texture&)> refill;
  // True while the CPU pixels are in memory.
  bool holdsPixels() const { return !pixels.empty(); }
  // Brings back pixels that were let go after the upload, for code that reads or changes them on
  // the CPU; a texture that kept its pixels is left as it is. To change them for good, clear
  // `refill` first (or a new context brings back the made ones), then call Apply().
  void EnsurePixels() {
    if (pixels.empty() && refill) refill(*this);
  }
  uint64_t version() const { return m_version; }

  // Renderer-owned GPU state. External textures (render targets) set `external` and own the name.
  struct Gpu {
    uint32_t generation = 0;
    uint64_t version = 0;
    uint32_t id = 0;
    bool external = false;
  };
  mutable Gpu gpu;

 private:
  uint64_t m_version = 1;
};

using TexturePtr = std::shared_ptr<Texture>;

// A camera's target: colour that materials can sample, read back with Camera::RenderToImage.
class RenderTexture {
 public:
  RenderTexture(int w, int h) : width(w), height(h), color(std::make_shared<Texture>()) {
    color->width = w;
    color->height = h;
    color->mipmaps = false;
    color->wrap = TextureWrap::Clamp;
    color->gpu.external = true;
  }
  int width, height;
  TexturePtr color;
};

}  // namespace bg

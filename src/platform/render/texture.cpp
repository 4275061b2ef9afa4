/*
 * Fills new textures with opaque white, copies images in, and queues the GL texture for deletion
 * when its owner dies.
 */
#include "platform/render/texture.h"

#include <GL/gl.h>
#include <GL/glext.h>

#include <cstring>

#include "platform/render/gpu_handle.h"

namespace bg {

Texture::Texture(int w, int h) : width(w), height(h) { pixels.assign(static_cast<size_t>(w) * h * 4, 255); }

Texture::~Texture() {
  if (gpu.id == 0) return;
  // Copied so that the queued callback does not refer to the dying object.
  const uint32_t id = gpu.id;
  gpu::QueueDelete(gpu.generation, [id] { glDeleteTextures(1, &id); });
}

std::shared_ptr<Texture> Texture::FromImage(const Image& image, bool srgb) {
  auto t = std::make_shared<Texture>(image.width, image.height);
  t->srgb = srgb;
  const size_t row = static_cast<size_t>(image.width) * 4;
  // With height 4, image row 0 lands in texture row 3.
  for (int y = 0; y < image.height; ++y)
    std::memcpy(t->at(0, image.height - 1 - y), image.at(0, y), row);
  return t;
}

}  // namespace bg

#pragma once
// A picture for UI images: RGBA pixels we upload ourselves, or a GL texture the renderer owns.
#include <cstdint>
#include <memory>
#include <vector>

namespace bg {

class UiTexture {
 public:
  ~UiTexture();
  UiTexture(const UiTexture&) = delete;
  UiTexture& operator=(const UiTexture&) = delete;

  // Copies width*height*4 bytes, rows from the top. Uploaded on first draw (none when headless).
  static std::shared_ptr<UiTexture> FromPixels(int width, int height, const uint8_t* rgba);
  // Wraps a texture someone else owns and deletes (the renderer's render targets, photos...).
  // Render targets keep their first row at the bottom; say so with bottomUp.
  static std::shared_ptr<UiTexture> FromGL(unsigned glTexture, int width, int height, bool bottomUp = true);
  bool bottomUp() const { return m_bottomUp; }

  int width() const { return m_width; }
  int height() const { return m_height; }
  const std::vector<uint8_t>& pixels() const { return m_pixels; }
  // Replaces the pixels (same or new size); re-uploaded on the next draw.
  void SetPixels(int width, int height, const uint8_t* rgba);
  // The GL name, uploading first when needed. Call only with a current GL context.
  unsigned GLTexture();

 private:
  UiTexture() = default;
  int m_width = 0, m_height = 0;
  std::vector<uint8_t> m_pixels;
  unsigned m_gl = 0;
  bool m_owned = false, m_dirty = false, m_bottomUp = false;
};

}  // namespace bg

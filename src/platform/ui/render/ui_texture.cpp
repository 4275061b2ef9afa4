/*
 * Gives the UI pass a GL texture name for a picture, either built from pixels kept here or
 * borrowed from elsewhere. Owned pictures stay in memory until GLTexture is called, so they can be
 * made and changed without a GL context. Only owned names are deleted.
 */
#include "platform/ui/render/ui_texture.h"

#include <GL/gl.h>
#include <GL/glext.h>

#include <cstring>

namespace bg {

UiTexture::~UiTexture() {
  if (m_owned && m_gl) glDeleteTextures(1, &m_gl);
}

std::shared_ptr<UiTexture> UiTexture::FromPixels(int width, int height, const uint8_t* rgba) {
  std::shared_ptr<UiTexture> t(new UiTexture());
  t->m_owned = true;
  t->SetPixels(width, height, rgba);
  return t;
}

std::shared_ptr<UiTexture> UiTexture::FromGL(unsigned glTexture, int width, int height, bool bottomUp) {
  
  std::shared_ptr<UiTexture> t(new UiTexture());
  // m_owned stays false, so GLTexture returns this name untouched and the destructor leaves it
  // alone.
  t->m_gl = glTexture;
  t->m_bottomUp = bottomUp;
  t->m_width = width;
  t->m_height = height;
  return t;
}

void UiTexture::SetPixels(int width, int height, const uint8_t* rgba) {
  // Bad input is ignored and the previous picture stays.
  if (width <= 0 || height <= 0 || !rgba) return;
  m_width = width;
  m_height = height;
  m_pixels.assign(rgba, rgba + size_t(width) * height * 4);
  m_dirty = true;
}

unsigned UiTexture::GLTexture() {
  if (!m_owned) return m_gl;
  if (!m_gl) {
    glGenTextures(1, &m_gl);
    glBindTexture(GL_TEXTURE_2D, m_gl);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    // A new name has no image yet, so the pixels must be sent.
    m_dirty = true;
  }
  if (m_dirty && !m_pixels.empty()) {
    glBindTexture(GL_TEXTURE_2D, m_gl);
    // RGBA rows are multiples of 4 bytes at any width.
    glPixelStorei(GL_UNPACK_ALIGNMENT, 4);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, m_width, m_height, 0, GL_RGBA, GL_UNSIGNED_BYTE, m_pixels.data());
    m_dirty = false;
  }
  return m_gl;
}

}  // namespace bg

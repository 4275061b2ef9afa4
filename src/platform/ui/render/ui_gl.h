#pragma once
// The UI's own 2D pass: one shader (GLSL 3.30 core, also valid as GLSL ES 3.00 with the prelude
// swapped), a streamed vertex buffer, the glyph atlas texture, alpha blending, no depth.
#include <cstdint>
#include <string>

#include "platform/render/gl_program.h"

namespace bg {

class UiDrawList;

class UiGlRenderer {
 public:
  ~UiGlRenderer();
  bool Init();
  void Draw(const UiDrawList& list, int screenWidth, int screenHeight);

  // The shader sources, with the prelude for desktop or for phones.
  static std::string VertexSource(gl::Dialect dialect);
  static std::string FragmentSource(gl::Dialect dialect);

 private:
  void UploadAtlas();
  unsigned m_program = 0, m_vao = 0, m_vbo = 0, m_atlas = 0;
  int m_uScreen = -1, m_uTex = -1, m_uAlphaTex = -1;
  uint64_t m_atlasVersion = 0;
  int m_atlasW = 0, m_atlasH = 0;
  size_t m_capacity = 0;
};

}  // namespace bg

/*
 * Draws a finished UiDrawList onto the default framebuffer with a single shader and vertex buffer.
 * Init must succeed before Draw is called, and the GL context must be current for both and for the
 * destructor. Each Draw refreshes the glyph atlas if it changed, streams all the vertices at once,
 * then issues one draw call per non-empty batch with its texture and scissor. The shader tells
 * atlas batches from picture batches by u_alphaTex and cuts rounded corners and outlines from the
 * per-vertex shape values.
 */
#include "platform/ui/render/ui_gl.h"

#include <GL/gl.h>
#include <GL/glext.h>

#include <cstddef>
#include <vector>

#include "platform/log/log.h"
#include "platform/render/gl_program.h"
#include "platform/ui/render/draw_list.h"
#include "platform/ui/render/ui_texture.h"
#include "platform/ui/text/font.h"

namespace bg {
namespace {

// Pixels map to clip space as pos / screen * 2 - 1: on a screen 800 wide, x 0 gives -1, 400 gives
// 0 and 800 gives 1. Y needs no flip because both spaces grow upwards.
const char* kVertexBody = R"(
layout(location = 0) in vec2 a_pos;
layout(location = 1) in vec2 a_uv;
layout(location = 2) in vec4 a_color;
layout(location = 3) in vec2 a_local;
layout(location = 4) in vec2 a_half;
layout(location = 5) in vec2 a_shape;
uniform vec2 u_screen;
out vec2 v_uv;
out vec4 v_color;
out vec2 v_local;
out vec2 v_half;
out vec2 v_shape;
void main() {
  v_uv = a_uv;
  v_color = a_color;
  v_local = a_local;
  v_half = a_half;
  v_shape = a_shape;
  gl_Position = vec4(a_pos / u_screen * 2.0 - 1.0, 0.0, 1.0);
}
)";

// Rounded rectangles are a distance field over the quad, so corners stay smooth at any size.
const char* kFragmentBody = R"(
in vec2 v_uv;
in vec4 v_color;
in vec2 v_local;
in vec2 v_half;
in vec2 v_shape;
uniform sampler2D u_tex;
uniform int u_alphaTex;
out vec4 o_color;
void main() {
  vec4 t = texture(u_tex, v_uv);
  vec4 c = (u_alphaTex == 1 ? vec4(1.0, 1.0, 1.0, t.r) : t) * v_color;
  float radius = v_shape.x;
  float outline = v_shape.y;
  if (radius > 0.0 || outline > 0.0) {
    vec2 q = abs(v_local) - v_half + vec2(radius);
    float d = length(max(q, 0.0)) + min(max(q.x, q.y), 0.0) - radius;
    float a = clamp(0.5 - d, 0.0, 1.0);
    if (outline > 0.0) a *= clamp(0.5 + d + outline, 0.0, 1.0);
    c.a *= a;
  }
  o_color = vec4(c.rgb * c.a, c.a);
}
)";

}  // namespace

std::string UiGlRenderer::VertexSource(gl::Dialect dialect) { return gl::Prelude(dialect) + kVertexBody; }

std::string UiGlRenderer::FragmentSource(gl::Dialect dialect) { return gl::Prelude(dialect) + kFragmentBody; }

UiGlRenderer::~UiGlRenderer() {
  // Names still 0 were never created, as after an Init that failed on the shader.
  if (m_program) glDeleteProgram(m_program);
  if (m_vbo) glDeleteBuffers(1, &m_vbo);
  if (m_vao) glDeleteVertexArrays(1, &m_vao);
  if (m_atlas) glDeleteTextures(1, &m_atlas);
}

bool UiGlRenderer::Init() {
  std::string error;
  m_program = gl::BuildProgram(VertexSource(gl::kNativeDialect), FragmentSource(gl::kNativeDialect), error);
  if (!m_program) {
    log::Error("ui: shader did not build: %s", error.c_str());
    return false;
  }
  m_uScreen = glGetUniformLocation(m_program, "u_screen");
  m_uTex = glGetUniformLocation(m_program, "u_tex");
  m_uAlphaTex = glGetUniformLocation(m_program, "u_alphaTex");

  glGenVertexArrays(1, &m_vao);
  glGenBuffers(1, &m_vbo);
  glBindVertexArray(m_vao);
  // The buffer has to be bound before the attribute calls, as each glVertexAttribPointer records
  // the current one in the vertex array. Locations 0 to 5 match the layout qualifiers in the
  // vertex shader, so a new UiVertex field needs a change in both places.
  glBindBuffer(GL_ARRAY_BUFFER, m_vbo);
  const GLsizei stride = sizeof(UiVertex);
  glEnableVertexAttribArray(0);
  glVertexAttribPointer(0, 2, GL_FLOAT, GL_FALSE, stride, (void*)offsetof(UiVertex, pos));
  glEnableVertexAttribArray(1);
  glVertexAttribPointer(1, 2, GL_FLOAT, GL_FALSE, stride, (void*)offsetof(UiVertex, uv));
  glEnableVertexAttribArray(2);
  // Four normalised bytes: 255 reaches the shader as 1.0. The byte order is the one PackColor
  // writes on a little-endian machine.
  glVertexAttribPointer(2, 4, GL_UNSIGNED_BYTE, GL_TRUE, stride, (void*)offsetof(UiVertex, color));
  glEnableVertexAttribArray(3);
  glVertexAttribPointer(3, 2, GL_FLOAT, GL_FALSE, stride, (void*)offsetof(UiVertex, local));
  glEnableVertexAttribArray(4);
  glVertexAttribPointer(4, 2, GL_FLOAT, GL_FALSE, stride, (void*)offsetof(UiVertex, half));
  glEnableVertexAttribArray(5);
  glVertexAttribPointer(5, 2, GL_FLOAT, GL_FALSE, stride, (void*)offsetof(UiVertex, shape));
  glBindVertexArray(0);

  glGenTextures(1, &m_atlas);
  glBindTexture(GL_TEXTURE_2D, m_atlas);
  // The default minifying filter expects mipmaps, and none are uploaded, so without this the
  // texture would be incomplete.
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
  return true;
}

void UiGlRenderer::UploadAtlas() {
  const GlyphAtlas& a = GlyphAtlas::Get();
  // The version stands for the atlas contents; when it has moved on, the whole image is sent
  // again, which also covers a change of size.
  if (a.version() == m_atlasVersion) return;
  glBindTexture(GL_TEXTURE_2D, m_atlas);
  // Rows are one byte per pixel and tightly packed. With the default alignment of 4, a row 5
  // pixels wide would be read as 8 bytes and the glyphs would shear.
  glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
  // R8 is core in GL 3.3 and ES 3.0; the shader reads coverage from the red channel.
  glTexImage2D(GL_TEXTURE_2D, 0, GL_R8, a.width(), a.height(), 0, GL_RED, GL_UNSIGNED_BYTE, a.pixels().data());
  glPixelStorei(GL_UNPACK_ALIGNMENT, 4);
  m_atlasVersion = a.version();
  m_atlasW = a.width();
  m_atlasH = a.height();
}

void UiGlRenderer::Draw(const UiDrawList& list, int w, int h) {
  if (list.vertices().empty() || w <= 0 || h <= 0) return;
  UploadAtlas();
  // Leave the GL state as the 3D renderer had it.
  const GLboolean depth = glIsEnabled(GL_DEPTH_TEST), cull = glIsEnabled(GL_CULL_FACE), blend = glIsEnabled(GL_BLEND);
  // Read before anything below changes them, and put back at the end.
  GLint blendSrc = GL_ONE, blendDst = GL_ZERO, viewport[4] = {0, 0, w, h};
  glGetIntegerv(GL_BLEND_SRC_RGB, &blendSrc);
  glGetIntegerv(GL_BLEND_DST_RGB, &blendDst);
  glGetIntegerv(GL_VIEWPORT, viewport);
  GLint framebuffer = 0;
  glGetIntegerv(GL_DRAW_FRAMEBUFFER_BINDING, &framebuffer);
  glBindFramebuffer(GL_DRAW_FRAMEBUFFER, 0);  // the interface goes on the screen itself
  glViewport(0, 0, w, h);
  glDisable(GL_DEPTH_TEST);
  glDisable(GL_CULL_FACE);
  glEnable(GL_BLEND);
  // Colour arrives already multiplied by alpha, so the source factor is ONE; SRC_ALPHA would apply
  // alpha twice and darken soft edges.
  glBlendFunc(GL_ONE, GL_ONE_MINUS_SRC_ALPHA);  // the shader premultiplies
  glUseProgram(m_program);
  glUniform2f(m_uScreen, float(w), float(h));
  glUniform1i(m_uTex, 0);
  glActiveTexture(GL_TEXTURE0);
  glBindVertexArray(m_vao);
  glBindBuffer(GL_ARRAY_BUFFER, m_vbo);
  const size_t bytes = list.vertices().size() * sizeof(UiVertex);
  // The buffer grows to twice the need and never shrinks, so small changes in the amount of UI
  // seldom reallocate. A lone quad is 6 vertices of 44 bytes, 264 in all, and makes a buffer of
  // 528.
  if (bytes > m_capacity) {
    m_capacity = bytes * 2;
    glBufferData(GL_ARRAY_BUFFER, GLsizeiptr(m_capacity), nullptr, GL_STREAM_DRAW);
  }
  glBufferSubData(GL_ARRAY_BUFFER, 0, GLsizeiptr(bytes), list.vertices().data());
  for (const UiBatch& b : list.batches()) {
    if (b.count == 0) continue;
    const bool atlas = b.texture == nullptr;
    // GLTexture may upload pixels here, on the first draw of a picture or after its pixels were
    // replaced.
    glBindTexture(GL_TEXTURE_2D, atlas ? m_atlas : b.texture->GLTexture());
    // The atlas holds coverage in red only, so the shader takes it as alpha over white; pictures
    // use all four channels.
    glUniform1i(m_uAlphaTex, atlas ? 1 : 0);
    if (b.scissor) {
      glEnable(GL_SCISSOR_TEST);
      glScissor((*b.scissor)[0], (*b.scissor)[1], (*b.scissor)[2], (*b.scissor)[3]);
    } else {
      // Needed in the loop, or a batch without a clip would inherit the rectangle of the one
      // before it.
      glDisable(GL_SCISSOR_TEST);
    }
    glDrawArrays(GL_TRIANGLES, GLint(b.first), GLsizei(b.count));
  }
  glDisable(GL_SCISSOR_TEST);
  glBindVertexArray(0);
  glUseProgram(0);
  glBlendFunc(GLenum(blendSrc), GLenum(blendDst));
  auto set = [](GLenum cap, GLboolean on) { on ? glEnable(cap) : glDisable(cap); };
  set(GL_DEPTH_TEST, depth);
  set(GL_CULL_FACE, cull);
  set(GL_BLEND, blend);
  glViewport(viewport[0], viewport[1], viewport[2], viewport[3]);
  glBindFramebuffer(GL_DRAW_FRAMEBUFFER, GLuint(framebuffer));
}

}  // namespace bg

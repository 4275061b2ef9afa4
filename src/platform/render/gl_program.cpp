/*
 * Turns a vertex and a fragment source into a linked GL program, or into 0 and a prefixed driver
 * message. BuildProgram compiles the vertex stage, then the fragment stage, then links; the first
 * failure ends the chain and deletes what was created so far. Prelude only builds text, and
 * BuildProgram does not add it, so callers put it in front of their sources. The other functions
 * call GL and need a current context.
 */
#include "platform/render/gl_program.h"

#include <GL/gl.h>
#include <GL/glext.h>

#include <cstring>

namespace bg::gl {
namespace {

std::string ShaderLog(GLuint shader) {
  GLint length = 0;
  glGetShaderiv(shader, GL_INFO_LOG_LENGTH, &length);
  // GL reports 0 when there is no log, so the buffer keeps at least one byte and the result is
  // then empty.
  std::string info(size_t(length > 1 ? length : 1), '\0');
  glGetShaderInfoLog(shader, GLsizei(info.size()), nullptr, info.data());
  // The reported length counts the terminator: 6 means five characters, and this trims the string
  // to 5.
  info.resize(std::strlen(info.c_str()));
  return info;
}

std::string ProgramLog(GLuint program) {
  GLint length = 0;
  glGetProgramiv(program, GL_INFO_LOG_LENGTH, &length);
  std::string info(size_t(length > 1 ? length : 1), '\0');
  glGetProgramInfoLog(program, GLsizei(info.size()), nullptr, info.data());
  info.resize(std::strlen(info.c_str()));
  return info;
}

GLuint Compile(GLenum stage, const std::string& source, std::string& error) {
  const GLuint shader = glCreateShader(stage);
  const char* text = source.c_str();
  glShaderSource(shader, 1, &text, nullptr);
  glCompileShader(shader);
  GLint ok = 0;
  glGetShaderiv(shader, GL_COMPILE_STATUS, &ok);
  if (ok) return shader;
  // The log has to be read before the shader is deleted. On success error is left untouched.
  error = std::string(stage == GL_VERTEX_SHADER ? "vertex: " : "fragment: ") + ShaderLog(shader);
  glDeleteShader(shader);
  return 0;
}

}  // namespace

std::string Prelude(Dialect dialect, const std::vector<std::string>& defines) {
  std::string s = dialect == Dialect::Es300
                      ? "#version 300 es\nprecision highp float;\nprecision highp int;\n"
                        "precision highp sampler2D;\nprecision highp sampler2DShadow;\n"
                      : "#version 330 core\n";
  // Defines come after the version line, which GLSL requires first; "FOO 2" becomes "#define FOO
  // 2".
  for (const auto& d : defines) s += "#define " + d + "\n";
  return s;
}

unsigned BuildProgram(const std::string& vertexSource, const std::string& fragmentSource, std::string& error) {
  const GLuint vs = Compile(GL_VERTEX_SHADER, vertexSource, error);
  if (!vs) return 0;
  const GLuint fs = Compile(GL_FRAGMENT_SHADER, fragmentSource, error);
  if (!fs) {
    glDeleteShader(vs);
    return 0;
  }
  GLuint program = glCreateProgram();
  glAttachShader(program, vs);
  glAttachShader(program, fs);
  glLinkProgram(program);
  // The program keeps what it needs; the stages go once it is linked. Detached first: a shader
  // still attached is only marked for deletion and keeps its source and compiled code alive as
  // long as the program lives.
  glDetachShader(program, vs);
  glDetachShader(program, fs);
  glDeleteShader(vs);
  glDeleteShader(fs);
  GLint ok = 0;
  glGetProgramiv(program, GL_LINK_STATUS, &ok);
  if (!ok) {
    error = "link: " + ProgramLog(program);
    glDeleteProgram(program);
    program = 0;
  }
  return program;
}

void DeleteProgram(unsigned program) {
  if (program) glDeleteProgram(program);
}

bool CanBuildEs300() {
  GLint n = 0;
  glGetIntegerv(GL_NUM_EXTENSIONS, &n);
  // If the count query fails, n stays 0 and the answer is false.
  for (GLint i = 0; i < n; ++i)
    if (const char* ext = reinterpret_cast<const char*>(glGetStringi(GL_EXTENSIONS, GLuint(i))))
      if (std::strcmp(ext, "GL_ARB_ES3_compatibility") == 0) return true;
  return false;
}

}  // namespace bg::gl

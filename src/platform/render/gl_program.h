#pragma once
// Building GLSL programs, for every part of the engine that draws (the renderer and the UI): the
// version and precision lines of each dialect, compiling both stages, linking, and the driver's
// message when a step fails. Shaders are written once in the subset GLSL 3.30 core and GLSL ES
// 3.00 share; only the prelude differs between desktop and phones.
#include <string>
#include <vector>

namespace bg::gl {

enum class Dialect { Desktop330, Es300 };

// The dialect this build draws with.
inline constexpr Dialect kNativeDialect = Dialect::Desktop330;

// The version line (and on ES the precision lines), then "#define NAME" for each define.
std::string Prelude(Dialect dialect, const std::vector<std::string>& defines = {});

// Compiles the two stages and links them, with the current context. Returns the program name, or 0
// with the driver's message in error ("vertex: ...", "fragment: ..." or "link: ...").
unsigned BuildProgram(const std::string& vertexSource, const std::string& fragmentSource, std::string& error);
void DeleteProgram(unsigned program);

// Whether the current context can build the phone dialect too (desktop drivers with ES 3
// compatibility can), so tests check both variants where they are able.
bool CanBuildEs300();

}  // namespace bg::gl

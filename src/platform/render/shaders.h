#pragma once
// GLSL sources of the renderer. Written once in the subset GLSL 3.30 core and GLSL ES 3.00 share;
// ShaderHeader() prepends the version line (and precision lines on ES) and the variant's defines.
#include <string>
#include <vector>

namespace bg::shaders {

enum class Dialect { Desktop330, Es300 };

std::string Header(Dialect dialect, const std::vector<std::string>& defines);

extern const char* const kSurfaceVertex;    // meshes: lit, unlit, reveal and depth-only variants
extern const char* const kSurfaceFragment;
extern const char* const kFullscreenVertex;  // one triangle over the viewport
extern const char* const kSkyFragment;
extern const char* const kPostFragment;      // colour adjustments

}  // namespace bg::shaders

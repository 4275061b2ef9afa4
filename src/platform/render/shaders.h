#pragma once
// GLSL sources of the renderer. Written once in the subset GLSL 3.30 core and GLSL ES 3.00 share;
// gl::Prelude() (gl_program.h) goes in front: the version line, precision lines on ES, and the
// variant's defines.

namespace bg::shaders {

extern const char* const kSurfaceVertex;    // meshes: lit, unlit, reveal and depth-only variants
extern const char* const kSurfaceFragment;
extern const char* const kFullscreenVertex;  // one triangle over the viewport
extern const char* const kSkyFragment;
extern const char* const kPostFragment;      // colour adjustments

}  // namespace bg::shaders

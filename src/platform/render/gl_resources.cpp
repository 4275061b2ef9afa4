// What the GL device draws with: shader programs (one per surface variant), textures and meshes
// uploaded when their version changes, the per-size offscreen targets with optional MSAA, shadow
// maps, render-texture framebuffers, and the GL state every pass starts from.
#include <algorithm>
#include <cmath>

#include "platform/log/log.h"
#include "platform/render/gl_device_impl.h"
#include "platform/render/gl_program.h"
#include "platform/render/gpu_handle.h"
#include "platform/render/shaders.h"
#include "platform/render/skinned_mesh_renderer.h"
#include "platform/render/window.h"

namespace bg::gldev {

// Makes only the CPU side of a one-pixel texture; the GL name comes later, when BindTexture first
// passes it to Upload. With mipmaps off, Upload skips building a chain. The srgb flag decides
// whether GL decodes the colour to linear when sampling.
TexturePtr GLDevice::Solid(uint8_t r, uint8_t g, uint8_t b, uint8_t a, bool srgb) {
  auto t = std::make_shared<Texture>(1, 1);
  t->pixels = {r, g, b, a};
  t->srgb = srgb;
  t->mipmaps = false;
  return t;
}

// The same prelude, with the defines in it, goes in front of both stages, so vertex and fragment
// code agree on the variant. A failed build is logged and comes back with id 0, which callers have
// to check. On success the program is left in use, because glUniform1i writes to the current
// program.
Program GLDevice::Link(const char* vs, const char* fs, const std::vector<std::string>& defines) {
  Program prog;
  const std::string head = gl::Prelude(gl::kNativeDialect, defines);
  std::string error;
  prog.id = gl::BuildProgram(head + vs, head + fs, error);
  if (!prog.id) {
    log::Error("Renderer: shader did not build: %s", error.c_str());
    return prog;
  }
  glUseProgram(prog.id);
  // Samplers live on fixed units.
  const std::pair<const char*, int> units[] = {{"_BaseMap", kUnitBase},         {"_BumpMap", kUnitBump},
                                               {"_EmissionMap", kUnitEmission}, {"uSunShadow", kUnitSunShadow},
                                               {"uSpotShadow", kUnitSpotShadow}, {"uScene", 0}};
  // GL reports -1 for a sampler that this variant does not use, so a missing name is normal and is
  // skipped.
  for (auto& [n, u] : units)
    if (GLint l = glGetUniformLocation(prog.id, n); l >= 0) glUniform1i(l, u);
  for (int i = 0; i < 4; ++i) {
    // Detail map i sits on unit kUnitDetail + i, the same sum BindMaterialTextures uses; change
    // both together.
    if (GLint l = glGetUniformLocation(prog.id, kDetailMaps[i]); l >= 0) glUniform1i(l, kUnitDetail + i);
    if (GLint l = glGetUniformLocation(prog.id, kDetailNormals[i]); l >= 0) glUniform1i(l, kUnitDetailNormal + i);
  }
  return prog;
}

// Programs are built on first use and kept under their variant bits. A failed build is kept too,
// with id 0, so later calls return null at once instead of compiling and logging again. The
// pointer leads into m_programs and dies with its entry.
Program* GLDevice::SurfaceProgram(uint32_t variant) {
  auto it = m_programs.find(variant);
  if (it != m_programs.end()) return it->second.id ? &it->second : nullptr;
  std::vector<std::string> defs;
  for (auto& [bit, name] : kDefines)
    if (variant & bit) defs.push_back(name);
  Program p = Link(shaders::kSurfaceVertex, shaders::kSurfaceFragment, defs);
  auto& slot = m_programs[variant] = std::move(p);
  return slot.id ? &slot : nullptr;
}

// Brings the GL copy up to date when the context, the version or the missing id says it is stale.
// External textures are not filled here. The early returns bind nothing, so BindTexture binds
// again after the call.
void GLDevice::Upload(const Texture& t) {
  if (t.gpu.external) return;
  if (t.gpu.generation == m_generation && t.gpu.version == t.version() && t.gpu.id) return;
  // A name from another generation is overwritten, not deleted: in this context the same number
  // may belong to something else. A mere version change keeps the name and only replaces the
  // storage.
  if (t.gpu.generation != m_generation || !t.gpu.id) {
    glGenTextures(1, &t.gpu.id);
    t.gpu.generation = m_generation;
  }
  // The CPU pixels of a texture that can make them again are the device's to let go: they
  // come back (for this upload) only when a new context or a change needs them.
  Texture& own = const_cast<Texture&>(t);
  own.EnsurePixels();
  glBindTexture(GL_TEXTURE_2D, t.gpu.id);
  glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
  // GL reads width * height * 4 bytes without knowing the vector's size, so a short buffer must
  // not reach it. A 2x2 texture needs 16 bytes; with 12 it becomes one magenta pixel. The size_t
  // cast keeps the product from overflowing int.
  const bool ok = t.width > 0 && t.height > 0 && t.pixels.size() >= size_t(t.width) * t.height * 4;
  const uint8_t fallback[4] = {255, 0, 255, 255};
  glTexImage2D(GL_TEXTURE_2D, 0, t.srgb ? GL_SRGB8_ALPHA8 : GL_RGBA8, ok ? t.width : 1, ok ? t.height : 1, 0,
               GL_RGBA, GL_UNSIGNED_BYTE, ok ? t.pixels.data() : fallback);
  const GLint wrap = t.wrap == TextureWrap::Repeat ? GL_REPEAT : GL_CLAMP_TO_EDGE;
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, wrap);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, wrap);
  // A mipmapped minifying filter needs a complete chain, or the texture is incomplete and does not
  // sample properly. One flag therefore decides both the generation and the filter. Magnification
  // has no mipmap modes.
  const bool mips = t.mipmaps && t.filter == TextureFilter::Trilinear;
  if (mips) glGenerateMipmap(GL_TEXTURE_2D);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER,
                  t.filter == TextureFilter::Point ? GL_NEAREST : mips ? GL_LINEAR_MIPMAP_LINEAR : GL_LINEAR);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, t.filter == TextureFilter::Point ? GL_NEAREST : GL_LINEAR);
  t.gpu.version = t.version();
  // Swapping with an empty vector gives the memory back, where clear() would keep the capacity.
  // Textures without refill keep their pixels, since they could not be made again for a new
  // context.
  if (t.refill) std::vector<uint8_t>().swap(own.pixels);
}

// Upload leaves external textures alone, so one without an id in this context can't be repaired
// here and the fallback takes its place. The fallback must not be null. The unit is made active
// before Upload, which binds to the active unit and would otherwise replace some other unit's
// texture.
void GLDevice::BindTexture(int unit, const Texture* t, const TexturePtr& fallback) {
  if (!t || (t->gpu.external && (!t->gpu.id || t->gpu.generation != m_generation))) t = fallback.get();
  glActiveTexture(GL_TEXTURE0 + unit);
  Upload(*t);
  glBindTexture(GL_TEXTURE_2D, t->gpu.id);
}

// Texture units are shared by all programs, so their cache is global, not per program.
void GLDevice::BindMaterialTextures(const Material& m) {
  if (m_texMaterial == &m && m_texVersion == m.version()) return;
  m_texMaterial = &m;
  m_texVersion = m.version();
  BindTexture(kUnitBase, m.GetTexture("_BaseMap").get(), m_white);
  BindTexture(kUnitBump, m.GetTexture("_BumpMap").get(), m_flatNormal);
  BindTexture(kUnitEmission, m.GetTexture("_EmissionMap").get(), m_white);
  for (int i = 0; i < 4; ++i) {
    BindTexture(kUnitDetail + i, m.GetTexture(kDetailMaps[i]).get(), m_clear);
    BindTexture(kUnitDetailNormal + i, m.GetTexture(kDetailNormals[i]).get(), m_flatNormal);
  }
}

// Expects the mesh's VAO and vertex buffer to be bound already: each pointer call records the
// buffer bound at that moment. Halfway through it switches to the instance buffer, and leaves that
// one bound.
void GLDevice::SetupAttributes() {
  const GLsizei stride = sizeof(GpuVertex);
  auto f = [&](GLuint loc, int n, GLenum type, GLboolean norm, size_t off) {
    glEnableVertexAttribArray(loc);
    glVertexAttribPointer(loc, n, type, norm, stride, reinterpret_cast<void*>(off));
  };
  f(0, 3, GL_FLOAT, GL_FALSE, offsetof(GpuVertex, p));
  f(1, 3, GL_FLOAT, GL_FALSE, offsetof(GpuVertex, n));
  f(2, 2, GL_FLOAT, GL_FALSE, offsetof(GpuVertex, uv));
  f(3, 4, GL_FLOAT, GL_FALSE, offsetof(GpuVertex, t));
  // Normalised bytes: 255 arrives in the shader as 1.0.
  f(4, 4, GL_UNSIGNED_BYTE, GL_TRUE, offsetof(GpuVertex, color));
  glEnableVertexAttribArray(5);
  // The integer variant of the call keeps bone indices as whole numbers; the ordinary one would
  // turn them into floats.
  glVertexAttribIPointer(5, 4, GL_UNSIGNED_BYTE, stride, reinterpret_cast<void*>(offsetof(GpuVertex, bones)));
  f(6, 4, GL_FLOAT, GL_FALSE, offsetof(GpuVertex, w));
  glBindBuffer(GL_ARRAY_BUFFER, m_instanceVbo);
  // A matrix attribute fills four locations, here 8 to 11, one column each at byte offsets 0, 16,
  // 32 and 48. Divisor 1 moves on once per instance instead of once per vertex.
  for (int i = 0; i < 4; ++i) {
    glEnableVertexAttribArray(8 + i);
    glVertexAttribPointer(8 + i, 4, GL_FLOAT, GL_FALSE, sizeof(glm::mat4), reinterpret_cast<void*>(sizeof(glm::vec4) * i));
    glVertexAttribDivisor(8 + i, 1);
  }
}

// Positions set the vertex count; any other array may be missing or shorter, and the vertices it
// does not reach get a default. A vertex without skin data is bound fully to bone 0.
void GLDevice::Pack(const Mesh& m, std::vector<GpuVertex>& out) {
  out.resize(m.vertexCount());
  for (size_t i = 0; i < out.size(); ++i) {
    GpuVertex& v = out[i];
    v.p = m.positions[i];
    v.n = i < m.normals.size() ? m.normals[i] : glm::vec3(0, 1, 0);
    v.uv = i < m.uvs.size() ? m.uvs[i] : glm::vec2(0);
    v.t = i < m.tangents.size() ? m.tangents[i] : glm::vec4(1, 0, 0, 1);
    // Clamped first, because a value outside 0 to 1 would wrap when cut to a byte. After that 0.5
    // gives 127.5, which rounds to 128.
    const glm::vec4 c = i < m.colors.size() ? glm::clamp(m.colors[i], 0.0f, 1.0f) : glm::vec4(1);
    for (int k = 0; k < 4; ++k) v.color[k] = uint8_t(std::lround(c[k] * 255));
    const glm::ivec4 b = i < m.boneIndices.size() ? m.boneIndices[i] : glm::ivec4(0);
    // Keeps an index within the bone range, so it also fits in its byte.
    for (int k = 0; k < 4; ++k) v.bones[k] = uint8_t(std::clamp(b[k], 0, kHumanBoneCount - 1));
    v.w = i < m.boneWeights.size() ? m.boneWeights[i] : glm::vec4(1, 0, 0, 0);
  }
}

// False means there is nothing to draw; true means m.gpu.vao is ready in this context. Staleness
// is judged as in Upload: a new generation makes new names, a new version refills the old buffers.
bool GLDevice::UploadMesh(const Mesh& m) {
  if (m.positions.empty() || m.indices.empty()) return false;
  if (m.gpu.generation == m_generation && m.gpu.version == m.version() && m.gpu.vao) return true;
  if (m.gpu.generation != m_generation || !m.gpu.vao) {
    glGenVertexArrays(1, &m.gpu.vao);
    glGenBuffers(1, &m.gpu.vbo);
    glGenBuffers(1, &m.gpu.ebo);
    m.gpu.generation = m_generation;
  }
  std::vector<GpuVertex> verts;
  Pack(m, verts);
  // The VAO is bound before everything else because it records both the attribute pointers and the
  // element buffer.
  glBindVertexArray(m.gpu.vao);
  glBindBuffer(GL_ARRAY_BUFFER, m.gpu.vbo);
  glBufferData(GL_ARRAY_BUFFER, GLsizeiptr(verts.size() * sizeof(GpuVertex)), verts.data(), GL_STATIC_DRAW);
  SetupAttributes();
  glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, m.gpu.ebo);
  // Four bytes per index, so the indices have to be 32-bit.
  glBufferData(GL_ELEMENT_ARRAY_BUFFER, GLsizeiptr(m.indices.size() * 4), m.indices.data(), GL_STATIC_DRAW);
  // Unbound at once, or the next element buffer bound elsewhere would be recorded in this mesh's
  // VAO.
  glBindVertexArray(0);
  m.gpu.version = m.version();
  return true;
}

// Makes a depth texture and a framebuffer that draws into it, and leaves that framebuffer bound.
ShadowMap GLDevice::MakeShadowMap(int size) {
  ShadowMap s;
  s.size = size;
  glGenTextures(1, &s.depth);
  glBindTexture(GL_TEXTURE_2D, s.depth);
  // 16 bits of depth give the city the same shadows as 24 (compared pixel by pixel) at half the
  // memory, which matters twice now that the still casters keep a copy of their own.
  glTexImage2D(GL_TEXTURE_2D, 0, GL_DEPTH_COMPONENT16, size, size, 0, GL_DEPTH_COMPONENT, GL_UNSIGNED_SHORT, nullptr);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
  // With comparison on, a shadow sampler returns the result of "reference <= stored depth" instead
  // of the depth, and linear filtering can blend neighbouring results into softer edges.
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_COMPARE_MODE, GL_COMPARE_REF_TO_TEXTURE);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_COMPARE_FUNC, GL_LEQUAL);
  glGenFramebuffers(1, &s.fbo);
  glBindFramebuffer(GL_FRAMEBUFFER, s.fbo);
  glFramebufferTexture2D(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_TEXTURE_2D, s.depth, 0);
  // There is no colour attachment, so drawing and reading colour are switched off; desktop GL may
  // otherwise call the framebuffer incomplete.
  const GLenum none = GL_NONE;
  glDrawBuffers(1, &none);
  glReadBuffer(GL_NONE);
  return s;
}

// Resetting the struct makes a second call harmless.
void GLDevice::FreeShadow(ShadowMap& s) {
  if (s.fbo) glDeleteFramebuffers(1, &s.fbo);
  if (s.depth) glDeleteTextures(1, &s.depth);
  s = {};
}

// Returns the cached buffers for a size or builds them. A new size may empty the cache, so don't
// hold the reference across another call.
Targets& GLDevice::TargetsFor(int w, int h, int samples) {
  // Width starts at bit 32, height at bit 8 and samples fill the low byte: 1280x720 with 4 samples
  // has 720 * 256 + 4 = 184324 in its low half. Samples must stay below 256 and height below 2^24.
  // The key holds the requested count, so a size that fell back to no MSAA is still found.
  const uint64_t key = (uint64_t(w) << 32) | (uint64_t(h) << 8) | uint64_t(samples);
  auto it = m_targets.find(key);
  if (it != m_targets.end()) return it->second;
  Targets t;
  t.w = w;
  t.h = h;
  t.samples = samples;
  glGenTextures(1, &t.color);
  glBindTexture(GL_TEXTURE_2D, t.color);
  glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, w, h, 0, GL_RGBA, GL_UNSIGNED_BYTE, nullptr);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
  glGenFramebuffers(1, &t.fbo);
  glBindFramebuffer(GL_FRAMEBUFFER, t.fbo);
  glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, t.color, 0);
  if (samples > 1) {
    glGenRenderbuffers(1, &t.msaaColor);
    glBindRenderbuffer(GL_RENDERBUFFER, t.msaaColor);
    glRenderbufferStorageMultisample(GL_RENDERBUFFER, samples, GL_RGBA8, w, h);
    glGenRenderbuffers(1, &t.msaaDepth);
    glBindRenderbuffer(GL_RENDERBUFFER, t.msaaDepth);
    glRenderbufferStorageMultisample(GL_RENDERBUFFER, samples, GL_DEPTH24_STENCIL8, w, h);
    glGenFramebuffers(1, &t.msaaFbo);
    glBindFramebuffer(GL_FRAMEBUFFER, t.msaaFbo);
    glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, t.msaaColor);
    glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_STENCIL_ATTACHMENT, GL_RENDERBUFFER, t.msaaDepth);
    if (glCheckFramebufferStatus(GL_FRAMEBUFFER) != GL_FRAMEBUFFER_COMPLETE) {
      log::Warn("Renderer: %dx MSAA not available, drawing without", samples);
      glDeleteFramebuffers(1, &t.msaaFbo);
      glDeleteRenderbuffers(1, &t.msaaColor);
      glDeleteRenderbuffers(1, &t.msaaDepth);
      // The zeros keep FreeTargets from deleting these names again, and samples = 1 sends the code
      // into the branch below for a plain depth buffer.
      t.msaaFbo = t.msaaColor = t.msaaDepth = 0;
      t.samples = 1;
    }
  }
  // The picture is drawn with depth into the multisampled buffers and only resolved into the
  // single-sampled colour, so that one needs a depth buffer of its own only without multisampling.
  if (t.samples <= 1) {
    glGenRenderbuffers(1, &t.depth);
    glBindRenderbuffer(GL_RENDERBUFFER, t.depth);
    glRenderbufferStorage(GL_RENDERBUFFER, GL_DEPTH24_STENCIL8, w, h);
    glBindFramebuffer(GL_FRAMEBUFFER, t.fbo);
    glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_STENCIL_ATTACHMENT, GL_RENDERBUFFER, t.depth);
  }
  // Only a handful of sizes live at once; a window being resized would otherwise pile them up.
  if (m_targets.size() > 8) {
    // Nine entries may stand; the tenth new size clears them all. The new targets are not in the
    // map yet, so they survive.
    for (auto& [k, old] : m_targets) FreeTargets(old);
    m_targets.clear();
  }
  return m_targets[key] = t;
}

// GL ignores zero names, so targets with or without MSAA go through the same calls. The struct
// keeps its old names; the caller has to drop it.
void GLDevice::FreeTargets(Targets& t) {
  GLuint fbos[2] = {t.fbo, t.msaaFbo};
  glDeleteFramebuffers(2, fbos);
  GLuint rbs[3] = {t.depth, t.msaaColor, t.msaaDepth};
  glDeleteRenderbuffers(3, rbs);
  glDeleteTextures(1, &t.color);
}

// Finds or makes the framebuffer for a render texture, cached by the object's address along with
// the colour texture's id. Returns 0 when it is incomplete; 0 is also the window's framebuffer, so
// callers must check before drawing.
GLuint GLDevice::RenderTextureFbo(RenderTexture& rt) {
  Texture& c = *rt.color;
  auto it = m_rtFbos.find(&rt);
  // The id alone is not enough: a new context can hand out the same number again.
  if (it != m_rtFbos.end() && it->second.first == c.gpu.id && c.gpu.generation == m_generation) return it->second.second;
  if (it != m_rtFbos.end()) glDeleteFramebuffers(1, &it->second.second);
  if (c.gpu.generation != m_generation || !c.gpu.id) {
    glGenTextures(1, &c.gpu.id);
    c.gpu.generation = m_generation;
    glBindTexture(GL_TEXTURE_2D, c.gpu.id);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, rt.width, rt.height, 0, GL_RGBA, GL_UNSIGNED_BYTE, nullptr);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
  }
  GLuint fbo = 0;
  glGenFramebuffers(1, &fbo);
  glBindFramebuffer(GL_FRAMEBUFFER, fbo);
  glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, c.gpu.id, 0);
  if (glCheckFramebufferStatus(GL_FRAMEBUFFER) != GL_FRAMEBUFFER_COMPLETE) {
    glDeleteFramebuffers(1, &fbo);
    return 0;
  }
  m_rtFbos[&rt] = {c.gpu.id, fbo};
  return fbo;
}

// Puts back the state passes start from. Depth writes must be on, since glClear obeys the depth
// mask and would otherwise leave old depth in place. Without a window the viewport is 1280x720.
void GLDevice::RestoreState() {
  Window* win = Window::Current();
  glBindFramebuffer(GL_FRAMEBUFFER, 0);
  glViewport(0, 0, win ? win->drawableWidth() : 1280, win ? win->drawableHeight() : 720);
  glDisable(GL_DEPTH_TEST);
  glDepthMask(GL_TRUE);
  glDisable(GL_CULL_FACE);
  glDisable(GL_SCISSOR_TEST);
  glDisable(GL_POLYGON_OFFSET_FILL);
  glEnable(GL_BLEND);
  glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
  glUseProgram(0);
  glBindVertexArray(0);
  glActiveTexture(GL_TEXTURE0);
  glBindTexture(GL_TEXTURE_2D, 0);
}

}  // namespace bg::gldev

namespace bg {

// Builds the programs in the chosen dialect, deletes each one straight away and stops at the first
// failure. Only then is error written, with the variant's name and the build's message.
bool CheckAllShaders(bool es300, std::string& error) {
  const gl::Dialect dialect = es300 ? gl::Dialect::Es300 : gl::Dialect::Desktop330;
  auto build = [&](const char* vs, const char* fs, const std::vector<std::string>& defs, const std::string& what) {
    const std::string head = gl::Prelude(dialect, defs);
    std::string why;
    const unsigned program = gl::BuildProgram(head + vs, head + fs, why);
    if (!program) error = what + " (" + why + ")";
    gl::DeleteProgram(program);
    return program != 0;
  };
  if (!build(shaders::kFullscreenVertex, shaders::kSkyFragment, {"FAR_PLANE"}, "sky")) return false;
  if (!build(shaders::kFullscreenVertex, shaders::kPostFragment, {}, "post")) return false;
  if (!build(shaders::kFullscreenVertex, shaders::kPostFragment, {"ANTIALIAS"}, "post ANTIALIAS")) return false;
  if (!build(shaders::kFullscreenVertex, shaders::kPostFragment, {"EXACT_PIXELS"}, "post EXACT_PIXELS")) return false;
  if (!build(shaders::kFullscreenVertex, shaders::kPostFragment, {"ANTIALIAS", "EXACT_PIXELS"}, "post ANTIALIAS EXACT_PIXELS"))
    return false;
  // Every keyword alone on the lit and the unlit path, then everything at once.
  std::vector<std::vector<std::string>> variants = {{}, {"LIT"}};
  for (auto& [bit, name] : gldev::kDefines) {
    variants.push_back({name});
    variants.push_back({"LIT", name});
  }
  // Keywords that build alone can still clash when their code meets, so a few combinations are
  // built as well.
  variants.push_back({"LIT", "NORMALMAP", "EMISSION", "DETAIL", "DISSOLVE", "SKINNED", "CUTOUT", "CULL_OFF"});
  variants.push_back({"LIT", "INSTANCED", "NORMALMAP", "DETAIL"});
  variants.push_back({"LIT", "LOW_QUALITY", "INSTANCED", "SKINNED", "SUN_SHADOW"});
  variants.push_back({"DEPTH_ONLY", "SKINNED", "DISSOLVE", "CUTOUT"});
  for (const auto& defs : variants) {
    std::string what = "surface";
    for (const auto& d : defs) what += " " + d;
    if (!build(shaders::kSurfaceVertex, shaders::kSurfaceFragment, defs, what)) return false;
  }
  return true;
}

}  // namespace bg

#include "platform/render/gl_device.h"

#include <GL/gl.h>
#include <GL/glext.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>
#include <map>
#include <unordered_map>
#include <vector>

#include <glm/gtc/matrix_transform.hpp>
#include <glm/gtc/type_ptr.hpp>

#include "platform/log/log.h"
#include "platform/render/gl_program.h"
#include "platform/render/camera.h"
#include "platform/render/color_adjustments.h"
#include "platform/render/gpu_handle.h"
#include "platform/render/light.h"
#include "platform/render/line_renderer.h"
#include "platform/render/render_registry.h"
#include "platform/render/render_settings.h"
#include "platform/render/shaders.h"
#include "platform/render/skinned_mesh_renderer.h"
#include "platform/render/trail_renderer.h"
#include "platform/render/window.h"
#include "platform/scene/gameobject.h"
#include "platform/scene/world.h"

namespace bg {
namespace {

// Shader variant bits.
enum : uint32_t {
  kLit = 1u << 0,
  kReveal = 1u << 1,
  kNormalMap = 1u << 2,
  kEmission = 1u << 3,
  kDetail = 1u << 4,
  kDissolve = 1u << 5,
  kSkinned = 1u << 6,
  kInstanced = 1u << 7,
  kCutout = 1u << 8,
  kDepthOnly = 1u << 9,
  kCullOff = 1u << 10,
  kAdditive = 1u << 11,
};
constexpr std::pair<uint32_t, const char*> kDefines[] = {
    {kLit, "LIT"},           {kReveal, "REVEAL"},     {kNormalMap, "NORMALMAP"}, {kEmission, "EMISSION"},
    {kDetail, "DETAIL"},     {kDissolve, "DISSOLVE"}, {kSkinned, "SKINNED"},     {kInstanced, "INSTANCED"},
    {kCutout, "CUTOUT"},     {kDepthOnly, "DEPTH_ONLY"}, {kCullOff, "CULL_OFF"}, {kAdditive, "ADDITIVE"}};

constexpr int kMaxLights = 8;
constexpr const char* kDetailMaps[4] = {"_DetailMap0", "_DetailMap1", "_DetailMap2", "_DetailMap3"};
constexpr const char* kDetailNormals[4] = {"_DetailNormalMap0", "_DetailNormalMap1", "_DetailNormalMap2",
                                           "_DetailNormalMap3"};
// Texture units, fixed per sampler so two sampler types never share one.
enum Unit { kUnitBase = 0, kUnitBump = 1, kUnitEmission = 2, kUnitDetail = 3, kUnitDetailNormal = 7,
            kUnitSunShadow = 11, kUnitSpotShadow = 12 };

struct GpuVertex {
  glm::vec3 p;
  glm::vec3 n;
  glm::vec2 uv;
  glm::vec4 t;
  uint8_t color[4];
  uint8_t bones[4];
  glm::vec4 w;
};

glm::vec3 ToLinear(const glm::vec4& c) { return glm::pow(glm::max(glm::vec3(c), glm::vec3(0.0f)), glm::vec3(2.2f)); }

struct Program {
  GLuint id = 0;
  std::unordered_map<std::string, GLint> uniforms;
  uint64_t frameStamp = 0;
  const Material* material = nullptr;
  uint64_t materialVersion = 0;
  GLint Loc(const std::string& name) {
    auto it = uniforms.find(name);
    if (it != uniforms.end()) return it->second;
    const GLint l = glGetUniformLocation(id, name.c_str());
    uniforms.emplace(name, l);
    return l;
  }
};

struct Plane {
  glm::vec3 n;
  float d;
};
using Frustum = std::array<Plane, 6>;

Frustum FrustumOf(const glm::mat4& vp) {
  Frustum f;
  const glm::mat4 m = glm::transpose(vp);
  const glm::vec4 rows[6] = {m[3] + m[0], m[3] - m[0], m[3] + m[1], m[3] - m[1], m[3] + m[2], m[3] - m[2]};
  for (int i = 0; i < 6; ++i) {
    const float len = glm::length(glm::vec3(rows[i]));
    f[i] = {glm::vec3(rows[i]) / len, rows[i].w / len};
  }
  return f;
}

bool Visible(const Frustum& f, const Bounds& b) {
  const glm::vec3 c = b.center(), e = b.extents();
  for (const Plane& p : f) {
    const float r = glm::dot(e, glm::abs(p.n));
    if (glm::dot(p.n, c) + p.d < -r) return false;
  }
  return true;
}

bool Visible(const Frustum& f, const glm::vec3& c, float radius) {
  for (const Plane& p : f)
    if (glm::dot(p.n, c) + p.d < -radius) return false;
  return true;
}

struct DrawItem {
  RendererBase* renderer;
  const Mesh* mesh;
  int submesh;
  Material* material;
  glm::mat4 model;
  float distance;
  uint32_t variant;
};

struct Targets {
  int w = 0, h = 0, samples = 1;
  GLuint msaaFbo = 0, msaaColor = 0, msaaDepth = 0;  // only with samples > 1
  GLuint fbo = 0, color = 0, depth = 0;              // resolved colour, sampled by the post pass
};

struct ShadowMap {
  int size = 0;
  GLuint fbo = 0, depth = 0;
};

struct Destination {
  GLuint fbo = 0;
  int x = 0, y = 0, w = 0, h = 0;
};

class GLDevice final : public RenderDevice {
 public:
  explicit GLDevice(Renderer& r) : m_renderer(r) {}
  ~GLDevice() override { Shutdown(); }

  bool Init() override {
    gpu::NewGeneration();
    m_generation = gpu::Generation();
    const char* name = reinterpret_cast<const char*>(glGetString(GL_RENDERER));
    m_deviceName = name ? name : "OpenGL";
    glGenVertexArrays(1, &m_emptyVao);
    glGenBuffers(1, &m_instanceVbo);
    glBindBuffer(GL_ARRAY_BUFFER, m_instanceVbo);
    m_instanceCapacity = 256;
    glBufferData(GL_ARRAY_BUFFER, m_instanceCapacity * sizeof(glm::mat4), nullptr, GL_STREAM_DRAW);
    m_white = Solid(255, 255, 255, 255, true);
    m_flatNormal = Solid(128, 128, 255, 255, false);
    m_clear = Solid(0, 0, 0, 0, true);
    // A shadow sampler needs a depth texture bound even when no light casts shadows.
    m_noShadow = MakeShadowMap(1);
    glBindFramebuffer(GL_FRAMEBUFFER, m_noShadow.fbo);
    glClear(GL_DEPTH_BUFFER_BIT);
    m_skyProgram = Link(shaders::kFullscreenVertex, shaders::kSkyFragment, {});
    m_postProgram = Link(shaders::kFullscreenVertex, shaders::kPostFragment, {});
    if (!m_skyProgram.id || !m_postProgram.id) return false;
    if (!SurfaceProgram(kLit)) return false;
    log::Info("Renderer: OpenGL %s on %s", reinterpret_cast<const char*>(glGetString(GL_VERSION)),
              m_deviceName.c_str());
    RestoreState();
    return true;
  }

  void Shutdown() override {
    if (!m_generation) return;
    for (auto& [k, p] : m_programs) glDeleteProgram(p.id);
    m_programs.clear();
    glDeleteProgram(m_skyProgram.id);
    glDeleteProgram(m_postProgram.id);
    for (auto& [k, t] : m_targets) FreeTargets(t);
    m_targets.clear();
    FreeShadow(m_sunShadow);
    FreeShadow(m_spotShadow);
    FreeShadow(m_noShadow);
    for (auto& [rt, fbo] : m_rtFbos) glDeleteFramebuffers(1, &fbo.second);
    m_rtFbos.clear();
    glDeleteVertexArrays(1, &m_emptyVao);
    glDeleteBuffers(1, &m_instanceVbo);
    if (m_lineVao) {
      glDeleteVertexArrays(1, &m_lineVao);
      glDeleteBuffers(1, &m_lineVbo);
      glDeleteBuffers(1, &m_lineEbo);
    }
    m_white.reset();
    m_flatNormal.reset();
    m_clear.reset();
    // Everything still holding names of this context is stale from now on.
    gpu::NewGeneration();
    m_generation = 0;
  }

  std::string deviceName() const override { return m_deviceName; }
  int drawCalls() const override { return m_lastDrawCalls; }

  void RenderFrame() override {
    gpu::FlushDeletes();
    m_drawCalls = 0;
    Window* win = Window::Current();
    const int W = win ? win->drawableWidth() : 1280, H = win ? win->drawableHeight() : 720;
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    glViewport(0, 0, W, H);
    glDisable(GL_SCISSOR_TEST);
    glClearColor(0, 0, 0, 1);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);

    std::vector<Camera*> cams;
    for (Camera* c : RenderRegistry::cameras)
      if (c->isActiveAndEnabled()) cams.push_back(c);
    // --camera: that viewpoint alone draws to the screen, even when it is switched off in the scene.
    Camera* only = nullptr;
    if (!m_renderer.viewCamera().empty())
      if (GameObject* go = World::Get().Find(m_renderer.viewCamera()))
        if (Camera* c = go->GetComponent<Camera>(); c && !c->targetTexture) {
          only = c;
          if (std::find(cams.begin(), cams.end(), c) == cams.end()) cams.push_back(c);
        }
    std::stable_sort(cams.begin(), cams.end(), [](Camera* a, Camera* b) {
      if (bool(a->targetTexture) != bool(b->targetTexture)) return bool(a->targetTexture);
      return a->depth < b->depth;
    });
    for (Camera* c : cams) {
      if (c->targetTexture) {
        const GLuint fbo = RenderTextureFbo(*c->targetTexture);
        if (fbo) RenderCamera(*c, {fbo, 0, 0, c->targetTexture->width, c->targetTexture->height}, 1.0f);
        continue;
      }
      if (only && c != only) continue;
      const glm::vec4 r = only ? glm::vec4(0, 0, 1, 1) : c->rect;
      Destination d{0, int(std::lround(r.x * W)), int(std::lround(r.y * H)), int(std::lround(r.z * W)),
                    int(std::lround(r.w * H))};
      if (d.w > 0 && d.h > 0) RenderCamera(*c, d, m_renderer.renderScale());
    }
    RestoreState();
    m_lastDrawCalls = m_drawCalls;
  }

  Image RenderCameraToImage(Camera& cam, int width, int height) override {
    Image img(width, height);
    if (width <= 0 || height <= 0) return img;
    gpu::FlushDeletes();
    GLuint tex = 0, fbo = 0;
    glGenTextures(1, &tex);
    glBindTexture(GL_TEXTURE_2D, tex);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, width, height, 0, GL_RGBA, GL_UNSIGNED_BYTE, nullptr);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    glGenFramebuffers(1, &fbo);
    glBindFramebuffer(GL_FRAMEBUFFER, fbo);
    glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, tex, 0);
    if (glCheckFramebufferStatus(GL_FRAMEBUFFER) == GL_FRAMEBUFFER_COMPLETE) {
      const int saved = m_drawCalls;
      RenderCamera(cam, {fbo, 0, 0, width, height}, 1.0f);
      m_drawCalls = saved;
      std::vector<uint8_t> raw(img.pixels.size());
      glBindFramebuffer(GL_READ_FRAMEBUFFER, fbo);
      glPixelStorei(GL_PACK_ALIGNMENT, 1);
      glReadPixels(0, 0, width, height, GL_RGBA, GL_UNSIGNED_BYTE, raw.data());
      const size_t row = size_t(width) * 4;
      for (int y = 0; y < height; ++y) std::memcpy(img.at(0, y), raw.data() + (height - 1 - y) * row, row);
    } else {
      log::Error("Renderer: could not make a %dx%d read-back target", width, height);
    }
    glDeleteFramebuffers(1, &fbo);
    glDeleteTextures(1, &tex);
    RestoreState();
    return img;
  }

 private:
  // ---- resources --------------------------------------------------------------------------------
  TexturePtr Solid(uint8_t r, uint8_t g, uint8_t b, uint8_t a, bool srgb) {
    auto t = std::make_shared<Texture>(1, 1);
    t->pixels = {r, g, b, a};
    t->srgb = srgb;
    t->mipmaps = false;
    return t;
  }

  Program Link(const char* vs, const char* fs, const std::vector<std::string>& defines) {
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
    for (auto& [n, u] : units)
      if (GLint l = glGetUniformLocation(prog.id, n); l >= 0) glUniform1i(l, u);
    for (int i = 0; i < 4; ++i) {
      if (GLint l = glGetUniformLocation(prog.id, kDetailMaps[i]); l >= 0) glUniform1i(l, kUnitDetail + i);
      if (GLint l = glGetUniformLocation(prog.id, kDetailNormals[i]); l >= 0) glUniform1i(l, kUnitDetailNormal + i);
    }
    return prog;
  }

  Program* SurfaceProgram(uint32_t variant) {
    auto it = m_programs.find(variant);
    if (it != m_programs.end()) return it->second.id ? &it->second : nullptr;
    std::vector<std::string> defs;
    for (auto& [bit, name] : kDefines)
      if (variant & bit) defs.push_back(name);
    Program p = Link(shaders::kSurfaceVertex, shaders::kSurfaceFragment, defs);
    auto& slot = m_programs[variant] = std::move(p);
    return slot.id ? &slot : nullptr;
  }

  void Upload(const Texture& t) {
    if (t.gpu.external) return;
    if (t.gpu.generation == m_generation && t.gpu.version == t.version() && t.gpu.id) return;
    if (t.gpu.generation != m_generation || !t.gpu.id) {
      glGenTextures(1, &t.gpu.id);
      t.gpu.generation = m_generation;
    }
    glBindTexture(GL_TEXTURE_2D, t.gpu.id);
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    const bool ok = t.width > 0 && t.height > 0 && t.pixels.size() >= size_t(t.width) * t.height * 4;
    const uint8_t fallback[4] = {255, 0, 255, 255};
    glTexImage2D(GL_TEXTURE_2D, 0, t.srgb ? GL_SRGB8_ALPHA8 : GL_RGBA8, ok ? t.width : 1, ok ? t.height : 1, 0,
                 GL_RGBA, GL_UNSIGNED_BYTE, ok ? t.pixels.data() : fallback);
    const GLint wrap = t.wrap == TextureWrap::Repeat ? GL_REPEAT : GL_CLAMP_TO_EDGE;
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, wrap);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, wrap);
    const bool mips = t.mipmaps && t.filter == TextureFilter::Trilinear;
    if (mips) glGenerateMipmap(GL_TEXTURE_2D);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER,
                    t.filter == TextureFilter::Point ? GL_NEAREST : mips ? GL_LINEAR_MIPMAP_LINEAR : GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, t.filter == TextureFilter::Point ? GL_NEAREST : GL_LINEAR);
    t.gpu.version = t.version();
  }

  void BindTexture(int unit, const Texture* t, const TexturePtr& fallback) {
    if (!t || (t->gpu.external && (!t->gpu.id || t->gpu.generation != m_generation))) t = fallback.get();
    glActiveTexture(GL_TEXTURE0 + unit);
    Upload(*t);
    glBindTexture(GL_TEXTURE_2D, t->gpu.id);
  }

  // Texture units are shared by all programs, so their cache is global, not per program.
  void BindMaterialTextures(const Material& m) {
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

  void SetupAttributes() {
    const GLsizei stride = sizeof(GpuVertex);
    auto f = [&](GLuint loc, int n, GLenum type, GLboolean norm, size_t off) {
      glEnableVertexAttribArray(loc);
      glVertexAttribPointer(loc, n, type, norm, stride, reinterpret_cast<void*>(off));
    };
    f(0, 3, GL_FLOAT, GL_FALSE, offsetof(GpuVertex, p));
    f(1, 3, GL_FLOAT, GL_FALSE, offsetof(GpuVertex, n));
    f(2, 2, GL_FLOAT, GL_FALSE, offsetof(GpuVertex, uv));
    f(3, 4, GL_FLOAT, GL_FALSE, offsetof(GpuVertex, t));
    f(4, 4, GL_UNSIGNED_BYTE, GL_TRUE, offsetof(GpuVertex, color));
    glEnableVertexAttribArray(5);
    glVertexAttribIPointer(5, 4, GL_UNSIGNED_BYTE, stride, reinterpret_cast<void*>(offsetof(GpuVertex, bones)));
    f(6, 4, GL_FLOAT, GL_FALSE, offsetof(GpuVertex, w));
    glBindBuffer(GL_ARRAY_BUFFER, m_instanceVbo);
    for (int i = 0; i < 4; ++i) {
      glEnableVertexAttribArray(8 + i);
      glVertexAttribPointer(8 + i, 4, GL_FLOAT, GL_FALSE, sizeof(glm::mat4), reinterpret_cast<void*>(sizeof(glm::vec4) * i));
      glVertexAttribDivisor(8 + i, 1);
    }
  }

  static void Pack(const Mesh& m, std::vector<GpuVertex>& out) {
    out.resize(m.vertexCount());
    for (size_t i = 0; i < out.size(); ++i) {
      GpuVertex& v = out[i];
      v.p = m.positions[i];
      v.n = i < m.normals.size() ? m.normals[i] : glm::vec3(0, 1, 0);
      v.uv = i < m.uvs.size() ? m.uvs[i] : glm::vec2(0);
      v.t = i < m.tangents.size() ? m.tangents[i] : glm::vec4(1, 0, 0, 1);
      const glm::vec4 c = i < m.colors.size() ? glm::clamp(m.colors[i], 0.0f, 1.0f) : glm::vec4(1);
      for (int k = 0; k < 4; ++k) v.color[k] = uint8_t(std::lround(c[k] * 255));
      const glm::ivec4 b = i < m.boneIndices.size() ? m.boneIndices[i] : glm::ivec4(0);
      for (int k = 0; k < 4; ++k) v.bones[k] = uint8_t(std::clamp(b[k], 0, kHumanBoneCount - 1));
      v.w = i < m.boneWeights.size() ? m.boneWeights[i] : glm::vec4(1, 0, 0, 0);
    }
  }

  bool UploadMesh(const Mesh& m) {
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
    glBindVertexArray(m.gpu.vao);
    glBindBuffer(GL_ARRAY_BUFFER, m.gpu.vbo);
    glBufferData(GL_ARRAY_BUFFER, GLsizeiptr(verts.size() * sizeof(GpuVertex)), verts.data(), GL_STATIC_DRAW);
    SetupAttributes();
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, m.gpu.ebo);
    glBufferData(GL_ELEMENT_ARRAY_BUFFER, GLsizeiptr(m.indices.size() * 4), m.indices.data(), GL_STATIC_DRAW);
    glBindVertexArray(0);
    m.gpu.version = m.version();
    return true;
  }

  ShadowMap MakeShadowMap(int size) {
    ShadowMap s;
    s.size = size;
    glGenTextures(1, &s.depth);
    glBindTexture(GL_TEXTURE_2D, s.depth);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_DEPTH_COMPONENT24, size, size, 0, GL_DEPTH_COMPONENT, GL_UNSIGNED_INT, nullptr);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_COMPARE_MODE, GL_COMPARE_REF_TO_TEXTURE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_COMPARE_FUNC, GL_LEQUAL);
    glGenFramebuffers(1, &s.fbo);
    glBindFramebuffer(GL_FRAMEBUFFER, s.fbo);
    glFramebufferTexture2D(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_TEXTURE_2D, s.depth, 0);
    const GLenum none = GL_NONE;
    glDrawBuffers(1, &none);
    glReadBuffer(GL_NONE);
    return s;
  }
  void FreeShadow(ShadowMap& s) {
    if (s.fbo) glDeleteFramebuffers(1, &s.fbo);
    if (s.depth) glDeleteTextures(1, &s.depth);
    s = {};
  }

  Targets& TargetsFor(int w, int h, int samples) {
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
    glGenRenderbuffers(1, &t.depth);
    glBindRenderbuffer(GL_RENDERBUFFER, t.depth);
    glRenderbufferStorage(GL_RENDERBUFFER, GL_DEPTH24_STENCIL8, w, h);
    glGenFramebuffers(1, &t.fbo);
    glBindFramebuffer(GL_FRAMEBUFFER, t.fbo);
    glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, t.color, 0);
    glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_STENCIL_ATTACHMENT, GL_RENDERBUFFER, t.depth);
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
        t.msaaFbo = t.msaaColor = t.msaaDepth = 0;
        t.samples = 1;
      }
    }
    // Only a handful of sizes live at once; a window being resized would otherwise pile them up.
    if (m_targets.size() > 8) {
      for (auto& [k, old] : m_targets) FreeTargets(old);
      m_targets.clear();
    }
    return m_targets[key] = t;
  }
  void FreeTargets(Targets& t) {
    GLuint fbos[2] = {t.fbo, t.msaaFbo};
    glDeleteFramebuffers(2, fbos);
    GLuint rbs[3] = {t.depth, t.msaaColor, t.msaaDepth};
    glDeleteRenderbuffers(3, rbs);
    glDeleteTextures(1, &t.color);
  }

  GLuint RenderTextureFbo(RenderTexture& rt) {
    Texture& c = *rt.color;
    auto it = m_rtFbos.find(&rt);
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

  void RestoreState() {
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

  // ---- per camera -----------------------------------------------------------------------------
  struct LightSetup {
    const Light* sun = nullptr;
    glm::vec3 sunDir{0, -1, 0};
    glm::vec3 sunColor{0.0f};
    bool sunShadow = false;
    glm::mat4 sunMatrix{1.0f};
    glm::vec4 sunParams{0.0f};
    int count = 0;
    glm::vec4 pos[kMaxLights], color[kMaxLights], spot[kMaxLights], params[kMaxLights];
    bool spotShadow = false;
    glm::mat4 spotMatrix{1.0f};
    glm::vec4 spotParams{0.0f};
  };

  static uint32_t VariantOf(const Material& m, bool skinned) {
    uint32_t v = 0;
    const bool standard = m.shader == "Standard";
    if (standard || m.shader == "SimpleLit") v |= kLit;
    if (m.shader == "Reveal") v |= kReveal;
    if (standard && m.IsKeywordEnabled("_NORMALMAP") && m.GetTexture("_BumpMap")) v |= kNormalMap;
    if (m.IsKeywordEnabled("_EMISSION")) v |= kEmission;
    if (standard)
      for (const char* d : kDetailMaps)
        if (m.GetTexture(d)) v |= kDetail;
    if (m.IsKeywordEnabled("_DISSOLVE")) v |= kDissolve;
    if (skinned) v |= kSkinned;
    if (m.blend == BlendMode::Cutout) v |= kCutout;
    if (m.blend == BlendMode::Additive) v |= kAdditive;
    if (m.cull == CullMode::Off) v |= kCullOff;
    return v;
  }

  static bool IsTransparent(const Material& m) {
    return m.blend == BlendMode::Transparent || m.blend == BlendMode::Additive || m.shader == "Reveal";
  }

  void Collect(const Frustum& f, uint32_t mask, const glm::vec3& eye, bool casters, std::vector<DrawItem>& out) {
    out.clear();
    for (RendererBase* r : RenderRegistry::renderers) {
      if (!r->mesh || r->materials.empty()) continue;
      if (casters && !r->castShadows) continue;
      const GameObject* go = r->gameObject();
      if (!(mask & (1u << (go->layer & 31)))) continue;
      const Bounds b = r->worldBounds();
      if (!Visible(f, b)) continue;
      const glm::mat4& model = r->transform()->localToWorldMatrix();
      const float dist = glm::distance(eye, b.center());
      for (int s = 0; s < r->mesh->submeshCount(); ++s) {
        Material* m = r->materials[std::min<size_t>(s, r->materials.size() - 1)].get();
        if (!m || r->mesh->submeshes[s].indexCount == 0) continue;
        if (casters && IsTransparent(*m)) continue;
        out.push_back({r, r->mesh.get(), s, m, model, dist, VariantOf(*m, r->skinned())});
      }
    }
  }

  void SetFrameUniforms(Program& p, const glm::mat4& vp, const glm::vec3& eye, const LightSetup& L) {
    if (p.frameStamp == m_passStamp) return;
    p.frameStamp = m_passStamp;
    p.material = nullptr;
    const RenderSettings& rs = RenderSettings::Active();
    glUniformMatrix4fv(p.Loc("uViewProj"), 1, GL_FALSE, glm::value_ptr(vp));
    glUniform3fv(p.Loc("uCameraPos"), 1, glm::value_ptr(eye));
    glUniform1f(p.Loc("uExposure"), 1.0f);
    glUniform3fv(p.Loc("uSunDir"), 1, glm::value_ptr(L.sunDir));
    glUniform3fv(p.Loc("uSunColor"), 1, glm::value_ptr(L.sunColor));
    glUniform1i(p.Loc("uSunShadowOn"), L.sunShadow ? 1 : 0);
    glUniformMatrix4fv(p.Loc("uSunShadowMatrix"), 1, GL_FALSE, glm::value_ptr(L.sunMatrix));
    glUniform4fv(p.Loc("uSunShadowParams"), 1, glm::value_ptr(L.sunParams));
    glUniform1i(p.Loc("uLightCount"), L.count);
    if (L.count > 0) {
      glUniform4fv(p.Loc("uLightPos[0]"), L.count, glm::value_ptr(L.pos[0]));
      glUniform4fv(p.Loc("uLightColor[0]"), L.count, glm::value_ptr(L.color[0]));
      glUniform4fv(p.Loc("uLightSpot[0]"), L.count, glm::value_ptr(L.spot[0]));
      glUniform4fv(p.Loc("uLightParams[0]"), L.count, glm::value_ptr(L.params[0]));
    }
    glUniformMatrix4fv(p.Loc("uSpotShadowMatrix"), 1, GL_FALSE, glm::value_ptr(L.spotMatrix));
    glUniform4fv(p.Loc("uSpotShadowParams"), 1, glm::value_ptr(L.spotParams));
    const float amb = rs.ambientIntensity;
    glUniform3fv(p.Loc("uAmbientSky"), 1, glm::value_ptr(ToLinear(rs.ambientSky) * amb));
    glUniform3fv(p.Loc("uAmbientEquator"), 1, glm::value_ptr(ToLinear(rs.ambientEquator) * amb));
    glUniform3fv(p.Loc("uAmbientGround"), 1, glm::value_ptr(ToLinear(rs.ambientGround) * amb));
    const glm::vec4 fog(float(rs.fog), rs.fogDensity, rs.fogStart, rs.fogEnd);
    glUniform4fv(p.Loc("uFog"), 1, glm::value_ptr(fog));
    glUniform3fv(p.Loc("uFogColor"), 1, glm::value_ptr(glm::vec3(rs.fogColor)));
  }

  void SetMaterialUniforms(Program& p, const Material& m) {
    if (p.material == &m && p.materialVersion == m.version()) return;
    p.material = &m;
    p.materialVersion = m.version();
    const glm::vec4 base = m.GetColor("_BaseColor");
    glUniform4fv(p.Loc("_BaseColor"), 1, glm::value_ptr(glm::vec4(ToLinear(base), base.a)));
    glUniform4fv(p.Loc("_BaseMap_ST"), 1, glm::value_ptr(m.TextureST("_BaseMap")));
    glUniform1f(p.Loc("_Cutoff"), m.GetFloat("_Cutoff", 0.5f));
    glUniform1f(p.Loc("_Smoothness"), m.GetFloat("_Smoothness", 0.3f));
    glUniform1f(p.Loc("_Metallic"), m.GetFloat("_Metallic", 0.0f));
    glUniform1f(p.Loc("_BumpScale"), m.GetFloat("_BumpScale", 1.0f));
    const glm::vec4 em = m.GetColor("_EmissionColor", glm::vec4(0, 0, 0, 1));
    glUniform4fv(p.Loc("_EmissionColor"), 1, glm::value_ptr(glm::vec4(ToLinear(em), 1)));
    glUniform1f(p.Loc("_DetailNormalScale"), m.GetFloat("_DetailNormalScale", 1.0f));
    for (int i = 0; i < 4; ++i) {
      const std::string st = std::string(kDetailMaps[i]) + "_ST";
      glUniform4fv(p.Loc(st), 1, glm::value_ptr(m.TextureST(kDetailMaps[i])));
    }
    glUniform1f(p.Loc("_DissolveAmount"), m.GetFloat("_DissolveAmount", 0.0f));
    const glm::vec4 edge = m.GetColor("_DissolveEdgeColor", glm::vec4(0.3f, 0.9f, 1.0f, 1));
    glUniform4fv(p.Loc("_DissolveEdgeColor"), 1, glm::value_ptr(glm::vec4(ToLinear(edge), 1)));
    glUniform1f(p.Loc("_DissolveEdgeWidth"), m.GetFloat("_DissolveEdgeWidth", 0.06f));
    glUniform1f(p.Loc("_DissolveScale"), m.GetFloat("_DissolveScale", 6.0f));
    glUniform4fv(p.Loc("_LightPosition"), 1, glm::value_ptr(m.GetVector("_LightPosition", glm::vec4(0, -1000, 0, 0))));
    glUniform1f(p.Loc("_LightRadius"), m.GetFloat("_LightRadius", 1.5f));
    glUniform4fv(p.Loc("_LightColor"), 1, glm::value_ptr(m.GetColor("_LightColor", glm::vec4(1, 0, 1, 1))));
    glUniform1f(p.Loc("_LightFalloff"), m.GetFloat("_LightFalloff", 2.0f));
  }

  void ApplyRasterState(const Material& m, bool depthPass) {
    if (m.cull == CullMode::Off)
      glDisable(GL_CULL_FACE);
    else
      glEnable(GL_CULL_FACE);
    if (depthPass) return;
    switch (m.blend) {
      case BlendMode::Opaque:
      case BlendMode::Cutout:
        if (m.shader == "Reveal") {
          glEnable(GL_BLEND);
          glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
          glDepthMask(GL_FALSE);
        } else {
          glDisable(GL_BLEND);
          glDepthMask(GL_TRUE);
        }
        break;
      case BlendMode::Transparent:
        glEnable(GL_BLEND);
        glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
        glDepthMask(GL_FALSE);
        break;
      case BlendMode::Additive:
        glEnable(GL_BLEND);
        glBlendFunc(GL_SRC_ALPHA, GL_ONE);
        glDepthMask(GL_FALSE);
        break;
    }
  }

  // Draws items in order; runs of one mesh, submesh and material without skinning go as one
  // instanced call.
  void DrawItems(std::vector<DrawItem>& items, const glm::mat4& vp, const glm::vec3& eye, const LightSetup& L,
                 bool depthPass, bool allowInstancing) {
    std::vector<glm::mat4> instances;
    for (size_t i = 0; i < items.size();) {
      DrawItem& it = items[i];
      size_t j = i + 1;
      if (allowInstancing && !it.renderer->skinned())
        while (j < items.size() && items[j].mesh == it.mesh && items[j].submesh == it.submesh &&
               items[j].material == it.material && !items[j].renderer->skinned() &&
               items[j].renderer->receiveShadows == it.renderer->receiveShadows)
          ++j;
      const size_t run = j - i;
      uint32_t variant = it.variant | (run > 1 ? kInstanced : 0u);
      if (depthPass) variant = (variant & (kSkinned | kInstanced | kDissolve | kCutout | kCullOff)) | kDepthOnly;
      Program* p = SurfaceProgram(variant);
      if (!p || !UploadMesh(*it.mesh)) {
        i = j;
        continue;
      }
      glUseProgram(p->id);
      SetFrameUniforms(*p, vp, eye, L);
      SetMaterialUniforms(*p, *it.material);
      BindMaterialTextures(*it.material);
      ApplyRasterState(*it.material, depthPass);
      glUniform1i(p->Loc("uReceiveShadows"), it.renderer->receiveShadows ? 1 : 0);
      if (it.renderer->skinned()) {
        const auto& pal = static_cast<SkinnedMeshRenderer*>(it.renderer)->palette();
        glUniformMatrix4fv(p->Loc("uBones[0]"), kHumanBoneCount, GL_FALSE, glm::value_ptr(pal[0]));
      }
      glBindVertexArray(it.mesh->gpu.vao);
      const SubMesh& sm = it.mesh->submeshes[it.submesh];
      const void* offset = reinterpret_cast<const void*>(size_t(sm.indexStart) * 4);
      if (run > 1) {
        instances.clear();
        for (size_t k = i; k < j; ++k) instances.push_back(items[k].model);
        glBindBuffer(GL_ARRAY_BUFFER, m_instanceVbo);
        if (instances.size() > m_instanceCapacity) {
          m_instanceCapacity = instances.size() * 2;
          glBufferData(GL_ARRAY_BUFFER, GLsizeiptr(m_instanceCapacity * sizeof(glm::mat4)), nullptr, GL_STREAM_DRAW);
        }
        glBufferSubData(GL_ARRAY_BUFFER, 0, GLsizeiptr(instances.size() * sizeof(glm::mat4)), instances.data());
        glDrawElementsInstanced(GL_TRIANGLES, GLsizei(sm.indexCount), GL_UNSIGNED_INT, offset, GLsizei(run));
      } else {
        glUniformMatrix4fv(p->Loc("uModel"), 1, GL_FALSE, glm::value_ptr(it.model));
        glDrawElements(GL_TRIANGLES, GLsizei(sm.indexCount), GL_UNSIGNED_INT, offset);
      }
      ++m_drawCalls;
      i = j;
    }
  }

  void SortOpaque(std::vector<DrawItem>& items) {
    std::sort(items.begin(), items.end(), [](const DrawItem& a, const DrawItem& b) {
      if (a.material->renderQueue != b.material->renderQueue) return a.material->renderQueue < b.material->renderQueue;
      if (a.variant != b.variant) return a.variant < b.variant;
      if (a.material != b.material) return a.material < b.material;
      if (a.mesh != b.mesh) return a.mesh < b.mesh;
      if (a.submesh != b.submesh) return a.submesh < b.submesh;
      return a.distance < b.distance;
    });
  }

  void RenderShadowMap(ShadowMap& map, int size, const glm::mat4& lightVP, float slope) {
    if (map.size != size) {
      FreeShadow(map);
      map = MakeShadowMap(size);
    }
    glBindFramebuffer(GL_FRAMEBUFFER, map.fbo);
    glViewport(0, 0, size, size);
    glDepthMask(GL_TRUE);
    glClear(GL_DEPTH_BUFFER_BIT);
    glEnable(GL_DEPTH_TEST);
    glDepthFunc(GL_LEQUAL);
    glEnable(GL_POLYGON_OFFSET_FILL);
    glPolygonOffset(slope, 2.0f);
    std::vector<DrawItem> casters;
    const Frustum f = FrustumOf(lightVP);
    Collect(f, 0xffffffffu, glm::vec3(0), true, casters);
    SortOpaque(casters);
    LightSetup none;
    ++m_passStamp;
    DrawItems(casters, lightVP, glm::vec3(0), none, true, true);
    glDisable(GL_POLYGON_OFFSET_FILL);
  }

  LightSetup SetupLights(const Camera& cam, const Frustum& viewFrustum, const glm::mat4& view, const glm::mat4& proj) {
    LightSetup L;
    const QualityPreset& q = m_renderer.preset();
    const glm::vec3 eye = cam.transform()->position();
    for (Light* l : RenderRegistry::lights) {
      if (l->type != LightType::Directional || !l->isActiveAndEnabled()) continue;
      if (!L.sun || l->intensity > L.sun->intensity) L.sun = l;
    }
    if (L.sun) {
      L.sunDir = glm::normalize(L.sun->transform()->forward());
      L.sunColor = ToLinear(L.sun->color) * L.sun->intensity;
      if (L.sun->shadows && q.shadowMapSize > 0) {
        // Fit the shadow map around the near part of the view as a sphere, snapped to texels.
        const float farD = std::min(cam.farClipPlane, q.shadowDistance);
        const glm::mat4 invVP = glm::inverse(proj * view);
        const float nearZ = -1.0f;
        const glm::vec4 fz = proj * glm::vec4(0, 0, farD, 1);
        const float farZ = fz.z / fz.w;
        glm::vec3 corners[8];
        glm::vec3 centre(0.0f);
        for (int i = 0; i < 8; ++i) {
          glm::vec4 c = invVP * glm::vec4(i & 1 ? 1 : -1, i & 2 ? 1 : -1, i & 4 ? farZ : nearZ, 1);
          corners[i] = glm::vec3(c) / c.w;
          centre += corners[i] / 8.0f;
        }
        float radius = 0;
        for (auto& c : corners) radius = std::max(radius, glm::distance(c, centre));
        radius = std::ceil(radius);
        const glm::vec3 up = std::abs(L.sunDir.y) > 0.99f ? glm::vec3(0, 0, 1) : glm::vec3(0, 1, 0);
        const glm::mat4 rot = glm::lookAtLH(glm::vec3(0), L.sunDir, up);
        const int size = q.shadowMapSize;
        const float texel = 2 * radius / size;
        glm::vec3 cl = glm::vec3(rot * glm::vec4(centre, 1));
        cl.x = std::floor(cl.x / texel) * texel;
        cl.y = std::floor(cl.y / texel) * texel;
        centre = glm::vec3(glm::inverse(rot) * glm::vec4(cl, 1));
        const float back = radius + 60.0f;
        const glm::mat4 lv = glm::lookAtLH(centre - L.sunDir * back, centre, up);
        const glm::mat4 lp = glm::orthoLH_NO(-radius, radius, -radius, radius, 0.1f, back + radius + 10.0f);
        L.sunMatrix = lp * lv;
        RenderShadowMap(m_sunShadow, size, L.sunMatrix, 1.5f);
        L.sunShadow = true;
        L.sunParams = {L.sun->shadowStrength, 1.0f / size, texel * 1.5f, L.sun->shadowBias * 0.1f};
      }
    }
    // Spot and point lights: those that touch the view, nearest first.
    std::vector<const Light*> local;
    for (Light* l : RenderRegistry::lights) {
      if (l->type == LightType::Directional || !l->isActiveAndEnabled() || l->intensity <= 0) continue;
      if (!(cam.cullingMask & (1u << (l->gameObject()->layer & 31)))) continue;
      if (!Visible(viewFrustum, l->transform()->position(), l->range)) continue;
      local.push_back(l);
    }
    std::sort(local.begin(), local.end(), [&](const Light* a, const Light* b) {
      return glm::distance(a->transform()->position(), eye) - a->range <
             glm::distance(b->transform()->position(), eye) - b->range;
    });
    const int maxLights = std::min(kMaxLights, q.maxLights);
    const Light* shadowSpot = nullptr;
    for (const Light* l : local) {
      if (L.count >= maxLights) break;
      const int i = L.count++;
      const glm::vec3 p = l->transform()->position();
      const bool spot = l->type == LightType::Spot;
      L.pos[i] = glm::vec4(p, std::max(l->range, 0.01f));
      L.color[i] = glm::vec4(ToLinear(l->color) * l->intensity, spot ? 1.0f : 0.0f);
      const float outer = glm::radians(std::clamp(l->spotAngle, 1.0f, 179.0f)) * 0.5f;
      const float inner = std::min(glm::radians(std::clamp(l->innerSpotAngle, 0.0f, 179.0f)) * 0.5f, outer * 0.98f);
      L.spot[i] = glm::vec4(glm::normalize(l->transform()->forward()), std::cos(outer));
      const bool casts = spot && l->shadows && !shadowSpot && q.shadowMapSize > 0;
      L.params[i] = glm::vec4(std::cos(inner), casts ? 1.0f : 0.0f, 0, 0);
      if (casts) {
        shadowSpot = l;
        const glm::vec3 fwd = glm::normalize(l->transform()->forward());
        const glm::vec3 up = std::abs(fwd.y) > 0.99f ? glm::vec3(0, 0, 1) : glm::vec3(0, 1, 0);
        const glm::mat4 sv = glm::lookAtLH(p, p + fwd, up);
        const glm::mat4 sp = glm::perspectiveLH_NO(outer * 2.0f + 0.05f, 1.0f, 0.05f, l->range);
        L.spotMatrix = sp * sv;
        const int size = std::max(256, q.shadowMapSize / 2);
        RenderShadowMap(m_spotShadow, size, L.spotMatrix, 1.0f);
        L.spotShadow = true;
        L.spotParams = {l->shadowStrength, 1.0f / size, 0.006f, l->shadowBias * 0.05f};
      }
    }
    return L;
  }

  void DrawSky(const glm::mat4& vp, const LightSetup& L) {
    const RenderSettings& rs = RenderSettings::Active();
    glDisable(GL_DEPTH_TEST);
    glDepthMask(GL_FALSE);
    glDisable(GL_BLEND);
    glDisable(GL_CULL_FACE);
    Program& p = m_skyProgram;
    glUseProgram(p.id);
    glUniformMatrix4fv(p.Loc("uInvViewProj"), 1, GL_FALSE, glm::value_ptr(glm::inverse(vp)));
    glUniform3fv(p.Loc("uSkyTop"), 1, glm::value_ptr(glm::vec3(rs.skyTop)));
    glUniform3fv(p.Loc("uSkyHorizon"), 1, glm::value_ptr(glm::vec3(rs.skyHorizon)));
    glUniform3fv(p.Loc("uSkyBottom"), 1, glm::value_ptr(glm::vec3(rs.skyBottom)));
    glUniform3fv(p.Loc("uSunDir"), 1, glm::value_ptr(L.sunDir));
    const glm::vec3 sunDisplay = L.sun ? glm::min(glm::vec3(L.sun->color) * 1.2f + 0.2f, glm::vec3(1)) : glm::vec3(1);
    glUniform3fv(p.Loc("uSunDisplay"), 1, glm::value_ptr(sunDisplay));
    glUniform1f(p.Loc("uSunSize"), L.sun ? rs.sunSize : 0.0f);
    glBindVertexArray(m_emptyVao);
    glDrawArrays(GL_TRIANGLES, 0, 3);
    ++m_drawCalls;
  }

  // Lines and trails as camera-facing ribbons, built on the CPU each frame.
  void DrawRibbons(const Camera& cam, const glm::mat4& vp, const LightSetup& L) {
    const glm::vec3 eye = cam.transform()->position();
    struct Ribbon {
      std::vector<glm::vec3> pts;
      std::vector<float> widths;
      std::vector<glm::vec4> colors;
      const Material* material;
      bool additive;
    };
    std::vector<Ribbon> ribbons;
    for (LineRenderer* l : RenderRegistry::lines) {
      if (!(cam.cullingMask & (1u << (l->gameObject()->layer & 31))) || l->positions.size() < 2) continue;
      Ribbon r;
      r.pts = l->WorldPositions();
      if (l->loop) r.pts.push_back(r.pts.front());
      const size_t n = r.pts.size();
      for (size_t i = 0; i < n; ++i) {
        const float t = n > 1 ? float(i) / float(n - 1) : 0.0f;
        r.widths.push_back(glm::mix(l->startWidth, l->endWidth, t));
        r.colors.push_back(glm::mix(l->startColor, l->endColor, t));
      }
      r.material = l->material.get();
      r.additive = l->additive;
      ribbons.push_back(std::move(r));
    }
    for (TrailRenderer* tr : RenderRegistry::trails) {
      if (!(cam.cullingMask & (1u << (tr->gameObject()->layer & 31))) || tr->points().size() < 2) continue;
      Ribbon r;
      // Newest point first: width and colour run from start (the head) to end (the tail).
      for (auto it = tr->points().rbegin(); it != tr->points().rend(); ++it) {
        const float t = std::clamp(tr->Age(*it) / std::max(tr->time, 1e-4f), 0.0f, 1.0f);
        r.pts.push_back(it->position);
        r.widths.push_back(glm::mix(tr->startWidth, tr->endWidth, t));
        r.colors.push_back(glm::mix(tr->startColor, tr->endColor, t));
      }
      r.material = tr->material.get();
      r.additive = tr->additive;
      ribbons.push_back(std::move(r));
    }
    if (ribbons.empty()) return;
    if (!m_lineVao) {
      glGenVertexArrays(1, &m_lineVao);
      glGenBuffers(1, &m_lineVbo);
      glGenBuffers(1, &m_lineEbo);
      glBindVertexArray(m_lineVao);
      glBindBuffer(GL_ARRAY_BUFFER, m_lineVbo);
      SetupAttributes();
      glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, m_lineEbo);
    }
    static const Material kDefaultLine("Unlit", "Line");
    Program* p = SurfaceProgram(0);
    Program* pa = SurfaceProgram(kAdditive);
    if (!p || !pa) return;
    glEnable(GL_DEPTH_TEST);
    glDepthMask(GL_FALSE);
    glDisable(GL_CULL_FACE);
    glEnable(GL_BLEND);
    glBindVertexArray(m_lineVao);
    std::vector<GpuVertex> verts;
    std::vector<uint32_t> idx;
    for (Ribbon& r : ribbons) {
      verts.clear();
      idx.clear();
      const size_t n = r.pts.size();
      for (size_t i = 0; i < n; ++i) {
        const glm::vec3 dir = glm::normalize(r.pts[std::min(i + 1, n - 1)] - r.pts[i > 0 ? i - 1 : 0] + glm::vec3(1e-6f));
        const glm::vec3 toEye = glm::normalize(eye - r.pts[i]);
        glm::vec3 side = glm::cross(dir, toEye);
        side = glm::length(side) > 1e-6f ? glm::normalize(side) : glm::vec3(1, 0, 0);
        const float u = n > 1 ? float(i) / float(n - 1) : 0.0f;
        for (int s = 0; s < 2; ++s) {
          GpuVertex v{};
          v.p = r.pts[i] + side * (s ? 0.5f : -0.5f) * r.widths[i];
          v.n = toEye;
          v.uv = {u, float(s)};
          v.t = glm::vec4(dir, 1);
          for (int k = 0; k < 4; ++k) v.color[k] = uint8_t(std::lround(std::clamp(r.colors[i][k], 0.0f, 1.0f) * 255));
          v.w = {1, 0, 0, 0};
          verts.push_back(v);
        }
        if (i + 1 < n) {
          const uint32_t a = uint32_t(i * 2);
          idx.insert(idx.end(), {a, a + 1, a + 3, a, a + 3, a + 2});
        }
      }
      glBindBuffer(GL_ARRAY_BUFFER, m_lineVbo);
      glBufferData(GL_ARRAY_BUFFER, GLsizeiptr(verts.size() * sizeof(GpuVertex)), verts.data(), GL_STREAM_DRAW);
      glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, m_lineEbo);
      glBufferData(GL_ELEMENT_ARRAY_BUFFER, GLsizeiptr(idx.size() * 4), idx.data(), GL_STREAM_DRAW);
      Program& prog = r.additive ? *pa : *p;
      glUseProgram(prog.id);
      SetFrameUniforms(prog, vp, eye, L);
      SetMaterialUniforms(prog, r.material ? *r.material : kDefaultLine);
      BindMaterialTextures(r.material ? *r.material : kDefaultLine);
      glUniformMatrix4fv(prog.Loc("uModel"), 1, GL_FALSE, glm::value_ptr(glm::mat4(1.0f)));
      glBlendFunc(GL_SRC_ALPHA, r.additive ? GL_ONE : GL_ONE_MINUS_SRC_ALPHA);
      glDrawElements(GL_TRIANGLES, GLsizei(idx.size()), GL_UNSIGNED_INT, nullptr);
      ++m_drawCalls;
    }
  }

  const ColorAdjustments* AdjustmentsFor(const Camera& cam) {
    if (auto* own = cam.gameObject()->GetComponent<ColorAdjustments>(); own && own->isActiveAndEnabled()) return own;
    for (ColorAdjustments* c : RenderRegistry::colorAdjustments)
      if (!c->gameObject()->GetComponent<Camera>()) return c;
    return nullptr;
  }

  void RenderCamera(Camera& cam, const Destination& dest, float scale) {
    const int sw = std::max(1, int(std::lround(dest.w * scale))), sh = std::max(1, int(std::lround(dest.h * scale)));
    const float aspect = float(dest.w) / float(std::max(dest.h, 1));
    const glm::mat4 view = cam.ViewMatrix(), proj = cam.ProjectionMatrix(aspect), vp = proj * view;
    const Frustum frustum = FrustumOf(vp);
    const glm::vec3 eye = cam.transform()->position();
    m_texMaterial = nullptr;
    const LightSetup L = SetupLights(cam, frustum, view, proj);
    ++m_passStamp;
    m_texMaterial = nullptr;

    const bool overlay = cam.clearFlags == CameraClear::DepthOnly || cam.clearFlags == CameraClear::Nothing;
    Targets* t = nullptr;
    if (overlay) {
      // Drawn straight over what the earlier cameras left in the destination.
      glBindFramebuffer(GL_FRAMEBUFFER, dest.fbo);
      glViewport(dest.x, dest.y, dest.w, dest.h);
      glEnable(GL_SCISSOR_TEST);
      glScissor(dest.x, dest.y, dest.w, dest.h);
      glDepthMask(GL_TRUE);
      if (cam.clearFlags == CameraClear::DepthOnly) glClear(GL_DEPTH_BUFFER_BIT);
      glDisable(GL_SCISSOR_TEST);
    } else {
      t = &TargetsFor(sw, sh, m_renderer.preset().msaa);
      glBindFramebuffer(GL_FRAMEBUFFER, t->samples > 1 ? t->msaaFbo : t->fbo);
      glViewport(0, 0, sw, sh);
      glDepthMask(GL_TRUE);
      const glm::vec4 bg = cam.backgroundColor;
      glClearColor(bg.r, bg.g, bg.b, 1);
      glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
      if (cam.clearFlags == CameraClear::Sky) DrawSky(vp, L);
    }
    glActiveTexture(GL_TEXTURE0 + kUnitSunShadow);
    glBindTexture(GL_TEXTURE_2D, L.sunShadow ? m_sunShadow.depth : m_noShadow.depth);
    glActiveTexture(GL_TEXTURE0 + kUnitSpotShadow);
    glBindTexture(GL_TEXTURE_2D, L.spotShadow ? m_spotShadow.depth : m_noShadow.depth);

    glEnable(GL_DEPTH_TEST);
    glDepthFunc(GL_LEQUAL);
    glFrontFace(GL_CW);  // left-handed world: outward faces wind clockwise on screen
    glCullFace(GL_BACK);
    Collect(frustum, cam.cullingMask, eye, false, m_items);
    std::vector<DrawItem> opaque, transparent;
    for (auto& it : m_items) (IsTransparent(*it.material) ? transparent : opaque).push_back(it);
    SortOpaque(opaque);
    DrawItems(opaque, vp, eye, L, false, true);
    std::stable_sort(transparent.begin(), transparent.end(), [](const DrawItem& a, const DrawItem& b) {
      if (a.material->renderQueue != b.material->renderQueue) return a.material->renderQueue < b.material->renderQueue;
      return a.distance > b.distance;
    });
    DrawItems(transparent, vp, eye, L, false, false);
    DrawRibbons(cam, vp, L);
    glDepthMask(GL_TRUE);
    glDisable(GL_CULL_FACE);
    glFrontFace(GL_CCW);
    if (overlay) return;

    if (t->samples > 1) {
      glBindFramebuffer(GL_READ_FRAMEBUFFER, t->msaaFbo);
      glBindFramebuffer(GL_DRAW_FRAMEBUFFER, t->fbo);
      glBlitFramebuffer(0, 0, sw, sh, 0, 0, sw, sh, GL_COLOR_BUFFER_BIT, GL_NEAREST);
    }
    // Post: colour adjustments while copying into the destination.
    const ColorAdjustments* adj = AdjustmentsFor(cam);
    glBindFramebuffer(GL_FRAMEBUFFER, dest.fbo);
    glViewport(dest.x, dest.y, dest.w, dest.h);
    glDisable(GL_DEPTH_TEST);
    glDisable(GL_BLEND);
    Program& p = m_postProgram;
    glUseProgram(p.id);
    glActiveTexture(GL_TEXTURE0);
    glBindTexture(GL_TEXTURE_2D, t->color);
    m_texMaterial = nullptr;
    glUniform4f(p.Loc("uSourceRect"), 0, 0, 1, 1);
    const float sat = adj ? std::clamp(adj->saturation, -100.0f, 100.0f) : 0.0f;
    const float con = adj ? std::clamp(adj->contrast, -100.0f, 100.0f) : 0.0f;
    glUniform1f(p.Loc("uSaturation"), 1.0f + sat / 100.0f);
    glUniform1f(p.Loc("uContrast"), 1.0f + con / 100.0f);
    glUniform1f(p.Loc("uExposure"), adj ? std::exp2(adj->postExposure) : 1.0f);
    glUniform4fv(p.Loc("uArea"), 1, glm::value_ptr(adj ? adj->area : glm::vec4(0, 0, 1, 1)));
    glUniform3fv(p.Loc("uFilter"), 1, glm::value_ptr(adj ? glm::vec3(adj->colorFilter) : glm::vec3(1)));
    glBindVertexArray(m_emptyVao);
    glDrawArrays(GL_TRIANGLES, 0, 3);
    ++m_drawCalls;
  }

  Renderer& m_renderer;
  uint32_t m_generation = 0;
  std::string m_deviceName;
  std::map<uint32_t, Program> m_programs;
  Program m_skyProgram, m_postProgram;
  std::map<uint64_t, Targets> m_targets;
  std::map<const RenderTexture*, std::pair<GLuint, GLuint>> m_rtFbos;
  ShadowMap m_sunShadow, m_spotShadow, m_noShadow;
  GLuint m_emptyVao = 0, m_instanceVbo = 0;
  size_t m_instanceCapacity = 0;
  GLuint m_lineVao = 0, m_lineVbo = 0, m_lineEbo = 0;
  TexturePtr m_white, m_flatNormal, m_clear;
  std::vector<DrawItem> m_items;
  const Material* m_texMaterial = nullptr;
  uint64_t m_texVersion = 0;
  uint64_t m_passStamp = 0;
  int m_drawCalls = 0, m_lastDrawCalls = 0;
};

}  // namespace

std::unique_ptr<RenderDevice> MakeGLDevice(Renderer& renderer) { return std::make_unique<GLDevice>(renderer); }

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
  if (!build(shaders::kFullscreenVertex, shaders::kSkyFragment, {}, "sky")) return false;
  if (!build(shaders::kFullscreenVertex, shaders::kPostFragment, {}, "post")) return false;
  // Every keyword alone on the lit and the unlit path, then everything at once.
  std::vector<std::vector<std::string>> variants = {{}, {"LIT"}};
  for (auto& [bit, name] : kDefines) {
    variants.push_back({name});
    variants.push_back({"LIT", name});
  }
  variants.push_back({"LIT", "NORMALMAP", "EMISSION", "DETAIL", "DISSOLVE", "SKINNED", "CUTOUT", "CULL_OFF"});
  variants.push_back({"LIT", "INSTANCED", "NORMALMAP", "DETAIL"});
  variants.push_back({"DEPTH_ONLY", "SKINNED", "DISSOLVE", "CUTOUT"});
  for (const auto& defs : variants) {
    std::string what = "surface";
    for (const auto& d : defs) what += " " + d;
    if (!build(shaders::kSurfaceVertex, shaders::kSurfaceFragment, defs, what)) return false;
  }
  return true;
}

}  // namespace bg

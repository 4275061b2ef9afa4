#pragma once
// The OpenGL device's class and the types its three sources share. Platform-internal: only
// gl_device.cpp (frame entry points), gl_resources.cpp (buffers, textures, render targets, shadow
// maps, programs) and gl_passes.cpp (the per-camera passes) include it.
#include <GL/gl.h>
#include <GL/glext.h>

#include <array>
#include <cstdint>
#include <map>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

#include <glm/glm.hpp>

#include "platform/render/camera.h"
#include "platform/render/gl_device.h"
#include "platform/render/light.h"
#include "platform/render/material.h"
#include "platform/render/mesh.h"
#include "platform/render/renderer_base.h"
#include "platform/render/texture.h"

namespace bg {
class ColorAdjustments;
}

namespace bg::gldev {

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
  kSunShadow = 1u << 12,   // receives the sun's shadow this frame
  kSpotShadow = 1u << 13,  // lit by the spot that casts a shadow this frame
  kLowQuality = 1u << 14,  // the low preset's cheaper lighting
};
inline constexpr std::pair<uint32_t, const char*> kDefines[] = {
    {kLit, "LIT"},           {kReveal, "REVEAL"},     {kNormalMap, "NORMALMAP"}, {kEmission, "EMISSION"},
    {kDetail, "DETAIL"},     {kDissolve, "DISSOLVE"}, {kSkinned, "SKINNED"},     {kInstanced, "INSTANCED"},
    {kCutout, "CUTOUT"},     {kDepthOnly, "DEPTH_ONLY"}, {kCullOff, "CULL_OFF"}, {kAdditive, "ADDITIVE"},
    {kSunShadow, "SUN_SHADOW"}, {kSpotShadow, "SPOT_SHADOW"}, {kLowQuality, "LOW_QUALITY"}};

inline constexpr int kMaxLights = 8;
inline constexpr const char* kDetailMaps[4] = {"_DetailMap0", "_DetailMap1", "_DetailMap2", "_DetailMap3"};
inline constexpr const char* kDetailNormals[4] = {"_DetailNormalMap0", "_DetailNormalMap1", "_DetailNormalMap2",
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

inline glm::vec3 ToLinear(const glm::vec4& c) { return glm::pow(glm::max(glm::vec3(c), glm::vec3(0.0f)), glm::vec3(2.2f)); }

struct Program {
  GLuint id = 0;
  std::unordered_map<std::string, GLint> uniforms;
  uint64_t frameStamp = 0;
  const Material* material = nullptr;
  uint64_t materialVersion = 0;
  uint64_t lightStamp = 0;
  uint32_t lightMask = 0;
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

struct DrawItem {
  RendererBase* renderer;
  const Mesh* mesh;
  int submesh;
  Material* material;
  glm::mat4 model;
  float distance;
  uint32_t variant;
  Bounds bounds;
  uint32_t lights = 0;  // which of the camera's local lights reach it (bit per LightSetup slot)
};

struct Targets {
  int w = 0, h = 0, samples = 1;
  GLuint msaaFbo = 0, msaaColor = 0, msaaDepth = 0;  // only with samples > 1
  GLuint fbo = 0, color = 0;  // the (resolved) colour, sampled by the post pass
  GLuint depth = 0;           // only with samples == 1: multisampled drawing has its own
};

struct ShadowMap {
  int size = 0;
  GLuint fbo = 0, depth = 0;
};

// The sun's shadow map split in two: the casters that have stood still for a while are drawn once
// into a cached copy, and each frame only the moving ones are drawn over that copy. The cached map
// is fitted around the eye with a margin, so turning the view keeps it and walking redraws it only
// when the eye leaves the margin.
struct SunShadowCache {
  ShadowMap still;        // depth of the still casters alone
  bool valid = false;     // still holds the casters marked baked, under matrix
  bool liveFromCache = false;  // the live map is still plus the moving casters listed in moved
  glm::mat4 matrix{1.0f};
  glm::vec3 centre{0.0f}, dir{0.0f};
  float radius = 0, slope = 0;
  std::vector<glm::ivec4> moved;  // texel rectangles (x0, y0, x1, y1) the moving casters drew last
};

// What the shadow cache last saw of one caster: a change of any of it means it moved.
struct CasterState {
  glm::mat4 model{1.0f};
  const Mesh* mesh = nullptr;
  uint64_t materials = 0;  // the materials and their versions, mixed
  uint64_t seen = 0;       // the last frame it was a caster
  int stillFrames = 0;
  bool baked = false;      // drawn into the cached map
};

// How small an object may get on a picture before it is left out: pixelsPerMetre is the picture's
// scale one metre away (perspective) or everywhere (orthographic); 0 keeps everything.
struct SizeCull {
  float pixelsPerMetre = 0;
  bool orthographic = false;
  float smallest = 0;
};

struct Destination {
  GLuint fbo = 0;
  int x = 0, y = 0, w = 0, h = 0;
};

// Lights that reach one camera, gathered once per camera and set on every program it uses.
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
  int spotShadowSlot = -1;  // which local light casts it
  glm::mat4 spotMatrix{1.0f};
  glm::vec4 spotParams{0.0f};
};

class GLDevice final : public RenderDevice {
 public:
  explicit GLDevice(Renderer& r) : m_renderer(r) {}
  ~GLDevice() override { Shutdown(); }

  bool Init() override;
  void Shutdown() override;
  void RenderFrame() override;
  Image RenderCameraToImage(Camera& cam, int width, int height) override;
  std::string deviceName() const override { return m_deviceName; }
  int drawCalls() const override { return m_lastDrawCalls; }
  int triangles() const override { return m_lastTriangles; }
  void ClearFrame() override;

 private:
  // ---- GPU resources (gl_resources.cpp) ---------------------------------------------------------
  TexturePtr Solid(uint8_t r, uint8_t g, uint8_t b, uint8_t a, bool srgb);
  Program Link(const char* vs, const char* fs, const std::vector<std::string>& defines);
  Program* SurfaceProgram(uint32_t variant);
  void Upload(const Texture& t);
  void BindTexture(int unit, const Texture* t, const TexturePtr& fallback);
  // Texture units are shared by all programs, so their cache is global, not per program.
  void BindMaterialTextures(const Material& m);
  void SetupAttributes();
  static void Pack(const Mesh& m, std::vector<GpuVertex>& out);
  bool UploadMesh(const Mesh& m);
  ShadowMap MakeShadowMap(int size);
  void FreeShadow(ShadowMap& s);
  Targets& TargetsFor(int w, int h, int samples);
  void FreeTargets(Targets& t);
  GLuint RenderTextureFbo(RenderTexture& rt);
  void RestoreState();

  // ---- per-camera passes (gl_passes.cpp) ----------------------------------------------------------
  static uint32_t VariantOf(const Material& m, bool skinned);
  static bool IsTransparent(const Material& m);
  // Leaves out objects that would span fewer pixels (texels) than cull.smallest.
  void Collect(const Frustum& f, uint32_t mask, const glm::vec3& eye, bool casters, std::vector<DrawItem>& out,
               const SizeCull& cull = {});
  void SetFrameUniforms(Program& p, const glm::mat4& vp, const glm::vec3& eye, const LightSetup& L);
  void SetMaterialUniforms(Program& p, const Material& m);
  // Only the local lights that reach the drawn object: a fragment pays for every light in its
  // list, and most objects are out of reach of most lamps.
  void SetLightUniforms(Program& p, const LightSetup& L, uint32_t mask);
  static void AssignLights(std::vector<DrawItem>& items, const LightSetup& L);
  void ApplyRasterState(const Material& m, bool depthPass);
  // Draws items in order; runs of one mesh, submesh and material without skinning go as one
  // instanced call.
  void DrawItems(std::vector<DrawItem>& items, const glm::mat4& vp, const glm::vec3& eye, const LightSetup& L,
                 bool depthPass, bool allowInstancing);
  void SortOpaque(std::vector<DrawItem>& items);
  void RenderShadowMap(ShadowMap& map, int size, const glm::mat4& lightVP, float slope);
  void BeginShadowPass(ShadowMap& map, int size, float slope, bool clear);
  void DrawCasters(std::vector<DrawItem>& casters, const glm::mat4& lightVP);
  // The screen camera's sun shadow: the cached still casters plus this frame's moving ones.
  void RenderCachedSunShadow(int size, const glm::vec3& eye, float reach, const glm::vec3& sunDir, float slope);
  // Sorts this frame's casters into still (baked or ready to bake) and moving; true when a baked
  // one moved or went away, so the cached map must be drawn again.
  bool UpdateCasterStates();
  // cachedShadow: the sun's shadow comes from the cache (the screen's camera; other cameras
  // draw theirs whole, so they do not move the cache around).
  LightSetup SetupLights(const Camera& cam, const Frustum& viewFrustum, const glm::mat4& view, const glm::mat4& proj,
                         bool cachedShadow);
  void DrawSky(const glm::mat4& vp, const LightSetup& L);
  // Lines and trails as camera-facing ribbons, built on the CPU each frame.
  void DrawRibbons(const Camera& cam, const glm::mat4& vp, const LightSetup& L);
  const ColorAdjustments* AdjustmentsFor(const Camera& cam);
  void RenderCamera(Camera& cam, const Destination& dest, float scale);

  Renderer& m_renderer;
  uint32_t m_generation = 0;
  std::string m_deviceName;
  std::map<uint32_t, Program> m_programs;
  Program m_skyProgram, m_postProgram, m_postSmoothProgram;
  Program m_postExactProgram, m_postSmoothExactProgram;  // the picture as large as its destination
  std::map<uint64_t, Targets> m_targets;
  std::map<const RenderTexture*, std::pair<GLuint, GLuint>> m_rtFbos;
  ShadowMap m_sunShadow, m_spotShadow, m_noShadow;
  SunShadowCache m_sunCache;
  std::unordered_map<const RendererBase*, CasterState> m_casters;
  uint64_t m_frame = 0;
  GLuint m_emptyVao = 0, m_instanceVbo = 0;
  size_t m_instanceCapacity = 0;
  GLuint m_lineVao = 0, m_lineVbo = 0, m_lineEbo = 0;
  TexturePtr m_white, m_flatNormal, m_clear;
  std::vector<DrawItem> m_items;
  const Material* m_texMaterial = nullptr;
  uint64_t m_texVersion = 0;
  uint64_t m_passStamp = 0;
  int m_drawCalls = 0, m_lastDrawCalls = 0;
  int m_triangles = 0, m_lastTriangles = 0;
};

}  // namespace bg::gldev

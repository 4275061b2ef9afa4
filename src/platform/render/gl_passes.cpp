// How the GL device draws one camera: gathering the lights and rendering the sun's and a spot's
// shadow maps, the sky, the opaque pass (sorted and instanced), the transparent pass (back to
// front), lines and trails, then the post pass that applies colour adjustments on the way to the
// camera's destination.
#include <algorithm>
#include <cmath>

#include <glm/gtc/matrix_transform.hpp>
#include <glm/gtc/type_ptr.hpp>

#include "platform/render/color_adjustments.h"
#include "platform/render/gl_device_impl.h"
#include "platform/render/line_renderer.h"
#include "platform/render/render_registry.h"
#include "platform/render/render_settings.h"
#include "platform/render/skinned_mesh_renderer.h"
#include "platform/render/trail_renderer.h"
#include "platform/scene/gameobject.h"

namespace bg::gldev {

namespace {

// Takes the six planes from sums and differences of the matrix rows, in the order left, right,
// bottom, top, near, far. The normals point inwards. The near plane is right only for matrices
// that map depth to -1..1.
Frustum FrustumOf(const glm::mat4& vp) {
  Frustum f;
  // glm stores columns, so after the transpose m[i] is row i of the matrix.
  const glm::mat4 m = glm::transpose(vp);
  const glm::vec4 rows[6] = {m[3] + m[0], m[3] - m[0], m[3] + m[1], m[3] - m[1], m[3] + m[2], m[3] - m[2]};
  for (int i = 0; i < 6; ++i) {
    const float len = glm::length(glm::vec3(rows[i]));
    // Dividing by the normal's length turns d into a true distance, which both Visible tests
    // compare with sizes in world units.
    f[i] = {glm::vec3(rows[i]) / len, rows[i].w / len};
  }
  return f;
}

// Rejects a box only when it lies wholly behind one plane, so a box just outside a corner of the
// view may still pass: that costs a draw, never a missing object.
bool Visible(const Frustum& f, const Bounds& b) {
  const glm::vec3 c = b.center(), e = b.extents();
  for (const Plane& p : f) {
    // The box's half-size measured along the normal. With extents (1, 2, 1) and normal (1, 0, 0)
    // it is 1, so a centre 0.5 behind the plane stays and one 1.5 behind goes.
    const float r = glm::dot(e, glm::abs(p.n));
    if (glm::dot(p.n, c) + p.d < -r) return false;
  }
  return true;
}

// The same test for a sphere, used for the range of local lights.
bool Visible(const Frustum& f, const glm::vec3& c, float radius) {
  for (const Plane& p : f)
    if (glm::dot(p.n, c) + p.d < -radius) return false;
  return true;
}

}  // namespace

// Gives only the bits that follow from the material and the kind of mesh. DrawItems adds
// instancing, shadows and quality later, because they depend on the run, the lights and the
// preset.
uint32_t GLDevice::VariantOf(const Material& m, bool skinned) {
  uint32_t v = 0;
  const bool standard = m.shader == "Standard";
  if (standard || m.shader == "SimpleLit") v |= kLit;
  if (m.shader == "Reveal") v |= kReveal;
  // The keyword alone is not enough: without a texture the variant would sample a map that is not
  // there.
  if (standard && m.IsKeywordEnabled("_NORMALMAP") && m.GetTexture("_BumpMap")) v |= kNormalMap;
  if (m.IsKeywordEnabled("_EMISSION")) v |= kEmission;
  // One filled slot out of the four is enough to switch on the detail code.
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

// Reveal counts as transparent whatever its blend mode says, which matches the blending
// ApplyRasterState gives it. Transparent materials also cast no shadow.
bool GLDevice::IsTransparent(const Material& m) {
  return m.blend == BlendMode::Transparent || m.blend == BlendMode::Additive || m.shader == "Reveal";
}

// Writes one item per submesh of each renderer that passes the tests. The items hold plain
// pointers to renderers, meshes and materials, so a list must not outlive the drawing it was made
// for. The lights field stays 0 until AssignLights fills it.
void GLDevice::Collect(const Frustum& f, uint32_t mask, const glm::vec3& eye, bool casters, std::vector<DrawItem>& out,
                       const SizeCull& cull) {
  out.clear();
  for (RendererBase* r : RenderRegistry::renderers) {
    if (!r->mesh || r->materials.empty()) continue;
    if (casters && !r->castShadows) continue;
    const GameObject* go = r->gameObject();
    // The mask has 32 bits; the & 31 keeps the shift within them.
    if (!(mask & (1u << (go->layer & 31)))) continue;
    const Bounds b = r->worldBounds();
    if (!Visible(f, b)) continue;
    const glm::mat4& model = r->transform()->localToWorldMatrix();
    const float dist = glm::distance(eye, b.center());
    // Estimates the size on the picture from the box's diagonal. An object 0.5 across, 50 away, at
    // 600 pixels per metre spans 0.5 * 600 / 50 = 6 pixels. The lower limit on the distance avoids
    // dividing by zero when the eye is at the box's centre.
    if (cull.smallest > 0) {
      const float across = 2.0f * glm::length(b.extents());
      const float pixels = across * cull.pixelsPerMetre / (cull.orthographic ? 1.0f : std::max(dist, 1e-3f));
      if (pixels < cull.smallest) continue;
    }
    for (int s = 0; s < r->mesh->submeshCount(); ++s) {
      // With fewer materials than submeshes the last one repeats: three submeshes and two
      // materials use 0, 1, 1.
      Material* m = r->materials[std::min<size_t>(s, r->materials.size() - 1)].get();
      if (!m || r->mesh->submeshes[s].indexCount == 0) continue;
      if (casters && IsTransparent(*m)) continue;
      out.push_back({r, r->mesh.get(), s, m, model, dist, VariantOf(*m, r->skinned()), b, 0});
    }
  }
}

// Runs once per program and pass. The program must already be in use, and whoever changes the
// camera or the light matrix must raise m_passStamp first, or the program keeps the values of the
// previous pass.
void GLDevice::SetFrameUniforms(Program& p, const glm::mat4& vp, const glm::vec3& eye, const LightSetup& L) {
  if (p.frameStamp == m_passStamp) return;
  p.frameStamp = m_passStamp;
  // Makes SetMaterialUniforms write the first material of the pass again, even if it is the one
  // used last.
  p.material = nullptr;
  const RenderSettings& rs = RenderSettings::Active();
  glUniformMatrix4fv(p.Loc("uViewProj"), 1, GL_FALSE, glm::value_ptr(vp));
  glUniform3fv(p.Loc("uCameraPos"), 1, glm::value_ptr(eye));
  // The camera's exposure is applied in the post pass, so the scene itself is drawn with a neutral
  // 1.
  glUniform1f(p.Loc("uExposure"), 1.0f);
  glUniform3fv(p.Loc("uSunDir"), 1, glm::value_ptr(L.sunDir));
  glUniform3fv(p.Loc("uSunColor"), 1, glm::value_ptr(L.sunColor));
  glUniformMatrix4fv(p.Loc("uSunShadowMatrix"), 1, GL_FALSE, glm::value_ptr(L.sunMatrix));
  glUniform4fv(p.Loc("uSunShadowParams"), 1, glm::value_ptr(L.sunParams));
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

// Bits of mask are slots of LightSetup. The chosen lights are packed to the front of the arrays,
// so mask 0b101 uploads two lights, from slots 0 and 2. Nothing is sent when the program already
// has this mask from this pass.
void GLDevice::SetLightUniforms(Program& p, const LightSetup& L, uint32_t mask) {
  // Drops bits beyond the lights in use: a count of 3 keeps 0b111.
  mask &= (1u << L.count) - 1u;
  if (p.lightStamp == m_passStamp && p.lightMask == mask) return;
  p.lightStamp = m_passStamp;
  p.lightMask = mask;
  glm::vec4 pos[kMaxLights], color[kMaxLights], spot[kMaxLights], params[kMaxLights];
  int n = 0;
  auto add = [&](int i) {
    pos[n] = L.pos[i];
    color[n] = L.color[i];
    spot[n] = L.spot[i];
    params[n] = L.params[i];
    ++n;
  };
  // The shader looks the spot shadow up for the first light only.
  const int first = L.spotShadowSlot >= 0 && (mask & (1u << L.spotShadowSlot)) ? L.spotShadowSlot : -1;
  // With mask 0b1011 and the shadow in slot 1 the order becomes 1, 0, 3.
  if (first >= 0) add(first);
  for (int i = 0; i < L.count; ++i)
    if ((mask & (1u << i)) && i != first) add(i);
  glUniform1i(p.Loc("uLightCount"), n);
  if (n == 0) return;
  glUniform4fv(p.Loc("uLightPos[0]"), n, glm::value_ptr(pos[0]));
  glUniform4fv(p.Loc("uLightColor[0]"), n, glm::value_ptr(color[0]));
  glUniform4fv(p.Loc("uLightSpot[0]"), n, glm::value_ptr(spot[0]));
  glUniform4fv(p.Loc("uLightParams[0]"), n, glm::value_ptr(params[0]));
}

// Starts every item's mask from zero, so it must run after SetupLights has settled the slots and
// before DrawItems reads them.
void GLDevice::AssignLights(std::vector<DrawItem>& items, const LightSetup& L) {
  for (DrawItem& it : items) {
    it.lights = 0;
    for (int i = 0; i < L.count; ++i) {
      // The light's sphere of reach against the object's box.
      const glm::vec3 c(L.pos[i]);
      // The point of the box closest to the light; for a light inside the box it is the light
      // itself, at distance 0. A light at x = 0 with range 3 reaches a box that starts at x = 2,
      // since 4 <= 9 in the squared comparison below.
      const glm::vec3 nearest = glm::clamp(c, it.bounds.min, it.bounds.max);
      const glm::vec3 d = nearest - c;
      if (glm::dot(d, d) <= L.pos[i].w * L.pos[i].w) it.lights |= 1u << i;
    }
  }
}

// Skips the upload while the program still holds this material at this version, so a changed
// material shows only because its version changes with it. Properties that are not set take the
// defaults given here.
void GLDevice::SetMaterialUniforms(Program& p, const Material& m) {
  if (p.material == &m && p.materialVersion == m.version()) return;
  p.material = &m;
  p.materialVersion = m.version();
  const glm::vec4 base = m.GetColor("_BaseColor");
  // Only the colour is converted to linear; alpha is coverage and passes unchanged.
  glUniform4fv(p.Loc("_BaseColor"), 1, glm::value_ptr(glm::vec4(ToLinear(base), base.a)));
  glUniform4fv(p.Loc("_BaseMap_ST"), 1, glm::value_ptr(m.TextureST("_BaseMap")));
  glUniform1f(p.Loc("_Cutoff"), m.GetFloat("_Cutoff", 0.5f));
  const float gloss = std::clamp(m.GetFloat("_Smoothness", 0.3f), 0.0f, 1.0f);
  // Smoothness becomes a specular exponent: 0 gives 2, 0.3 gives 16 and 1 gives 2048. The third
  // value scales brightness with it, for 16 that is 24 / 25 = 0.96.
  const float power = std::exp2(gloss * 10.0f + 1.0f);
  glUniform3f(p.Loc("_SpecShape"), gloss, power, (power + 8.0f) / 25.0f);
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
  // Until a position is set, the light stands 1000 units below the origin, far beyond the default
  // radius of 1.5.
  glUniform4fv(p.Loc("_LightPosition"), 1, glm::value_ptr(m.GetVector("_LightPosition", glm::vec4(0, -1000, 0, 0))));
  glUniform1f(p.Loc("_LightRadius"), m.GetFloat("_LightRadius", 1.5f));
  glUniform4fv(p.Loc("_LightColor"), 1, glm::value_ptr(m.GetColor("_LightColor", glm::vec4(1, 0, 1, 1))));
  glUniform1f(p.Loc("_LightFalloff"), m.GetFloat("_LightFalloff", 2.0f));
}

// Sets culling, blending and depth writes for one material. Every branch sets both blending and
// depth writes, because the previous item may have left either in another state.
void GLDevice::ApplyRasterState(const Material& m, bool depthPass) {
  if (m.cull == CullMode::Off)
    glDisable(GL_CULL_FACE);
  else
    glEnable(GL_CULL_FACE);
  // A shadow map has no colour to blend, and its depth writes were turned on by BeginShadowPass
  // and must stay on.
  if (depthPass) return;
  switch (m.blend) {
    case BlendMode::Opaque:
    case BlendMode::Cutout:
      // A Reveal material with an opaque blend mode still lands in the transparent list, so it has
      // to blend and leave the depth alone.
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
      // Adds light without dimming what is behind.
      glBlendFunc(GL_SRC_ALPHA, GL_ONE);
      glDepthMask(GL_FALSE);
      break;
  }
}

// Draws items in order; runs of one mesh, submesh and material without skinning go as one
// instanced call.
void GLDevice::DrawItems(std::vector<DrawItem>& items, const glm::mat4& vp, const glm::vec3& eye,
                         const LightSetup& L, bool depthPass, bool allowInstancing) {
  // Reused by all runs of this call.
  std::vector<glm::mat4> instances;
  for (size_t i = 0; i < items.size();) {
    DrawItem& it = items[i];
    size_t j = i + 1;
    // Only neighbours are joined, so the list should be sorted first: A A B A makes three draws.
    // Skinned items stay alone because each has its own bone palette. receiveShadows must agree,
    // as one shader variant serves the whole run.
    if (allowInstancing && !it.renderer->skinned())
      while (j < items.size() && items[j].mesh == it.mesh && items[j].submesh == it.submesh &&
             items[j].material == it.material && !items[j].renderer->skinned() &&
             items[j].renderer->receiveShadows == it.renderer->receiveShadows)
        ++j;
    const size_t run = j - i;
    uint32_t lights = 0;
    // A run shares one light list, so it takes every light that reaches at least one of its
    // members: 0b01 and 0b10 give 0b11.
    for (size_t k = i; k < j; ++k) lights |= items[k].lights;
    uint32_t variant = it.variant | (run > 1 ? kInstanced : 0u);
    // The shadow variants cost lookups, so the spot's is chosen only when that spot reaches the
    // run.
    if ((variant & kLit) && it.renderer->receiveShadows) {
      if (L.sunShadow) variant |= kSunShadow;
      if (L.spotShadow && L.spotShadowSlot >= 0 && (lights & (1u << L.spotShadowSlot))) variant |= kSpotShadow;
    }
    // The low preset's stand-in for the lit shader: flat normals and a single shadow tap. Scars
    // stay, because the player reads them.
    if ((variant & kLit) && m_renderer.preset().simpleShading) variant = (variant & ~kNormalMap) | kLowQuality;
    // Depth needs just the bits that change shape or coverage. A lit, normal-mapped cutout becomes
    // cutout plus depth only, so many materials share a program.
    if (depthPass) variant = (variant & (kSkinned | kInstanced | kDissolve | kCutout | kCullOff)) | kDepthOnly;
    Program* p = SurfaceProgram(variant);
    // A program or mesh that cannot be prepared skips its whole run; the rest of the list still
    // draws.
    if (!p || !UploadMesh(*it.mesh)) {
      i = j;
      continue;
    }
    glUseProgram(p->id);
    SetFrameUniforms(*p, vp, eye, L);
    SetMaterialUniforms(*p, *it.material);
    if (!depthPass) SetLightUniforms(*p, L, lights);
    BindMaterialTextures(*it.material);
    ApplyRasterState(*it.material, depthPass);
    if (it.renderer->skinned()) {
      // The cast relies on skinned() being true only for a SkinnedMeshRenderer.
      const auto& pal = static_cast<SkinnedMeshRenderer*>(it.renderer)->palette();
      glUniformMatrix4fv(p->Loc("uBones[0]"), kHumanBoneCount, GL_FALSE, glm::value_ptr(pal[0]));
    }
    glBindVertexArray(it.mesh->gpu.vao);
    const SubMesh& sm = it.mesh->submeshes[it.submesh];
    // The offset is in bytes and each index takes four: an indexStart of 300 becomes 1200.
    const void* offset = reinterpret_cast<const void*>(size_t(sm.indexStart) * 4);
    if (run > 1) {
      instances.clear();
      for (size_t k = i; k < j; ++k) instances.push_back(items[k].model);
      glBindBuffer(GL_ARRAY_BUFFER, m_instanceVbo);
      // Grows to twice the need, so 300 instances reserve 600 and slow growth does not reallocate
      // every frame. The old contents are lost, which does no harm because the matrices are
      // written right after.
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
    // 36 indices drawn 10 times count as 120 triangles.
    m_triangles += int(sm.indexCount / 3 * run);
    i = j;
  }
}

void GLDevice::SortOpaque(std::vector<DrawItem>& items) {
  // By shader and state, so copies of one mesh and material go as one instanced draw. A front to
  // back order was measured here as well: it cost more from the player's eyes than the hidden
  // pixels it saved (most of that view is seen through the booth's glass), and it changed which of
  // two coplanar surfaces shows.
  std::sort(items.begin(), items.end(), [](const DrawItem& a, const DrawItem& b) {
    // The queue comes first because it is an order the material asks for; the keys below only
    // bring equal states together.
    if (a.material->renderQueue != b.material->renderQueue) return a.material->renderQueue < b.material->renderQueue;
    if (a.variant != b.variant) return a.variant < b.variant;
    // Comparing addresses groups equal materials, but the order between different ones can change
    // from one start of the program to the next.
    if (a.material != b.material) return a.material < b.material;
    if (a.mesh != b.mesh) return a.mesh < b.mesh;
    if (a.submesh != b.submesh) return a.submesh < b.submesh;
    return a.distance < b.distance;
  });
}

// Prepares a map for drawing casters and leaves polygon offset switched on; the caller turns it
// off when done. A change of size replaces the map and loses its depth, so a caller passing clear
// = false must have the size right already.
void GLDevice::BeginShadowPass(ShadowMap& map, int size, float slope, bool clear) {
  if (map.size != size) {
    FreeShadow(map);
    map = MakeShadowMap(size);
  }
  glBindFramebuffer(GL_FRAMEBUFFER, map.fbo);
  glViewport(0, 0, size, size);
  glDisable(GL_SCISSOR_TEST);
  // Has to come before the clear: glClear leaves depth untouched while depth writes are off, as a
  // transparent material may have left them.
  glDepthMask(GL_TRUE);
  if (clear) glClear(GL_DEPTH_BUFFER_BIT);
  glEnable(GL_DEPTH_TEST);
  glDepthFunc(GL_LEQUAL);
  glEnable(GL_POLYGON_OFFSET_FILL);
  // Pushes the stored depth away from the light, more on steep surfaces, so that lit surfaces do
  // not shadow themselves.
  glPolygonOffset(slope, 2.0f);
}

void GLDevice::DrawCasters(std::vector<DrawItem>& casters, const glm::mat4& lightVP) {
  if (casters.empty()) return;
  SortOpaque(casters);
  // Depth-only drawing uses no lights, so an empty setup is enough.
  LightSetup none;
  // A new stamp makes every program take lightVP instead of the matrix of the pass before.
  ++m_passStamp;
  DrawItems(casters, lightVP, glm::vec3(0), none, true, true);
}

// Draws all casters in the light's view from scratch, on every layer and without a size limit.
// SetupLights uses it for the spot and for cameras that do not use the sun's cache.
void GLDevice::RenderShadowMap(ShadowMap& map, int size, const glm::mat4& lightVP, float slope) {
  BeginShadowPass(map, size, slope, true);
  std::vector<DrawItem> casters;
  Collect(FrustumOf(lightVP), 0xffffffffu, glm::vec3(0), true, casters);
  DrawCasters(casters, lightVP);
  glDisable(GL_POLYGON_OFFSET_FILL);
}

namespace {
// Frames a caster has to stand still before it goes into the cached map: things carried or
// pushed for a moment stay with the moving ones instead of redrawing the cache every time.
constexpr int kStillFramesToBake = 30;

// Mixes the address and version of each slot in order, so replacing, editing or swapping materials
// alters the result. An empty slot counts as address 0 and version 0.
uint64_t MixMaterials(const RendererBase& r) {
  uint64_t h = 1469598103934665603ull;
  for (const MaterialPtr& m : r.materials) {
    h = (h ^ reinterpret_cast<uintptr_t>(m.get())) * 1099511628211ull;
    h = (h ^ (m ? m->version() : 0)) * 1099511628211ull;
  }
  return h;
}
}  // namespace

// m_frame counts calls of this method, not pictures: each screen camera with a sun shadow advances
// it, and with it the stillness of the casters.
bool GLDevice::UpdateCasterStates() {
  ++m_frame;
  bool changed = false;
  for (RendererBase* r : RenderRegistry::renderers) {
    if (!r->mesh || r->materials.empty() || !r->castShadows) continue;
    const glm::mat4& model = r->transform()->localToWorldMatrix();
    const uint64_t materials = MixMaterials(*r);
    auto [it, fresh] = m_casters.try_emplace(r);
    CasterState& c = it->second;
    // A skinned caster never counts as still, because its pose can change while its model matrix
    // stays the same.
    if (fresh || c.model != model || c.mesh != r->mesh.get() || c.materials != materials || r->skinned()) {
      if (c.baked) changed = true;
      c.model = model;
      c.mesh = r->mesh.get();
      c.materials = materials;
      c.stillFrames = 0;
      c.baked = false;
    } else if (c.stillFrames < kStillFramesToBake) {
      // Stops at 30. A caster that comes to rest starts from 0 and is ready to bake after 30
      // unchanged calls.
      ++c.stillFrames;
    }
    c.seen = m_frame;
  }
  // Whatever was not stamped above no longer casts. If it was baked, its shadow is still in the
  // cached map, and only a redraw can remove it.
  for (auto it = m_casters.begin(); it != m_casters.end();) {
    if (it->second.seen == m_frame) {
      ++it;
      continue;
    }
    if (it->second.baked) changed = true;
    it = m_casters.erase(it);
  }
  return changed;
}

// Works in a fixed order: update the caster states, check that the cached map still fits, draw the
// still casters into it, copy it to the live map, draw the moving casters on top, and note where
// they drew so the next call can undo them.
void GLDevice::RenderCachedSunShadow(int size, const glm::vec3& eye, float reach, const glm::vec3& sunDir, float slope) {
  SunShadowCache& c = m_sunCache;
  // Must precede the sorting into still and moving below, which reads the entries this call
  // creates and updates.
  const bool moved = UpdateCasterStates();
  // A margin around the view's reach: the cached map holds while the eye stays inside it.
  const float margin = std::max(2.0f, std::ceil(reach * 0.15f));
  // A reach of 30 gives a margin of 5 and a radius of 35, so the eye can wander 5 units before the
  // map is fitted anew.
  const float wanted = std::ceil(reach) + margin;
  // The sun may turn by about a quarter of a degree before the map is refitted. The last condition
  // refits a map that has become too wide for the present reach and would waste texels.
  const bool fits = c.valid && c.still.size == size && c.slope == slope && glm::dot(c.dir, sunDir) > 0.99999f &&
                    glm::distance(eye, c.centre) + reach <= c.radius && c.radius <= wanted + 0.5f;
  // A poor fit also needs a new matrix; a baked caster that moved only needs the map drawn again
  // under the old one.
  const bool rebuild = !fits || moved;
  if (!fits) {
    c.centre = eye;
    c.dir = sunDir;
    c.radius = wanted;
    c.slope = slope;
    // A sun shining almost straight along Y would be parallel to the usual up vector, and lookAt
    // could not build its axes.
    const glm::vec3 up = std::abs(sunDir.y) > 0.99f ? glm::vec3(0, 0, 1) : glm::vec3(0, 1, 0);
    // The light's viewpoint stands 60 units behind the covered area, so tall or distant casters on
    // the sun's side are included. With radius 35 that is 95 back and a far plane at 140.
    const float back = c.radius + 60.0f;
    const glm::mat4 lv = glm::lookAtLH(c.centre - sunDir * back, c.centre, up);
    const glm::mat4 lp = glm::orthoLH_NO(-c.radius, c.radius, -c.radius, c.radius, 0.1f, back + c.radius + 10.0f);
    c.matrix = lp * lv;
  }
  const Frustum f = FrustumOf(c.matrix);
  std::vector<DrawItem> all, still, moving;
  SizeCull cull;
  // Texels per world unit: a map of 2048 with radius 32 has 2048 / 64 = 32.
  cull.pixelsPerMetre = float(size) / (2.0f * c.radius);
  cull.orthographic = true;
  cull.smallest = m_renderer.preset().smallestCasterTexels;
  Collect(f, 0xffffffffu, glm::vec3(0), true, all, cull);
  for (DrawItem& it : all) {
    const CasterState& st = m_casters[it.renderer];
    (st.stillFrames >= kStillFramesToBake ? still : moving).push_back(it);
  }
  // The still casters: all of them again, or only those that have just come to rest.
  if (rebuild) {
    // The map is about to be cleared, so nothing counts as drawn into it any more.
    for (auto& [r, st] : m_casters) st.baked = false;
  } else {
    // Baked casters are already in the map. What remains has only just come to rest and is added
    // to the existing depth.
    still.erase(std::remove_if(still.begin(), still.end(), [&](const DrawItem& it) { return m_casters[it.renderer].baked; }),
                still.end());
  }
  // Usually nothing has changed, and the cached map is left untouched.
  if (rebuild || !still.empty()) {
    BeginShadowPass(c.still, size, slope, rebuild);
    DrawCasters(still, c.matrix);
  }
  // Everything that stands still long enough counts as baked, drawn or outside the map.
  for (auto& [r, st] : m_casters)
    if (st.stillFrames >= kStillFramesToBake) st.baked = true;
  c.valid = true;

  // The live map: the cached one copied over where the moving casters were, then those drawn.
  if (m_sunShadow.size != size) {
    FreeShadow(m_sunShadow);
    m_sunShadow = MakeShadowMap(size);
    // A new map holds no depth yet, so it needs the full copy below.
    c.liveFromCache = false;
  }
  // The scissor box would cut off the copies as well.
  glDisable(GL_SCISSOR_TEST);
  glBindFramebuffer(GL_READ_FRAMEBUFFER, c.still.fbo);
  glBindFramebuffer(GL_DRAW_FRAMEBUFFER, m_sunShadow.fbo);
  // Copying just last time's rectangles wipes the moving shadows and restores the still depth
  // beneath them. A caster baked in this call was drawn as a moving one before, so its rectangle
  // brings it over too.
  if (rebuild || !c.liveFromCache) {
    glBlitFramebuffer(0, 0, size, size, 0, 0, size, size, GL_DEPTH_BUFFER_BIT, GL_NEAREST);
  } else {
    for (const glm::ivec4& r : c.moved)
      glBlitFramebuffer(r.x, r.y, r.z, r.w, r.x, r.y, r.z, r.w, GL_DEPTH_BUFFER_BIT, GL_NEAREST);
  }
  c.moved.clear();
  // No clear here: the moving casters are tested against the still depth just copied.
  BeginShadowPass(m_sunShadow, size, slope, false);
  DrawCasters(moving, c.matrix);
  glDisable(GL_POLYGON_OFFSET_FILL);
  // Where each moving caster drew, in texels with a texel to spare, merged when they overlap.
  for (const DrawItem& it : moving) {
    glm::vec2 lo(1e9f), hi(-1e9f);
    // The bits of k pick the corner: k = 5 takes max x, min y and max z.
    for (int k = 0; k < 8; ++k) {
      const glm::vec3 corner(k & 1 ? it.bounds.max.x : it.bounds.min.x, k & 2 ? it.bounds.max.y : it.bounds.min.y,
                             k & 4 ? it.bounds.max.z : it.bounds.min.z);
      // Maps -1..1 to texels: -0.5 on a map of 2048 lands at 512. The projection is orthographic,
      // so there is no division by w.
      const glm::vec2 t = (glm::vec2(c.matrix * glm::vec4(corner, 1.0f)) * 0.5f + 0.5f) * float(size);
      lo = glm::min(lo, t);
      hi = glm::max(hi, t);
    }
    glm::ivec4 r(int(std::floor(lo.x)) - 1, int(std::floor(lo.y)) - 1, int(std::ceil(hi.x)) + 1, int(std::ceil(hi.y)) + 1);
    r = glm::clamp(r, glm::ivec4(0), glm::ivec4(size));
    // Clamping leaves nothing of a box that lies outside the map.
    if (r.x >= r.z || r.y >= r.w) continue;
    bool merged = false;
    for (glm::ivec4& m : c.moved)
      if (r.x <= m.z && m.x <= r.z && r.y <= m.w && m.y <= r.w) {
        // A grown rectangle may now overlap others in the list. That is harmless, because copying
        // a texel twice gives the same depth.
        m = glm::ivec4(std::min(m.x, r.x), std::min(m.y, r.y), std::max(m.z, r.z), std::max(m.w, r.w));
        merged = true;
        break;
      }
    if (!merged) c.moved.push_back(r);
  }
  c.liveFromCache = true;
}

// Also draws the shadow maps the camera needs, which changes the bound framebuffer, viewport and
// raster state. RenderCamera therefore calls it before binding its own target.
LightSetup GLDevice::SetupLights(const Camera& cam, const Frustum& viewFrustum, const glm::mat4& view, const glm::mat4& proj,
                                 bool cachedShadow) {
  LightSetup L;
  const QualityPreset& q = m_renderer.preset();
  const glm::vec3 eye = cam.transform()->position();
  for (Light* l : RenderRegistry::lights) {
    if (l->type != LightType::Directional || !l->isActiveAndEnabled()) continue;
    // The strongest directional light becomes the sun, the first registered on a tie. Other
    // directional lights are left out altogether, as the loop for local lights skips them.
    if (!L.sun || l->intensity > L.sun->intensity) L.sun = l;
  }
  if (L.sun) {
    L.sunDir = glm::normalize(L.sun->transform()->forward());
    L.sunColor = ToLinear(L.sun->color) * L.sun->intensity;
    if (L.sun->shadows && q.shadowMapSize > 0 && cachedShadow) {
      const float farD = std::min(cam.farClipPlane, q.shadowDistance);
      const glm::mat4 invVP = glm::inverse(proj * view);
      // Sends the shadow distance through the projection to learn its depth in clip space, so the
      // corners below end there and not at the camera's far plane.
      const glm::vec4 fz = proj * glm::vec4(0, 0, farD, 1);
      float reach = 0;
      for (int i = 0; i < 8; ++i) {
        const glm::vec4 c = invVP * glm::vec4(i & 1 ? 1 : -1, i & 2 ? 1 : -1, i & 4 ? fz.z / fz.w : -1.0f, 1);
        // The farthest corner measured from the eye. Turning the camera does not change it, which
        // is why the cached map survives a turn.
        reach = std::max(reach, glm::distance(glm::vec3(c) / c.w, eye));
      }
      const int size = q.shadowMapSize;
      RenderCachedSunShadow(size, eye, reach, L.sunDir, 1.5f);
      L.sunMatrix = m_sunCache.matrix;
      L.sunShadow = true;
      // World size of one texel: radius 35 on a map of 2048 gives about 0.034. One and a half
      // texels go to the shader beside the strength, the size of a texel in the map and the scaled
      // bias.
      const float texel = 2 * m_sunCache.radius / size;
      L.sunParams = {L.sun->shadowStrength, 1.0f / size, texel * 1.5f, L.sun->shadowBias * 0.1f};
    } else if (L.sun->shadows && q.shadowMapSize > 0) {
      // Another camera draws over the live map: the screen's next frame copies the cache again.
      m_sunCache.liveFromCache = false;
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
      // Rounding up hides small numerical differences between frames, which would otherwise change
      // the texel size and make the shadow edges shimmer.
      radius = std::ceil(radius);
      const glm::vec3 up = std::abs(L.sunDir.y) > 0.99f ? glm::vec3(0, 0, 1) : glm::vec3(0, 1, 0);
      const glm::mat4 rot = glm::lookAtLH(glm::vec3(0), L.sunDir, up);
      const int size = q.shadowMapSize;
      const float texel = 2 * radius / size;
      // In the light's own axes the centre moves only in whole texels, so edges stay put while the
      // camera moves. With texels of 0.05, x = 1.23 becomes 1.20.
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
    // A light is subject to the camera's culling mask through the layer of its own object.
    if (!(cam.cullingMask & (1u << (l->gameObject()->layer & 31)))) continue;
    if (!Visible(viewFrustum, l->transform()->position(), l->range)) continue;
    local.push_back(l);
  }
  // Measured to the edge of the light's range: a light 10 away with range 8 scores 2 and precedes
  // one 5 away with range 1, which scores 4. A negative score means the eye is inside the range.
  std::sort(local.begin(), local.end(), [&](const Light* a, const Light* b) {
    return glm::distance(a->transform()->position(), eye) - a->range <
           glm::distance(b->transform()->position(), eye) - b->range;
  });
  // The preset may ask for fewer lights, but never for more than the arrays hold.
  const int maxLights = std::min(kMaxLights, q.maxLights);
  const Light* shadowSpot = nullptr;
  for (const Light* l : local) {
    if (L.count >= maxLights) break;
    const int i = L.count++;
    const glm::vec3 p = l->transform()->position();
    const bool spot = l->type == LightType::Spot;
    // w carries the range, which AssignLights reads as the light's reach; the minimum keeps it
    // above zero.
    L.pos[i] = glm::vec4(p, std::max(l->range, 0.01f));
    L.color[i] = glm::vec4(ToLinear(l->color) * l->intensity, spot ? 1.0f : 0.0f);
    // The angles describe the full cone, so they are halved: 60 degrees gives the cosine of 30,
    // about 0.866. The inner angle is held below the outer one, so the soft edge never has zero
    // width.
    const float outer = glm::radians(std::clamp(l->spotAngle, 1.0f, 179.0f)) * 0.5f;
    const float inner = std::min(glm::radians(std::clamp(l->innerSpotAngle, 0.0f, 179.0f)) * 0.5f, outer * 0.98f);
    L.spot[i] = glm::vec4(glm::normalize(l->transform()->forward()), std::cos(outer));
    // There is a single spot shadow map, so the first shadow-casting spot in the sorted list gets
    // it. Later ones shine without a shadow.
    const bool casts = spot && l->shadows && !shadowSpot && q.shadowMapSize > 0;
    L.params[i] = glm::vec4(std::cos(inner), casts ? 1.0f : 0.0f, 0, 0);
    if (casts) {
      shadowSpot = l;
      L.spotShadowSlot = i;
      const glm::vec3 fwd = glm::normalize(l->transform()->forward());
      const glm::vec3 up = std::abs(fwd.y) > 0.99f ? glm::vec3(0, 0, 1) : glm::vec3(0, 1, 0);
      const glm::mat4 sv = glm::lookAtLH(p, p + fwd, up);
      // Slightly wider than the cone, so that its rim does not fall on the border of the map.
      const glm::mat4 sp = glm::perspectiveLH_NO(outer * 2.0f + 0.05f, 1.0f, 0.05f, l->range);
      L.spotMatrix = sp * sv;
      // Half the sun's size but at least 256: 2048 gives 1024, and 256 stays 256.
      const int size = std::max(256, q.shadowMapSize / 2);
      RenderShadowMap(m_spotShadow, size, L.spotMatrix, 1.0f);
      L.spotShadow = true;
      L.spotParams = {l->shadowStrength, 1.0f / size, 0.006f, l->shadowBias * 0.05f};
    }
  }
  return L;
}

void GLDevice::DrawSky(const glm::mat4& vp, const LightSetup& L) {
  const RenderSettings& rs = RenderSettings::Active();
  // Only where the depth is still the cleared far plane: a rasteriser on the CPU pays for every
  // sky pixel the scene would cover anyway.
  glEnable(GL_DEPTH_TEST);
  // Equality has to pass: the sky lies at the far plane, the very depth the clear left behind.
  glDepthFunc(GL_LEQUAL);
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
  // Without a sun the disc gets size 0.
  glUniform1f(p.Loc("uSunSize"), L.sun ? rs.sunSize : 0.0f);
  // The triangle needs no vertex buffer, but the core profile refuses to draw without a vertex
  // array bound.
  glBindVertexArray(m_emptyVao);
  glDrawArrays(GL_TRIANGLES, 0, 3);
  ++m_drawCalls;
  ++m_triangles;
}

// Lines and trails as camera-facing ribbons, built on the CPU each frame.
void GLDevice::DrawRibbons(const Camera& cam, const glm::mat4& vp, const LightSetup& L) {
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
    // Fewer than two points make no segment.
    if (!(cam.cullingMask & (1u << (l->gameObject()->layer & 31))) || l->positions.size() < 2) continue;
    Ribbon r;
    r.pts = l->WorldPositions();
    // Repeating the first point closes the shape: four points become five, and the width and
    // colour run over all five.
    if (l->loop) r.pts.push_back(r.pts.front());
    const size_t n = r.pts.size();
    for (size_t i = 0; i < n; ++i) {
      // Progress goes by point number, not by length, so unevenly spaced points stretch the
      // gradient.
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
      // A point 0.5 seconds old in a trail of 2 seconds is a quarter of the way to the tail. The
      // lower limit avoids dividing by a time of zero.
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
    // Bound while the vertex array is bound, since the array remembers its index buffer.
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, m_lineEbo);
  }
  static const Material kDefaultLine("Unlit", "Line");
  // Ribbons use just these two programs, whatever shader their material names.
  Program* p = SurfaceProgram(0);
  Program* pa = SurfaceProgram(kAdditive);
  if (!p || !pa) return;
  glEnable(GL_DEPTH_TEST);
  // Ribbons are hidden by solid things but write no depth, so they do not cut into one another.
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
      // Runs from the previous point to the next one, which smooths the bends; at the ends the
      // point itself stands in for the missing neighbour. The tiny offset keeps coinciding points
      // from normalising a zero vector.
      const glm::vec3 dir = glm::normalize(r.pts[std::min(i + 1, n - 1)] - r.pts[i > 0 ? i - 1 : 0] + glm::vec3(1e-6f));
      const glm::vec3 toEye = glm::normalize(eye - r.pts[i]);
      glm::vec3 side = glm::cross(dir, toEye);
      // Where the line points straight at the eye the cross product vanishes, so any fixed side
      // will do.
      side = glm::length(side) > 1e-6f ? glm::normalize(side) : glm::vec3(1, 0, 0);
      const float u = n > 1 ? float(i) / float(n - 1) : 0.0f;
      for (int s = 0; s < 2; ++s) {
        GpuVertex v{};
        v.p = r.pts[i] + side * (s ? 0.5f : -0.5f) * r.widths[i];
        v.n = toEye;
        v.uv = {u, float(s)};
        v.t = glm::vec4(dir, 1);
        // Clamped before the conversion, because a value above 1 would wrap around in a byte.
        for (int k = 0; k < 4; ++k) v.color[k] = uint8_t(std::lround(std::clamp(r.colors[i][k], 0.0f, 1.0f) * 255));
        v.w = {1, 0, 0, 0};
        verts.push_back(v);
      }
      // Each point adds two vertices, and each gap to the next makes two triangles. For i = 1 the
      // first vertex is 2, giving 2, 3, 5 and 2, 5, 4.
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
    // The points are already in world space.
    glUniformMatrix4fv(prog.Loc("uModel"), 1, GL_FALSE, glm::value_ptr(glm::mat4(1.0f)));
    glBlendFunc(GL_SRC_ALPHA, r.additive ? GL_ONE : GL_ONE_MINUS_SRC_ALPHA);
    glDrawElements(GL_TRIANGLES, GLsizei(idx.size()), GL_UNSIGNED_INT, nullptr);
    ++m_drawCalls;
    m_triangles += int(idx.size() / 3);
  }
}

// The camera's own enabled adjustments win. Otherwise the first registered component that does not
// sit on a camera applies, so one camera's look does not leak into another. Null means a neutral
// picture.
const ColorAdjustments* GLDevice::AdjustmentsFor(const Camera& cam) {
  if (auto* own = cam.gameObject()->GetComponent<ColorAdjustments>(); own && own->isActiveAndEnabled()) return own;
  for (ColorAdjustments* c : RenderRegistry::colorAdjustments)
    if (!c->gameObject()->GetComponent<Camera>()) return c;
  return nullptr;
}

// Shadows come first, then solid things, sky, transparent things and ribbons, and last the post
// pass into dest. Cameras that clear only depth or nothing skip the intermediate target and the
// post pass, and so also ignore scale.
void GLDevice::RenderCamera(Camera& cam, const Destination& dest, float scale) {
  const int sw = std::max(1, int(std::lround(dest.w * scale))), sh = std::max(1, int(std::lround(dest.h * scale)));
  // Taken from the destination, not the scaled size, so rounding sw and sh does not distort the
  // picture.
  const float aspect = float(dest.w) / float(std::max(dest.h, 1));
  const glm::mat4 view = cam.ViewMatrix(), proj = cam.ProjectionMatrix(aspect), vp = proj * view;
  const Frustum frustum = FrustumOf(vp);
  const glm::vec3 eye = cam.transform()->position();
  m_texMaterial = nullptr;
  const LightSetup L = SetupLights(cam, frustum, view, proj, dest.fbo == 0 && !cam.targetTexture);
  // SetupLights has left the light's matrices in programs this camera may share; the new stamp
  // makes them take the camera's values.
  ++m_passStamp;
  m_texMaterial = nullptr;

  const bool overlay = cam.clearFlags == CameraClear::DepthOnly || cam.clearFlags == CameraClear::Nothing;
  Targets* t = nullptr;
  if (overlay) {
    // Drawn straight over what the earlier cameras left in the destination.
    glBindFramebuffer(GL_FRAMEBUFFER, dest.fbo);
    glViewport(dest.x, dest.y, dest.w, dest.h);
    // glClear ignores the viewport, and only the scissor keeps it inside this camera's rectangle.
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
  }
  glActiveTexture(GL_TEXTURE0 + kUnitSunShadow);
  glBindTexture(GL_TEXTURE_2D, L.sunShadow ? m_sunShadow.depth : m_noShadow.depth);
  glActiveTexture(GL_TEXTURE0 + kUnitSpotShadow);
  glBindTexture(GL_TEXTURE_2D, L.spotShadow ? m_spotShadow.depth : m_noShadow.depth);

  glEnable(GL_DEPTH_TEST);
  glDepthFunc(GL_LEQUAL);
  glFrontFace(GL_CW);  // left-handed world: outward faces wind clockwise on screen
  glCullFace(GL_BACK);
  SizeCull cull;
  // The last element is 1 in an orthographic projection and 0 in a perspective one.
  cull.orthographic = proj[3][3] == 1.0f;
  // For a perspective of 90 degrees proj[1][1] is 1, so a picture 1080 high has 540 pixels per
  // metre at one metre.
  cull.pixelsPerMetre = proj[1][1] * 0.5f * float(sh);
  cull.smallest = m_renderer.preset().smallestPixels;
  Collect(frustum, cam.cullingMask, eye, false, m_items, cull);
  AssignLights(m_items, L);
  std::vector<DrawItem> opaque, transparent;
  for (auto& it : m_items) (IsTransparent(*it.material) ? transparent : opaque).push_back(it);
  SortOpaque(opaque);
  DrawItems(opaque, vp, eye, L, false, true);
  // After the solid things, so it fills only what they left open, and before the transparent ones,
  // which must blend over it.
  if (!overlay && cam.clearFlags == CameraClear::Sky) {
    DrawSky(vp, L);
    glEnable(GL_DEPTH_TEST);
    glDepthFunc(GL_LEQUAL);
  }
  // Farthest first within each queue, as blending needs. All submeshes of a renderer share one
  // distance, and the stable sort keeps them in order.
  std::stable_sort(transparent.begin(), transparent.end(), [](const DrawItem& a, const DrawItem& b) {
    if (a.material->renderQueue != b.material->renderQueue) return a.material->renderQueue < b.material->renderQueue;
    return a.distance > b.distance;
  });
  // Instancing stays off, so every item is drawn singly in the sorted order.
  DrawItems(transparent, vp, eye, L, false, false);
  DrawRibbons(cam, vp, L);
  // Later clears need depth writes on. The winding set below also holds for the next camera's
  // shadow passes, which set none themselves.
  glDepthMask(GL_TRUE);
  glDisable(GL_CULL_FACE);
  glFrontFace(GL_CCW);
  if (overlay) return;

  // Multisampled colour cannot be sampled as an ordinary texture, so it is first resolved into
  // t->color. Depth is not needed after this point.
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
  // Multisampling has already smoothed the edges, so the post filter is for single-sampled
  // pictures only.
  const bool smooth = m_renderer.preset().postAntiAlias && t->samples <= 1;
  const bool exact = sw == dest.w && sh == dest.h;
  Program& p = exact ? (smooth ? m_postSmoothExactProgram : m_postExactProgram)
                     : (smooth ? m_postSmoothProgram : m_postProgram);
  glUseProgram(p.id);
  if (exact) {
    glUniform2i(p.Loc("uOrigin"), dest.x, dest.y);
    glUniform2i(p.Loc("uSourceSize"), sw, sh);
  }
  if (smooth) glUniform2f(p.Loc("uTexel"), 1.0f / float(sw), 1.0f / float(sh));
  glActiveTexture(GL_TEXTURE0);
  glBindTexture(GL_TEXTURE_2D, t->color);
  // Unit 0 now holds the picture instead of a material's base map, so the remembered binding no
  // longer applies.
  m_texMaterial = nullptr;
  glUniform4f(p.Loc("uSourceRect"), 0, 0, 1, 1);
  const float sat = adj ? std::clamp(adj->saturation, -100.0f, 100.0f) : 0.0f;
  const float con = adj ? std::clamp(adj->contrast, -100.0f, 100.0f) : 0.0f;
  // Percentages become factors around 1: -100 gives 0, which is grey, 0 changes nothing and 50
  // gives 1.5.
  glUniform1f(p.Loc("uSaturation"), 1.0f + sat / 100.0f);
  glUniform1f(p.Loc("uContrast"), 1.0f + con / 100.0f);
  // Exposure is in stops, so each step of 1 doubles the brightness.
  glUniform1f(p.Loc("uExposure"), adj ? std::exp2(adj->postExposure) : 1.0f);
  glUniform4fv(p.Loc("uArea"), 1, glm::value_ptr(adj ? adj->area : glm::vec4(0, 0, 1, 1)));
  glUniform3fv(p.Loc("uFilter"), 1, glm::value_ptr(adj ? glm::vec3(adj->colorFilter) : glm::vec3(1)));
  glBindVertexArray(m_emptyVao);
  glDrawArrays(GL_TRIANGLES, 0, 3);
  ++m_drawCalls;
  ++m_triangles;
}

}  // namespace bg::gldev

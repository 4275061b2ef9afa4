/*
 * Builds a scene object's visible shape, optional point light and collider from its fields when it
 * wakes. Awake gets the mesh and the material through two caches, so pieces with equal settings
 * share one of each. BuildMesh is the single list of shape names, and AutoTiling supplies the
 * texture repeat when the scene gives none. Cached meshes and materials are shared, so changing
 * one at run time changes every piece using it.
 */
#include "world/KT_WorldShape.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <map>
#include <memory>
#include <vector>

#include "platform/log/log.h"
#include "platform/render/light.h"
#include "platform/render/material.h"
#include "platform/render/mesh_builder.h"
#include "platform/render/mesh_renderer.h"
#include "platform/render/renderer.h"
#include "platform/scene/assets.h"
#include "platform/scene/fields.h"
#include "platform/scene/gameobject.h"
#include "platform/scene/registry.h"

namespace KT {
namespace {

// Numbers are written with four significant digits, so sizes 2 and 2.00004 both give "|2" and
// share one cache entry.
std::string Key(const char* kind, std::initializer_list<float> values, const std::string& text = "") {
  std::string key = std::string(kind) + ":" + text;
  char buf[32];
  for (float f : values) {
    std::snprintf(buf, sizeof buf, "|%.4g", f);
    key += buf;
  }
  return key;
}

// Returns null for an unknown name; callers rely on that to detect it.
bg::MeshPtr BuildMesh(const std::string& shape, const glm::vec3& s, int segments) {
  using namespace bg::MeshBuilder;
  if (shape == "Box") return Box(s);
  // The rounding follows the thinnest side: a 2 x 1 x 0.5 box gets a radius of 0.06.
  if (shape == "RoundedBox") return RoundedBox(s, std::min({s.x, s.y, s.z}) * 0.12f, 2);
  // A unit cylinder is scaled to size. Depth z can make it oval; a z of 0 or less falls back to x,
  // which keeps it round.
  if (shape == "Cylinder") {
    bg::MeshPtr m = Cylinder(0.5f, 1.0f, segments);
    return Merge({{m.get(), glm::scale(glm::mat4(1), glm::vec3(s.x, s.y, s.z > 0 ? s.z : s.x)), -1}});
  }
  if (shape == "Cone") {
    bg::MeshPtr m = Cone(0.5f, 1.0f, segments);
    return Merge({{m.get(), glm::scale(glm::mat4(1), glm::vec3(s.x, s.y, s.z > 0 ? s.z : s.x)), -1}});
  }
  if (shape == "Sphere") return Sphere(s.x * 0.5f, segments, std::max(segments / 2, 4));
  if (shape == "Capsule") return Capsule(s.x * 0.5f, s.y, segments, 4);
  if (shape == "Plane") return Plane(glm::vec2(s.x, s.z), 1, 1);
  // x is the outer diameter and y the tube's thickness: 2 and 0.4 give a ring radius of 0.8 and a
  // tube radius of 0.2, reaching 1 from the centre.
  if (shape == "Torus") return Torus((s.x - s.y) * 0.5f, s.y * 0.5f, segments * 2, segments);
  if (shape == "Prism")
    return Extrude({{-s.x * 0.5f, -s.y * 0.5f}, {0, s.y * 0.5f}, {s.x * 0.5f, -s.y * 0.5f}}, s.z);
  if (shape == "Ramp") {
    // Side outline in the ZY plane, pushed along X.
    bg::MeshPtr m = Extrude({{-s.z * 0.5f, -s.y * 0.5f}, {s.z * 0.5f, s.y * 0.5f}, {s.z * 0.5f, -s.y * 0.5f}}, s.x);
    // The turn sends the outline's +X to +Z, so the slope climbs towards +Z and the extrusion runs
    // along X.
    return Merge({{m.get(), glm::rotate(glm::mat4(1), glm::radians(-90.0f), glm::vec3(0, 1, 0)), -1}});
  }
  return nullptr;
}

// A null result is cached too, so an unknown shape is not built again for the same key. The cache
// lives until the program ends.
bg::MeshPtr SharedMesh(const std::string& shape, const glm::vec3& size, int segments) {
  static std::map<std::string, bg::MeshPtr> cache;
  const std::string key = Key("mesh", {size.x, size.y, size.z, static_cast<float>(segments)}, shape);
  auto it = cache.find(key);
  if (it != cache.end()) return it->second;
  bg::MeshPtr mesh = BuildMesh(shape, size, segments);
  if (mesh) mesh->name = key;
  cache.emplace(key, mesh);
  return mesh;
}

bg::MaterialPtr SharedMaterial(const std::string& name, const glm::vec4& color, const glm::vec4& emission,
                               const glm::vec2& tiling) {
  static std::map<std::string, bg::MaterialPtr> cache;
  const std::string key = Key("mat", {color.r, color.g, color.b, color.a, emission.r, emission.g, emission.b,
                                      tiling.x, tiling.y}, name);
  auto it = cache.find(key);
  if (it != cache.end()) return it->second;
  bg::MaterialPtr base = bg::Assets::Get<bg::Material>(name);
  if (!base) {
    bg::log::Warn("World shape: no material \"%s\"; using a plain one", name.c_str());
    base = std::make_shared<bg::Material>("Standard", name);
  }
  // Works on an instance, so the tint and tiling below do not alter the loaded material that other
  // objects use.
  bg::MaterialPtr m = base->Instance();
  m->name = key;
  // The piece's colour multiplies the material's own: 0.5 on a base of 0.8 gives 0.4.
  m->SetColor("_BaseColor", base->GetColor("_BaseColor") * color);
  if (emission != glm::vec4(0)) {
    m->EnableKeyword("_EMISSION");
    m->SetColor("_EmissionColor", emission);
  }
  // Tiling multiplies the scale already in the material, so 3 on a scale of 2 gives 6. The normal
  // map gets the same factor to stay aligned with the base map.
  if (tiling != glm::vec2(0) && m->GetTexture("_BaseMap")) {
    m->SetTextureScale("_BaseMap", m->GetTextureScale("_BaseMap") * tiling);
    m->SetTextureScale("_BumpMap", m->GetTextureScale("_BumpMap") * tiling);
  }
  cache.emplace(key, m);
  return m;
}

glm::vec2 AutoTiling(const std::string& shape, const glm::vec3& s, float tileSize) {
  if (tileSize <= 0) return glm::vec2(1);
  // The two largest sides of the piece decide how often its texture repeats.
  float a = s.x, b = shape == "Plane" ? s.z : s.y;
  // Sorting drops the thinnest side, whichever axis it lies on. A 6 x 0.2 x 3 box with a tile size
  // of 2 gives 6 / 2 = 3 and 3 / 2 = 1.5, rounded to 2, so the tiling is (3, 2).
  if (shape == "Box" || shape == "RoundedBox") {
    float d[3] = {s.x, s.y, s.z};
    std::sort(d, d + 3);
    a = d[2];
    b = d[1];
  }
  // Whole repeats, and at least one, so a piece much smaller than a tile still shows the full
  // texture.
  auto reps = [tileSize](float len) { return std::max(1.0f, std::round(len / tileSize)); };
  return {reps(a), reps(b)};
}

}  // namespace

// Tries a small throwaway mesh outside the cache, so a shape added to BuildMesh is known here at
// once. "None" needs its own test because BuildMesh returns null for it.
bool KT_WorldShape::KnownShape(const std::string& shape) {
  return shape == "None" || BuildMesh(shape, glm::vec3(1), 6) != nullptr;
}

void KT_WorldShape::VisitFields(bg::FieldVisitor& v) {
  v.Field("m_Shape", m_Shape);
  v.Field("m_Size", m_Size);
  v.Field("m_Center", m_Center);
  v.Field("m_Segments", m_Segments);
  v.Field("m_Material", m_Material);
  v.Field("m_Color", m_Color);
  v.Field("m_Emission", m_Emission);
  v.Field("m_Tiling", m_Tiling);
  v.Field("m_TileSize", m_TileSize);
  v.Field("m_CastShadows", m_CastShadows);
  v.Field("m_Collider", m_Collider);
  v.Field("m_ColliderSize", m_ColliderSize);
  v.Field("m_PhysicsMaterial", m_PhysicsMaterial);
  v.Field("m_LightColor", m_LightColor);
  v.Field("m_LightRange", m_LightRange);
  v.Field("m_LightIntensity", m_LightIntensity);
}

void KT_WorldShape::Awake() {
  bg::LoadRenderContent();
  if (m_Shape != "None") {
    // Segment counts below 3, zero and negatives included, are raised to 3, the fewest that can
    // enclose a round section.
    bg::MeshPtr mesh = SharedMesh(m_Shape, m_Size, std::max(m_Segments, 3));
    if (!mesh) {
      // An unknown shape loses just its mesh; the light and collider steps below still run.
      bg::log::Warn("World shape \"%s\": unknown shape \"%s\"", name().c_str(), m_Shape.c_str());
    } else {
      // The mesh sits on a child when it is off-centre, so the object's own pose stays the anchor.
      bg::GameObject* holder = gameObject();
      if (m_Center != glm::vec3(0)) {
        holder = bg::GameObject::Create(name() + " Mesh", transform());
        // The new child takes over the layer, so the mesh is treated like the object it belongs
        // to.
        holder->layer = gameObject()->layer;
        holder->transform()->SetLocalPosition(m_Center);
      }
      // A tiling set in the scene wins; (0, 0) means work it out from the size.
      const glm::vec2 tiling = m_Tiling != glm::vec2(0) ? m_Tiling : AutoTiling(m_Shape, m_Size, m_TileSize);
      auto* r = holder->AddComponent<bg::MeshRenderer>(mesh, SharedMaterial(m_Material, m_Color, m_Emission, tiling));
      r->castShadows = m_CastShadows;
    }
  }
  // A range of 0 or less means no light. This does not depend on the shape, so a "None" object can
  // be a bare lamp.
  if (m_LightRange > 0) {
    auto* light = gameObject()->AddComponent<bg::Light>();
    light->type = bg::LightType::Point;
    light->color = m_LightColor;
    light->range = m_LightRange;
    light->intensity = m_LightIntensity;
  }
  AddCollider();
}

BG_REGISTER_COMPONENT(KT_WorldShape);

}  // namespace KT

#pragma once
// One piece of the checkpoint's low-poly geometry, written in the scene: a shape from the
// renderer's mesh builders, a material from the render content tinted by a colour, and optionally
// a box collider or trigger of the same size. Pieces of the same shape, size and look share one
// mesh and one material, so the renderer draws them together.
#include <string>

#include <glm/glm.hpp>

#include "platform/scene/component.h"

namespace KT {

class KT_WorldShape : public bg::Component {
 public:
  void VisitFields(bg::FieldVisitor& v) override;
  void Awake() override;

  // "Box", "RoundedBox", "Cylinder", "Cone", "Sphere", "Capsule", "Plane", "Torus", "Prism"
  // (a ridge roof or tent along z), "Ramp" (a wedge rising along +z) or "None" (collider only).
  std::string m_Shape = "Box";
  // Box: width, height, depth. Cylinder, cone, capsule: diameter, height. Sphere: diameter.
  // Plane: width, -, depth. Torus: outer diameter, tube diameter. Prism and ramp: width, height, depth.
  glm::vec3 m_Size{1};
  glm::vec3 m_Center{0};
  int m_Segments = 12;
  std::string m_Material = "Swatch";
  glm::vec4 m_Color{1};
  glm::vec4 m_Emission{0};
  // Texture repeats across the shape; 0 repeats the texture once every m_TileSize units.
  glm::vec2 m_Tiling{0};
  float m_TileSize = 2;
  bool m_CastShadows = true;
  // "None", "Solid" or "Trigger".
  std::string m_Collider = "None";
  // Collider size when it differs from the shape (doorways, walk-through props).
  glm::vec3 m_ColliderSize{0};
  std::string m_PhysicsMaterial;
  // A lamp's light: a point light of this colour at the shape when m_LightRange is above 0.
  glm::vec4 m_LightColor{1.0f, 0.9f, 0.75f, 1};
  float m_LightRange = 0;
  float m_LightIntensity = 1.5f;

  // The shapes this build knows, for the scene checks.
  static bool KnownShape(const std::string& shape);

 private:
  void AddCollider();
};

}  // namespace KT

#pragma once
// A polyline drawn as a camera-facing ribbon: positions, width and colour from start to end.
#include <vector>

#include <glm/glm.hpp>

#include "platform/render/material.h"
#include "platform/scene/component.h"

namespace bg {

class LineRenderer : public Component {
 public:
  std::vector<glm::vec3> positions;
  bool useWorldSpace = true;  // false: positions are in the object's local space
  bool loop = false;
  float startWidth = 0.05f;
  float endWidth = 0.05f;
  glm::vec4 startColor{1.0f};
  glm::vec4 endColor{1.0f};
  MaterialPtr material;  // optional texture/tint; unlit
  bool additive = false;

  int positionCount() const { return static_cast<int>(positions.size()); }
  void SetPositionCount(int n) { positions.resize(n > 0 ? n : 0, glm::vec3(0.0f)); }
  void SetPosition(int i, const glm::vec3& p) {
    if (i >= 0 && i < positionCount()) positions[i] = p;
  }
  glm::vec3 GetPosition(int i) const { return i >= 0 && i < positionCount() ? positions[i] : glm::vec3(0.0f); }
  void SetPositions(const std::vector<glm::vec3>& p) { positions = p; }
  // The points in world space.
  std::vector<glm::vec3> WorldPositions() const;

  void VisitFields(FieldVisitor& v) override;
  void OnEnable() override;
  void OnDisable() override;
};

}  // namespace bg

#pragma once
// A fading ribbon behind a moving object (bullets, the drone): points older than `time` seconds go,
// and width and colour run from the newest point to the oldest.
#include <vector>

#include <glm/glm.hpp>

#include "platform/render/material.h"
#include "platform/scene/component.h"

namespace bg {

class TrailRenderer : public Component {
 public:
  float time = 0.4f;
  float startWidth = 0.08f;
  float endWidth = 0.0f;
  glm::vec4 startColor{1.0f, 0.9f, 0.6f, 1.0f};
  glm::vec4 endColor{1.0f, 0.5f, 0.1f, 0.0f};
  float minVertexDistance = 0.05f;
  bool emitting = true;
  bool additive = true;
  MaterialPtr material;

  struct Point {
    glm::vec3 position;
    double time;
  };
  const std::vector<Point>& points() const { return m_points; }
  // Forgets the trail (a pooled bullet fired again starts clean).
  void Clear() { m_points.clear(); }
  // Age of a point in seconds at the trail's clock.
  float Age(const Point& p) const;

  void LateUpdate() override;
  void VisitFields(FieldVisitor& v) override;
  void OnEnable() override;
  void OnDisable() override;

 private:
  std::vector<Point> m_points;
};

}  // namespace bg

#pragma once
// Feeds the violet light to the survivors' hidden marks: their reveal materials draw only inside a
// sphere round the light source, so its position and radius go to them, at most every
// updateInterval seconds and only when they changed.
#include <glm/glm.hpp>

#include "platform/scene/component.h"
#include "platform/scene/object.h"

namespace bg {
class Transform;
}

namespace KT {

class UVRevealController : public bg::Component {
 public:
  void VisitFields(bg::FieldVisitor& v) override;
  void Start() override;
  void Update() override;
  void OnDisable() override;

  // Pushes now, whatever the interval (the light went out or came on).
  void Push(float radius);

  bg::Ref<bg::Transform> lightSource;
  float lightRadius = 1.5f;
  float lightFalloff = 2;
  glm::vec4 lightColor{1, 0, 1, 1};
  float updateInterval = 0.05f;

 private:
  double m_LastTime = -1e9;
  glm::vec3 m_LastPos{1e9f};
  float m_LastRadius = -1;
};

}  // namespace KT

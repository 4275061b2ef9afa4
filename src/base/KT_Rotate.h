#pragma once
// A spinning decoration (a generator's fan, a radar dish): turns about its axis at a steady speed,
// keeping its angles small so they never drift.
#include <glm/glm.hpp>

#include "platform/scene/component.h"

namespace KT {

class KT_Rotate : public bg::Component {
 public:
  void VisitFields(bg::FieldVisitor& v) override;
  void Update() override;

 private:
  glm::vec3 m_RotateAxis{0, 1, 0};
  float m_RotateSpeed = 10;  // degrees per second
  float rotateValue = 0;
};

}  // namespace KT

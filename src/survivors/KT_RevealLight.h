#pragma once
// Feeds a violet light to the survivors' hidden marks: the "Reveal" materials only draw inside a
// sphere around the point the light falls on, so each frame that point, its radius, the light's
// colour and falloff go into every survivor's RevealMaterials(). The line-up's sweeping spot uses
// it; the flashlight calls ApplyRevealLight with its own aim.
#include <memory>
#include <vector>

#include <glm/glm.hpp>

#include "platform/scene/component.h"

namespace bg {
class Material;
}

namespace KT {

class KT_RevealLight : public bg::Component {
 public:
  // `position` in world space, `radius` in metres; a radius of 0 hides the marks again.
  static void ApplyRevealLight(const std::vector<std::shared_ptr<bg::Material>>& materials, const glm::vec3& position,
                               float radius, const glm::vec4& color, float falloff);

  void VisitFields(bg::FieldVisitor& v) override;
  void Start() override;
  void LateUpdate() override;

  // Where the beam is aimed along the object's +Z, in metres (the marks light up around there).
  float m_FocusDistance = 5.0f;
  // Reach of the reveal around the focus; 0 takes the spot cone's width there.
  float m_Radius = 0.0f;
  float m_Falloff = 1.0f;
  // Slides the light to and fro along its X axis, so the beam runs along the row.
  float m_SweepWidth = 0.0f;
  float m_SweepSpeed = 0.5f;

 private:
  glm::vec3 m_Origin{0.0f};
};

}  // namespace KT

#pragma once
// The day's light over the checkpoint: the sun (along this object's forward, with shadows), the
// sky gradient, the ambient light and the haze, all written in the scene.
#include <glm/glm.hpp>

#include "platform/scene/component.h"

namespace KT {

class KT_DayLighting : public bg::Component {
 public:
  void VisitFields(bg::FieldVisitor& v) override;
  void Awake() override;

  glm::vec4 m_SunColor{1.0f, 0.94f, 0.84f, 1};
  float m_SunIntensity = 1.5f;
  bool m_SunShadows = true;
  float m_ShadowStrength = 0.8f;
  glm::vec4 m_SkyTop{0.25f, 0.45f, 0.75f, 1};
  glm::vec4 m_SkyHorizon{0.82f, 0.84f, 0.84f, 1};
  glm::vec4 m_SkyBottom{0.40f, 0.38f, 0.34f, 1};
  float m_SunSize = 0.03f;
  glm::vec4 m_AmbientSky{0.55f, 0.64f, 0.80f, 1};
  glm::vec4 m_AmbientEquator{0.58f, 0.56f, 0.52f, 1};
  glm::vec4 m_AmbientGround{0.30f, 0.27f, 0.23f, 1};
  float m_AmbientIntensity = 0.55f;
  glm::vec4 m_FogColor{0.78f, 0.80f, 0.80f, 1};
  float m_FogDensity = 0.006f;
};

}  // namespace KT

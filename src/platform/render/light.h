#pragma once
// A light: the sun (directional, with a shadow map), a spot (the flashlight) or a point light.
// Colour as it looks; intensity multiplies it. The light points along its object's +Z.
#include <glm/glm.hpp>

#include "platform/scene/component.h"

namespace bg {

enum class LightType { Directional, Spot, Point };

class Light : public Component {
 public:
  LightType type = LightType::Point;
  glm::vec4 color{1.0f};
  float intensity = 1.0f;
  float range = 10.0f;        // spot and point: where the light has faded to nothing
  float spotAngle = 40.0f;    // full cone, degrees
  float innerSpotAngle = 25.0f;
  bool shadows = false;       // the sun and one spot light can cast shadows
  float shadowStrength = 0.85f;
  float shadowBias = 0.0015f;

  void VisitFields(FieldVisitor& v) override;
  void OnEnable() override;
  void OnDisable() override;
};

}  // namespace bg

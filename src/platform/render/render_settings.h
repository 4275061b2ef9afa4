#pragma once
// Scene-wide look: the sky gradient, ambient light from sky, horizon and ground, and fog.
// The first active one counts; without one the defaults below are used.
#include <glm/glm.hpp>

#include "platform/scene/component.h"

namespace bg {

enum class FogMode { Off, Linear, Exponential };

class RenderSettings : public Component {
 public:
  glm::vec4 skyTop{0.30f, 0.48f, 0.74f, 1};
  glm::vec4 skyHorizon{0.78f, 0.82f, 0.86f, 1};
  glm::vec4 skyBottom{0.36f, 0.35f, 0.33f, 1};
  float sunSize = 0.035f;  // radius of the sun's disc in the sky, radians (0 hides it)
  glm::vec4 ambientSky{0.55f, 0.62f, 0.75f, 1};
  glm::vec4 ambientEquator{0.45f, 0.45f, 0.45f, 1};
  glm::vec4 ambientGround{0.25f, 0.23f, 0.21f, 1};
  float ambientIntensity = 0.7f;
  FogMode fog = FogMode::Exponential;
  glm::vec4 fogColor{0.72f, 0.76f, 0.80f, 1};
  float fogDensity = 0.008f;
  float fogStart = 20.0f;
  float fogEnd = 200.0f;

  static const RenderSettings& Active();

  void VisitFields(FieldVisitor& v) override;
  void OnEnable() override;
  void OnDisable() override;
};

}  // namespace bg

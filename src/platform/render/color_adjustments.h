#pragma once
// The screen colour adjustment. On an object with a Camera it changes that camera only; anywhere
// else it changes every camera that has none of its own.
#include <glm/glm.hpp>

#include "platform/scene/component.h"

namespace bg {

class ColorAdjustments : public Component {
 public:
  float saturation = 0;    // -100 (grey) to 100 (twice as vivid)
  float contrast = 0;      // -100 to 100
  float postExposure = 0;  // stops
  glm::vec4 colorFilter{1.0f};
  // The part of the camera's picture it applies to (x, y, width, height in 0..1 from the bottom
  // left); the whole picture by default.
  glm::vec4 area{0, 0, 1, 1};

  void VisitFields(FieldVisitor& v) override;
  void OnEnable() override;
  void OnDisable() override;
};

}  // namespace bg

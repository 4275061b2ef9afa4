#pragma once
// The stethoscope's moving line: points along the line's forward axis whose heights follow one
// heartbeat's shape scrolling by.
#include <vector>

#include <glm/glm.hpp>

#include "platform/scene/component.h"
#include "platform/scene/object.h"

namespace bg {
class LineRenderer;
}

namespace KT {

// A curve on [0, 1] given by evenly spaced samples, read with straight lines between them.
float SampleCurve(const std::vector<float>& samples, float t);

class PulseWave : public bg::Component {
 public:
  void VisitFields(bg::FieldVisitor& v) override;
  void Awake() override;

  // Advances the wave by one frame and pushes the points to the line.
  void UpdatePoint();

  bg::Ref<bg::LineRenderer> lineRenderer;
  int pointCount = 100;
  float waveSpeed = 1;
  float amplitude = 0.5f;
  float wavelength = 20;
  std::vector<float> pulseCurve;
  std::vector<glm::vec3> points;
  float timeOffset = 0;
};

}  // namespace KT

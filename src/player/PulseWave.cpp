/*
 * Builds a row of points once in Awake, then lets UpdatePoint change only their heights by reading
 * a sampled curve at a shifting offset. Awake must run first, and pointCount must not grow
 * afterwards, because it sizes both the points and the line's positions.
 */
#include "player/PulseWave.h"

#include <algorithm>
#include <cmath>

#include "platform/render/line_renderer.h"
#include "platform/scene/fields.h"
#include "platform/scene/gameobject.h"
#include "platform/scene/registry.h"
#include "platform/time/time.h"

namespace KT {

float SampleCurve(const std::vector<float>& samples, float t) {
  if (samples.empty()) return 0.0f;
  if (samples.size() == 1) return samples[0];
  const float x = std::clamp(t, 0.0f, 1.0f) * static_cast<float>(samples.size() - 1);
  // Five samples at t = 0.3 give x = 1.2, a fifth of the way from sample 1 to 2. At t = 1 the
  // limit keeps i + 1 inside the list and f = 1 yields the last sample.
  const size_t i = std::min(static_cast<size_t>(x), samples.size() - 2);
  const float f = x - static_cast<float>(i);
  return samples[i] + (samples[i + 1] - samples[i]) * f;
}

void PulseWave::VisitFields(bg::FieldVisitor& v) {
  v.Field("lineRenderer", lineRenderer);
  v.Field("pointCount", pointCount);
  v.Field("waveSpeed", waveSpeed);
  v.Field("amplitude", amplitude);
  v.Field("wavelength", wavelength);
  v.Field("pulseCurve", pulseCurve);
}

void PulseWave::Awake() {
  if (!lineRenderer) lineRenderer = gameObject()->GetComponent<bg::LineRenderer>();
  pointCount = std::max(pointCount, 2);
  points.assign(static_cast<size_t>(pointCount), glm::vec3(0.0f));
  for (int i = 0; i < pointCount; ++i)
    points[static_cast<size_t>(i)] = glm::vec3(0, 0, static_cast<float>(i) / pointCount * wavelength);
  if (bg::LineRenderer* line = lineRenderer.get()) {
    line->useWorldSpace = false;
    line->positions = points;
  }
}

void PulseWave::UpdatePoint() {
  // Adding up the offset lets waveSpeed change between frames without the wave jumping.
  timeOffset += bg::Time::deltaTime * waveSpeed;
  for (int i = 0; i < pointCount; ++i) {
    float phase = static_cast<float>(i) / pointCount + timeOffset;
    phase -= std::floor(phase);
    points[static_cast<size_t>(i)].y = SampleCurve(pulseCurve, phase) * amplitude;
  }
  // The line's own storage is reused: no allocation in the frame.
  if (bg::LineRenderer* line = lineRenderer.get()) std::copy(points.begin(), points.end(), line->positions.begin());
}

BG_REGISTER_COMPONENT(PulseWave);

}  // namespace KT

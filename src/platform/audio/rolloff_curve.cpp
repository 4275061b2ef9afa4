#include "platform/audio/rolloff_curve.h"

#include <algorithm>
#include <cmath>

namespace bg {

RolloffCurve::RolloffCurve(std::vector<RolloffKey> keys) : m_keys(std::move(keys)) {
  std::stable_sort(m_keys.begin(), m_keys.end(), [](const RolloffKey& a, const RolloffKey& b) { return a.time < b.time; });
}

RolloffCurve RolloffCurve::LinearFade() { return RolloffCurve({{0.0f, 1.0f}, {1.0f, 0.0f}}); }

float RolloffCurve::Evaluate(float t) const {
  if (m_keys.empty()) return 1.0f;
  if (!std::is_sorted(m_keys.begin(), m_keys.end(), [](const RolloffKey& a, const RolloffKey& b) { return a.time < b.time; })) {
    return RolloffCurve(m_keys).Evaluate(t);  // keys straight from a file may come in any order
  }
  if (std::isnan(t) || t <= m_keys.front().time) return m_keys.front().value;
  if (t >= m_keys.back().time) return m_keys.back().value;
  auto hi = std::upper_bound(m_keys.begin(), m_keys.end(), t, [](float v, const RolloffKey& k) { return v < k.time; });
  auto lo = hi - 1;
  const float span = hi->time - lo->time;
  if (span <= 0) return hi->value;
  const float u = (t - lo->time) / span;
  // Smoothstep between neighbouring keys: passes through every key, flat at each one, never
  // overshoots, which is what a designer drawing a fall-off expects.
  const float s = u * u * (3.0f - 2.0f * u);
  return lo->value + (hi->value - lo->value) * s;
}

float EvaluateRolloff(AudioRolloffMode mode, const RolloffCurve& curve, float distance, float minDistance,
                      float maxDistance) {
  minDistance = std::max(minDistance, 0.0f);
  maxDistance = std::max(maxDistance, minDistance);
  distance = std::max(distance, 0.0f);
  switch (mode) {
    case AudioRolloffMode::Linear:
      if (distance <= minDistance) return 1.0f;
      if (distance >= maxDistance) return 0.0f;
      return 1.0f - (distance - minDistance) / (maxDistance - minDistance);
    case AudioRolloffMode::Logarithmic: {
      // Inverse distance from the minimum distance, held at its value beyond the maximum.
      const float d = std::clamp(distance, std::max(minDistance, 1e-4f), std::max(maxDistance, 1e-4f));
      return std::min(1.0f, std::max(minDistance, 1e-4f) / d);
    }
    case AudioRolloffMode::Custom: {
      const float t = maxDistance > 0 ? distance / maxDistance : 1.0f;
      return std::clamp(curve.Evaluate(std::min(t, 1.0f)), 0.0f, 1.0f);
    }
  }
  return 1.0f;
}

}  // namespace bg

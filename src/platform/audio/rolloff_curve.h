#pragma once
// How loud a positioned sound is at a distance: linear, logarithmic (inverse distance) or a custom
// curve of keyframes over the normalised distance (0 at the source, 1 at the maximum distance).
#include <vector>

namespace bg {

class FieldVisitor;

enum class AudioRolloffMode { Logarithmic = 0, Linear = 1, Custom = 2 };

struct RolloffKey {
  float time = 0;   // distance / max distance, 0..1
  float value = 1;  // gain at that distance
  void VisitFields(FieldVisitor& v);  // scene files: {"time": 0.5, "value": 0.3}
};

class RolloffCurve {
 public:
  RolloffCurve() = default;
  explicit RolloffCurve(std::vector<RolloffKey> keys);
  // Full volume up to the end, then nothing: the usual "heard up to max distance" curve.
  static RolloffCurve LinearFade();

  // Piecewise-smooth (monotone cubic between keys); clamped to the end values outside.
  // An empty curve is 1 everywhere.
  float Evaluate(float t) const;
  const std::vector<RolloffKey>& keys() const { return m_keys; }
  void VisitFields(FieldVisitor& v);  // scene files: {"keys": [...]}, in any order

 private:
  std::vector<RolloffKey> m_keys;  // sorted by time
};

// Gain of a positioned source at `distance` from the listener.
float EvaluateRolloff(AudioRolloffMode mode, const RolloffCurve& curve, float distance, float minDistance,
                      float maxDistance);

}  // namespace bg

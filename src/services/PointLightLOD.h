#pragma once
// A point light that costs less at lower quality: each level scales its range (a scale of 0 turns
// it off; the lowest level has none by default). The lamp it sits in keeps glowing; only the
// light it throws goes. It follows the level at once when the settings or the step down change it.
#include <vector>

#include "platform/scene/component.h"
#include "platform/scene/object.h"
#include "platform/time/event.h"

namespace bg {
class Light;
}

namespace KT {

class PointLightLOD : public bg::Component {
 public:
  void VisitFields(bg::FieldVisitor& v) override;
  void Awake() override;
  void Start() override;
  void OnDestroy() override;

  // The range's scale at a level (a level past the list keeps the full range).
  float ScaleAt(int level) const;
  void Apply(int level);

  // The light; none means the light on this object (found when first needed, so a light another
  // component adds while waking is found too).
  bg::Ref<bg::Light> _light;
  std::vector<float> m_RangeScale{0};

 private:
  bg::Light* TheLight();

  bg::EventToken m_Token;
  float m_FullRange = -1;
};

}  // namespace KT

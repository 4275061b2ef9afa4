/*
 * Sums the finger's moves between frames and publishes them as a speed, then starts the sum again.
 */
#include "platform/ui/controls/look_pad.h"

#include "platform/input/input.h"
#include "platform/scene/fields.h"
#include "platform/scene/registry.h"
#include "platform/time/time.h"

namespace bg {

void LookPad::VisitFields(FieldVisitor& v) {
  TouchControl::VisitFields(v);
  v.Field("axisX", axisX);
  v.Field("axisY", axisY);
  v.Field("sensitivity", sensitivity);
}

void LookPad::OnUiFrame() {
  const float dt = Time::unscaledDeltaTime > 0 ? Time::unscaledDeltaTime : 1.0f / 60.0f;
  // A drag of 10 units in 0.02 s at sensitivity 0.005 gives 10 * 0.005 / 0.02 = 2.5.
  m_value = m_pending * sensitivity / dt;
  m_pending = glm::vec2(0);
  Input::PublishAxis(axisX, m_value.x);
  Input::PublishAxis(axisY, m_value.y);
  Input::PublishButton(controlName, active(), false, false);
}

BG_REGISTER_COMPONENT(LookPad);

}  // namespace bg

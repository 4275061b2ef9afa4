/*
 * Turns a finger's position into two axis values and moves the visible base and stick to match.
 * OnGrab sets the centre and hands over to OnFollow, which limits the offset to the unit circle
 * and derives the value from it. OnUiFrame publishes the value, while LateUpdate places the stick,
 * so on release the axes drop to 0 at once and the stick glides back.
 */
#include "platform/ui/controls/joystick.h"

#include <algorithm>
#include <cmath>

#include "platform/input/input.h"
#include "platform/scene/gameobject.h"
#include "platform/scene/registry.h"
#include "platform/time/time.h"
#include "platform/ui/rect_transform.h"
#include "platform/ui/visibility_group.h"

namespace bg {

void Joystick::VisitFields(FieldVisitor& v) {
  TouchControl::VisitFields(v);
  v.Field("axisX", axisX);
  v.Field("axisY", axisY);
  v.Field("mode", mode);
  v.Field("deadZone", deadZone);
  v.Field("radius", radius);
  v.Field("base", base);
  v.Field("stick", stick);
  v.Field("baseGroup", baseGroup);
  v.Field("hideWhenIdle", hideWhenIdle);
}

void Joystick::Start() {
  if (base) {
    m_homeBase = base->anchoredPosition();
    m_homeTaken = true;
  }
  if (hideWhenIdle && baseGroup) baseGroup->SetAlpha(0);
}

float Joystick::Radius() const {
  if (radius > 0) return radius;
  // The floor of 1 keeps OnFollow from dividing by zero when the base has no width.
  if (base && base->laidOut()) return std::max(1.0f, base->rect().size.x * 0.5f);
  if (base) return std::max(1.0f, base->sizeDelta().x * 0.5f);
  return 100;
}

void Joystick::OnGrab(const PointerEventData& e) {
  m_center = FixedCenter().value_or(e.canvas);
  if (mode == Mode::Dynamic) {
    // The base jumps under the finger; the stick starts from there.
    m_center = e.canvas;
    if (base && base->laidOut())
      if (RectTransform* parent = base->parentRect()) {
        // Both points go into the parent's space, so their difference can be added to the anchored
        // position whatever the anchors are.
        const glm::vec2 target = parent->CanvasToLocal(e.canvas);
        const glm::vec2 now = parent->CanvasToLocal(base->canvasCenter());
        base->SetAnchoredPosition(base->anchoredPosition() + (target - now));
      }
  }
  if (hideWhenIdle && baseGroup) baseGroup->SetAlpha(1);
  OnFollow(e);
}

std::optional<glm::vec2> Joystick::FixedCenter() const {
  if (base && base->laidOut()) return base->canvasCenter();
  if (const RectTransform* self = gameObject()->GetComponent<RectTransform>(); self && self->laidOut())
    return self->canvasCenter();
  return std::nullopt;
}

void Joystick::OnFollow(const PointerEventData& e) {
  if (mode == Mode::Fixed)
    if (auto c = FixedCenter()) m_center = *c;
  const float r = Radius();
  glm::vec2 offset = (e.canvas - m_center) / r;
  const float len = glm::length(offset);
  if (len > 1) offset /= len;
  m_stickOffset = offset;
  const float l = std::min(len, 1.0f);
  // With a dead zone of 0.12, a push to 0.56 gives (0.56 - 0.12) / 0.88 = 0.5.
  const float dz = std::clamp(deadZone, 0.0f, 0.95f);
  // Past the dead zone the value starts from 0 again, so small moves still steer finely.
  m_value = l <= dz ? glm::vec2(0) : offset / std::max(l, 1e-6f) * ((l - dz) / (1 - dz));
}

void Joystick::OnRelease() {
  m_value = glm::vec2(0);
  if (hideWhenIdle && baseGroup) baseGroup->SetAlpha(0);
  if (mode == Mode::Dynamic && base && m_homeTaken) base->SetAnchoredPosition(m_homeBase);
}

void Joystick::LateUpdate() {
  if (!active()) {
    // Takes a share of what is left each frame: 0.02 s of 0.08 removes a quarter. The cap of 1
    // stops a long frame from overshooting home.
    const float k = returnSeconds > 0 ? std::min(1.0f, Time::unscaledDeltaTime / returnSeconds) : 1.0f;
    m_stickOffset -= m_stickOffset * k;
  }
  if (stick) stick->SetAnchoredPosition(m_stickOffset * Radius());
}

void Joystick::OnUiFrame() {
  Input::PublishAxis(axisX, m_value.x);
  Input::PublishAxis(axisY, m_value.y);
  Input::PublishButton(controlName, active(), false, false);
}

BG_REGISTER_COMPONENT(Joystick);

}  // namespace bg

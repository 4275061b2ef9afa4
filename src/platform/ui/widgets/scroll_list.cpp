/*
 * Moves a content rectangle inside a viewport by writing its anchoredPosition, driven by dragging,
 * wheel notches and a step in LateUpdate. The drag handlers place the content under the finger and
 * estimate m_velocity; after the drag LateUpdate lets that velocity glide, or feeds it into a
 * spring if the content is past an end. Range and Overshoot decide where the ends lie for these
 * paths. OnBeginDrag must come before OnDrag, which does nothing until m_dragging is set, and
 * LateUpdate and OnScroll stand back while it is.
 */
#include "platform/ui/widgets/scroll_list.h"

#include <algorithm>
#include <cmath>

#include "platform/scene/gameobject.h"
#include "platform/scene/fields.h"
#include "platform/scene/registry.h"
#include "platform/time/time.h"
#include "platform/ui/rect_transform.h"

namespace bg {

void ScrollList::Awake() { RectOf(this); }

void ScrollList::VisitFields(FieldVisitor& v) {
  v.Field("content", content);
  v.Field("vertical", vertical);
  v.Field("horizontal", horizontal);
  v.Field("inertia", inertia);
  v.Field("decelerationRate", decelerationRate);
  v.Field("elasticity", elasticity);
  v.Field("clipping", clipping);
  v.Field("wheelStep", wheelStep);
}

glm::vec2 ScrollList::Range() const {
  const RectTransform* view = gameObject()->GetComponent<RectTransform>();
  if (!view || !content) return glm::vec2(0);
  // Content 1000 high in a view 400 high can move 600; content smaller than the view gives 0
  // instead of a negative range, so it rests at the start.
  return glm::max(content->rect().size - view->rect().size, glm::vec2(0));
}

// Content rests with its top-left on the viewport's top-left; it may move up (y grows) by the
// range and left (x shrinks) by the range.
glm::vec2 ScrollList::Overshoot(glm::vec2 pos) const {
  // The result is signed, so pos minus the overshoot is the end that was passed. With range.y 600,
  // a y of 630 gives 30 and a y of -20 gives -20, which lead back to 600 and 0.
  const glm::vec2 range = Range();
  glm::vec2 o(0);
  if (pos.x > 0) o.x = pos.x;
  else if (pos.x < -range.x) o.x = pos.x + range.x;
  if (pos.y < 0) o.y = pos.y;
  else if (pos.y > range.y) o.y = pos.y - range.y;
  return o;
}

glm::vec2 ScrollList::normalizedPosition() const {
  if (!content) return glm::vec2(0);
  const glm::vec2 range = Range(), p = content->anchoredPosition();
  // x is negated because scrolling right moves the content to negative x. An axis with no range
  // reports 0 and avoids a division by zero.
  return {range.x > 0 ? std::clamp(-p.x / range.x, 0.0f, 1.0f) : 0.0f,
          range.y > 0 ? std::clamp(p.y / range.y, 0.0f, 1.0f) : 0.0f};
}

void ScrollList::SetNormalizedPosition(glm::vec2 n) {
  if (!content) return;
  const glm::vec2 range = Range();
  glm::vec2 p = content->anchoredPosition();
  // An axis that is switched off keeps its current position.
  if (horizontal) p.x = -std::clamp(n.x, 0.0f, 1.0f) * range.x;
  if (vertical) p.y = std::clamp(n.y, 0.0f, 1.0f) * range.y;
  content->SetAnchoredPosition(p);
  StopMovement();
}

void ScrollList::OnBeginDrag(const PointerEventData&) {
  if (!content) return;
  m_dragging = true;
  m_velocity = glm::vec2(0);
  // Positions during the drag are computed from this fixed start plus the raw finger travel, so
  // the resistance at the ends does not build up on itself from one event to the next.
  m_dragStartContent = content->anchoredPosition();
  m_dragTotal = glm::vec2(0);
}

void ScrollList::OnDrag(const PointerEventData& e) {
  if (!content || !m_dragging) return;
  glm::vec2 d = e.delta;
  if (!horizontal) d.x = 0;
  if (!vertical) d.y = 0;
  m_dragTotal += d;
  glm::vec2 pos = m_dragStartContent + m_dragTotal;
  // Past an end the content follows the finger less and less, so the end is felt.
  const glm::vec2 over = Overshoot(pos);
  const RectTransform* view = gameObject()->GetComponent<RectTransform>();
  const glm::vec2 viewSize = view ? glm::max(view->rect().size, glm::vec2(1)) : glm::vec2(1);
  // The shown overshoot approaches the view size but does not reach it. In a view of 400, a raw
  // overshoot of 100 is shown as about 48.
  for (int k = 0; k < 2; ++k)
    if (over[k] != 0) pos[k] -= over[k] - std::copysign((1 - 1 / (std::fabs(over[k]) * 0.55f / viewSize[k] + 1)) * viewSize[k], over[k]);
  // The floor keeps a frame with zero delta time from dividing by zero. The velocity compares the
  // new position with the one still stored, so it must be computed before SetAnchoredPosition;
  // mixing half and half evens out jerky events.
  const float dt = std::max(Time::unscaledDeltaTime, 1e-4f);
  const glm::vec2 newVelocity = (pos - content->anchoredPosition()) / dt;
  m_velocity = glm::mix(m_velocity, newVelocity, 0.5f);
  content->SetAnchoredPosition(pos);
}

void ScrollList::OnEndDrag(const PointerEventData&) {
  m_dragging = false;
  // The spring in LateUpdate adds m_velocity whatever inertia says, so it has to be cleared here.
  if (!inertia) m_velocity = glm::vec2(0);
}

bool ScrollList::OnScroll(glm::vec2 notches) {
  if (!content || m_dragging) return false;
  // With both axes on, a vertical notch moves y and x is reached when notches.y is 0. A list that
  // is just horizontal takes vertical notches for x. With wheelStep 90, one notch up takes y from
  // 200 to 110, and from 50 to 0.
  glm::vec2 p = content->anchoredPosition();
  const glm::vec2 range = Range();
  // Wheel up shows what is above: the content moves down. Stops at the ends, no spring.
  if (vertical && notches.y != 0) p.y = std::clamp(p.y - notches.y * wheelStep, 0.0f, range.y);
  else if (horizontal) p.x = std::clamp(p.x - (notches.x != 0 ? notches.x : notches.y) * wheelStep, -range.x, 0.0f);
  else return false;
  content->SetAnchoredPosition(p);
  StopMovement();
  return true;
}

void ScrollList::LateUpdate() {
  if (!content || m_dragging) return;
  const float dt = Time::unscaledDeltaTime;
  if (dt <= 0) return;
  glm::vec2 pos = content->anchoredPosition();
  const glm::vec2 over = Overshoot(pos);
  for (int k = 0; k < 2; ++k) {
    if (over[k] != 0) {
      // Critically damped return to the end that was passed.
      const float target = pos[k] - over[k];
      // An elasticity of 0.1 gives omega 20; the floor of 0.01 caps it at 200 and prevents a
      // division by zero.
      const float omega = 2.0f / std::max(elasticity, 0.01f);
      const float x = pos[k] - target;
      // The glide speed is handed to the spring once and then zeroed, otherwise it would be added
      // again next frame.
      const float v = m_springVelocity[k] + m_velocity[k];
      const float e = std::exp(-omega * dt);
      // This is the exact solution for the time step, so a long frame does not make the spring
      // blow up. From 30 units out at rest, with omega 20 and dt 0.016, about 28.8 remain.
      const float temp = (v + omega * x) * dt;
      m_springVelocity[k] = (v - omega * temp) * e;
      m_velocity[k] = 0;
      pos[k] = target + (x + temp) * e;
      // The exponential gets ever closer without arriving, so the last tenth of a unit is snapped.
      if (std::fabs(pos[k] - target) < 0.1f) {
        pos[k] = target;
        m_springVelocity[k] = 0;
      }
    } else {
      m_springVelocity[k] = 0;
      if (inertia) {
        // Raising the rate to dt makes the slowdown independent of frame rate: at 0.135, a speed
        // of 1000 falls to about 367 after half a second however many frames that took.
        m_velocity[k] *= std::pow(decelerationRate, dt);
        if (std::fabs(m_velocity[k]) < 1) m_velocity[k] = 0;
        pos[k] += m_velocity[k] * dt;
      }
    }
  }
  // The loop works on both axes, so the result for a locked axis is replaced by its stored
  // position.
  if (!horizontal) pos.x = content->anchoredPosition().x;
  if (!vertical) pos.y = content->anchoredPosition().y;
  content->SetAnchoredPosition(pos);
}

BG_REGISTER_COMPONENT(ScrollList);

}  // namespace bg

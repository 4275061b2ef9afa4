/*
 * Publishes a named button from one finger's press and tints its graphic while held. Grab and
 * release only set flags, which OnUiFrame sends and clears, so a tap that begins and ends between
 * two publishes still reports both.
 */
#include "platform/ui/controls/touch_button.h"

#include "platform/input/input.h"
#include "platform/scene/fields.h"
#include "platform/scene/gameobject.h"
#include "platform/scene/registry.h"
#include "platform/ui/graphic.h"
#include "platform/ui/rect_transform.h"

namespace bg {

void TouchButton::VisitFields(FieldVisitor& v) {
  TouchControl::VisitFields(v);
  v.Field("swipeOut", swipeOut);
  v.Field("targetGraphic", targetGraphic);
  v.Field("pressedTint", pressedTint);
}

void TouchButton::Awake() {
  TouchControl::Awake();
  if (!targetGraphic) targetGraphic = gameObject()->GetComponent<Graphic>();
}

void TouchButton::OnFollow(const PointerEventData& e) {
  if (!swipeOut) return;
  const RectTransform* rt = gameObject()->GetComponent<RectTransform>();
  // Release forgets the finger, so its later moves no longer reach OnFollow.
  if (rt && rt->laidOut() && !rt->ContainsCanvasPoint(e.canvas)) Release();
}

void TouchButton::OnUiFrame() {
  Input::PublishButton(controlName, active(), m_down, m_up);
  m_down = m_up = false;
}

void TouchButton::LateUpdate() {
  if (Graphic* g = targetGraphic.get()) g->tint = active() ? pressedTint : glm::vec4(1);
}

BG_REGISTER_COMPONENT(TouchButton);

}  // namespace bg

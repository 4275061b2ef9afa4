/*
 * Flips a boolean on a tap and reports the change to listeners. LateUpdate copies the state into
 * the checkmark's alpha, so the setters need not touch the graphic.
 */
#include "platform/ui/widgets/toggle.h"

#include "platform/scene/fields.h"
#include "platform/scene/registry.h"
#include "platform/ui/graphic.h"
#include "platform/ui/widgets/button.h"

namespace bg {

void Toggle::VisitFields(FieldVisitor& v) {
  Selectable::VisitFields(v);
  v.Field("checkmark", checkmark);
  v.Field("isOn", m_isOn);
}

void Toggle::SetIsOn(bool on) {
  if (on == m_isOn) return;
  m_isOn = on;
  // The state is already stored, so listeners read the new value; the copy lets them edit the
  // list.
  const auto listeners = onValueChanged;
  for (const auto& f : listeners)
    if (f) f(on);
}

void Toggle::SetIsOnWithoutNotify(bool on) { m_isOn = on; }

void Toggle::OnPointerClick(const PointerEventData&) {
  if (!IsInteractable()) return;
  Button::RunClickHook();
  SetIsOn(!m_isOn);
}

void Toggle::LateUpdate() {
  Selectable::LateUpdate();
  if (Graphic* g = checkmark.get()) g->color.a = m_isOn ? 1.0f : 0.0f;
}

BG_REGISTER_COMPONENT(Toggle);

}  // namespace bg

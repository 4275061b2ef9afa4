/*
 * Turns interactability and press state into a tint and a scale. The pointer handlers just change
 * m_pressed; LateUpdate then picks the target look and eases m_tint and m_scale towards it, so a
 * subclass that overrides LateUpdate has to call this one to keep the feedback.
 */
#include "platform/ui/widgets/selectable.h"

#include <algorithm>

#include "platform/scene/fields.h"
#include "platform/scene/gameobject.h"
#include "platform/time/time.h"
#include "platform/ui/graphic.h"
#include "platform/ui/rect_transform.h"

namespace bg {

void Selectable::Awake() {
  RectOf(this);
  if (!targetGraphic) targetGraphic = gameObject()->GetComponent<Graphic>();
}

void Selectable::VisitFields(FieldVisitor& v) {
  v.Field("interactable", interactable);
  v.Field("targetGraphic", targetGraphic);
  v.Field("normalColor", normalColor);
  v.Field("pressedColor", pressedColor);
  v.Field("disabledColor", disabledColor);
  v.Field("pressedScale", pressedScale);
}

bool Selectable::IsInteractable() const {
  if (!interactable) return false;
  const RectTransform* rt = gameObject()->GetComponent<RectTransform>();
  // Without a rectangle, or before its first layout, the element is judged by its own flag alone.
  return !rt || !rt->laidOut() || rt->interactable();
}

void Selectable::OnPointerDown(const PointerEventData&) {
  if (IsInteractable()) m_pressed = true;
}

void Selectable::OnPointerUp(const PointerEventData&) { m_pressed = false; }

void Selectable::LateUpdate() {
  const bool on = IsInteractable();
  // Disabling in mid-press drops the press, and enabling again does not bring it back without a
  // new pointer down.
  if (!on) m_pressed = false;
  const glm::vec4 target = !on ? disabledColor : m_pressed ? pressedColor : normalColor;
  // A 0.016 s frame with fadeSeconds 0.08 covers 0.2 of the remaining gap. The cap at 1 prevents
  // overshooting on long frames.
  const float k = fadeSeconds > 0 ? std::min(1.0f, Time::unscaledDeltaTime / fadeSeconds) : 1.0f;
  m_tint += (target - m_tint) * k;
  if (Graphic* g = targetGraphic.get()) g->tint = m_tint;
  // The press give is drawn through the transform's scale, so only touch it while it changes.
  const float s = m_pressed ? pressedScale : 1.0f;
  if (std::abs(s - m_scale) > 1e-4f) {
    const float prev = m_scale;
    m_scale += (s - m_scale) * k;
    if (std::abs(s - m_scale) < 1e-3f) m_scale = s;
    const glm::vec3 cur = transform()->localScale();
    // Applying the ratio rather than m_scale itself preserves a scale set elsewhere: going from 1
    // to 0.992 multiplies the current scale by 0.992.
    transform()->SetLocalScale(cur * (m_scale / prev));
  }
}

}  // namespace bg

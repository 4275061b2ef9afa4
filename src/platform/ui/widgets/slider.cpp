/*
 * Keeps a number between two bounds and shows it through the anchors of the fill and the handle. A
 * pointer position becomes a fraction of the track in SetFromPointer, then a value that SetValue
 * cleans, stores, displays and reports to the listeners. LateUpdate applies the visuals again
 * every frame, so bounds changed directly also show up.
 */
#include "platform/ui/widgets/slider.h"

#include <algorithm>
#include <cmath>

#include "platform/scene/gameobject.h"
#include "platform/scene/fields.h"
#include "platform/scene/registry.h"
#include "platform/ui/rect_transform.h"

namespace bg {

void Slider::VisitFields(FieldVisitor& v) {
  Selectable::VisitFields(v);
  v.Field("minValue", minValue);
  v.Field("maxValue", maxValue);
  v.Field("wholeNumbers", wholeNumbers);
  v.Field("vertical", vertical);
  v.Field("fillRect", fillRect);
  v.Field("handleRect", handleRect);
  v.Field("value", m_value);
}

float Slider::Clean(float v) const {
  // Sorting the bounds lets minValue be the larger one, as std::clamp needs them in order. NaN and
  // infinity become the lower bound.
  const float lo = std::min(minValue, maxValue), hi = std::max(minValue, maxValue);
  v = std::isfinite(v) ? std::clamp(v, lo, hi) : lo;
  return wholeNumbers ? std::round(v) : v;
}

float Slider::normalizedValue() const {
  // Equal bounds would divide by zero. Reversed bounds work because both signs flip: from 10 to 0,
  // a value of 7.5 gives 0.25.
  return maxValue == minValue ? 0.0f : std::clamp((m_value - minValue) / (maxValue - minValue), 0.0f, 1.0f);
}

void Slider::SetValue(float v) {
  v = Clean(v);
  // The comparison follows the cleaning, so dragging on beyond an end does not notify again.
  if (v == m_value) return;
  m_value = v;
  UpdateVisuals();
  // Iterating over a copy lets a listener add or remove listeners during the call.
  const auto listeners = onValueChanged;
  for (const auto& f : listeners)
    if (f) f(v);
}

void Slider::SetValueWithoutNotify(float v) {
  m_value = Clean(v);
  UpdateVisuals();
}

void Slider::SetFromPointer(const PointerEventData& e) {
  if (!IsInteractable()) return;
  // Measure along the fill's parent when there is one (the track), else along the slider.
  RectTransform* track = fillRect ? fillRect->parentRect() : nullptr;
  if (!track) track = gameObject()->GetComponent<RectTransform>();
  if (!track || !track->laidOut()) return;
  const glm::vec2 local = track->CanvasToLocal(e.canvas);
  const UiRect& r = track->rect();
  const int axis = vertical ? 1 : 0;
  if (r.size[axis] <= 0) return;
  // On a track starting at -100 and 200 long, a local position of -50 gives 0.25, which is 2.5 in
  // a range of 0 to 10.
  const float t = std::clamp((local[axis] - r.min[axis]) / r.size[axis], 0.0f, 1.0f);
  SetValue(minValue + (maxValue - minValue) * t);
}

void Slider::OnPointerDown(const PointerEventData& e) {
  Selectable::OnPointerDown(e);
  m_dragging = true;
  SetFromPointer(e);
}

void Slider::OnPointerMove(const PointerEventData& e) {
  if (m_dragging && m_pressed) SetFromPointer(e);
}

void Slider::UpdateVisuals() {
  const float t = normalizedValue();
  const int axis = vertical ? 1 : 0;
  if (RectTransform* f = fillRect.get()) {
    // Just the slider's axis is rewritten; the anchors across it stay as authored.
    glm::vec2 mn = f->anchorMin(), mx = f->anchorMax();
    mn[axis] = 0;
    mx[axis] = t;
    f->SetAnchors(mn, mx);
  }
  if (RectTransform* h = handleRect.get()) {
    glm::vec2 mn = h->anchorMin(), mx = h->anchorMax();
    mn[axis] = mx[axis] = t;
    h->SetAnchors(mn, mx);
  }
}

void Slider::LateUpdate() {
  // The base call comes first because it may clear m_pressed when the slider is disabled, and that
  // ends the drag on the next line.
  Selectable::LateUpdate();
  if (!m_pressed) m_dragging = false;
  UpdateVisuals();
}

BG_REGISTER_COMPONENT(Slider);

}  // namespace bg

/*
 * Ties a control to one finger at a time: a press stores its touch id, moves and lifts count only
 * for that id, and subclasses do their part in OnGrab, OnFollow and OnRelease.
 */
#include "platform/ui/controls/touch_control.h"

#include "platform/input/input.h"
#include "platform/scene/fields.h"
#include "platform/ui/rect_transform.h"

namespace bg {

void TouchControl::Awake() { RectOf(this); }

void TouchControl::VisitFields(FieldVisitor& v) {
  v.Field("controlName", controlName);
  v.Field("swipeIn", swipeIn);
}

bool TouchControl::AcceptsSwipeIn() const { return !active() && Input::SwipeIn(controlName, swipeIn); }

void TouchControl::OnPointerDown(const PointerEventData& e) {
  if (active()) return;  // a second finger on a held control is ignored
  m_touch = e.touchId;
  OnGrab(e);
}

void TouchControl::OnSwipeIn(const PointerEventData& e) { OnPointerDown(e); }

void TouchControl::OnPointerMove(const PointerEventData& e) {
  if (e.touchId == m_touch) OnFollow(e);
}

void TouchControl::OnPointerUp(const PointerEventData& e) {
  if (e.touchId == m_touch) Release();
}

void TouchControl::Release() {
  if (!active()) return;
  // Cleared first, so active() is already false in OnRelease.
  m_touch = kNone;
  OnRelease();
}

}  // namespace bg

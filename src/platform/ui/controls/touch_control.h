#pragma once
// Base of the on-screen control kit: a named control that follows one finger at a time and
// publishes its value to Input every frame under its name(s).
#include <string>

#include "platform/scene/component.h"
#include "platform/ui/pointer.h"

namespace bg {

class TouchControl : public Component, public PointerTarget {
 public:
  std::string controlName;
  // Takes a finger that slides onto it (see PointerTarget). Input::SetSwipeIn(controlName, ...)
  // switches it at run time and wins over this field.
  bool swipeIn = false;

  bool active() const { return m_touch != kNone; }
  int touchId() const { return m_touch; }

  void Awake() override;
  void VisitFields(FieldVisitor& v) override;
  void OnDisable() override { Release(); }
  bool AcceptsSwipeIn() const override;
  void OnPointerDown(const PointerEventData& e) override;
  void OnSwipeIn(const PointerEventData& e) override;
  void OnPointerMove(const PointerEventData& e) override;
  void OnPointerUp(const PointerEventData& e) override;

 protected:
  static constexpr int kNone = -1000000;
  virtual void OnGrab(const PointerEventData&) {}
  virtual void OnFollow(const PointerEventData&) {}
  virtual void OnRelease() {}
  void Release();
  int m_touch = kNone;
};

}  // namespace bg

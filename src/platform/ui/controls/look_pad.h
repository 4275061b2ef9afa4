#pragma once
// An area that turns the view: its two axes carry the finger's drag of this frame as a speed
// (canvas units per second times sensitivity), so the turn per swipe does not depend on frame rate.
#include <string>

#include "platform/ui/controls/touch_control.h"

namespace bg {

class LookPad : public TouchControl {
 public:
  LookPad() { controlName = "TouchPad"; }

  std::string axisX = "Mouse X", axisY = "Mouse Y";
  float sensitivity = 0.005f;

  glm::vec2 value() const { return m_value; }
  void OnUiFrame() override;
  void VisitFields(FieldVisitor& v) override;

 protected:
  void OnGrab(const PointerEventData&) override { m_pending = glm::vec2(0); }
  void OnFollow(const PointerEventData& e) override { m_pending += e.delta; }
  void OnRelease() override { m_pending = glm::vec2(0); }

 private:
  glm::vec2 m_pending{0}, m_value{0};
};

}  // namespace bg

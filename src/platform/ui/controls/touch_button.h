#pragma once
// An on-screen action button of the control kit: held, went down and went up this frame, under its
// name. It keeps its finger until the finger lifts (or slides off, with swipeOut), while lending it
// to a swipe-in control such as the look pad, so one finger can fire and then aim.
#include <glm/glm.hpp>

#include "platform/scene/object.h"
#include "platform/ui/controls/touch_control.h"

namespace bg {

class Graphic;

class TouchButton : public TouchControl {
 public:
  TouchButton() { controlName = "Jump"; }

  bool swipeOut = false;  // sliding off the button lets it go
  Ref<Graphic> targetGraphic;
  glm::vec4 pressedTint{0.75f, 0.75f, 0.75f, 1};

  bool held() const { return active(); }

  void Awake() override;
  void VisitFields(FieldVisitor& v) override;
  void LateUpdate() override;
  void OnUiFrame() override;
  bool LendsTouch() const override { return true; }

 protected:
  void OnGrab(const PointerEventData&) override { m_down = true; }
  void OnFollow(const PointerEventData& e) override;
  void OnRelease() override { m_up = true; }

 private:
  bool m_down = false, m_up = false;
};

}  // namespace bg

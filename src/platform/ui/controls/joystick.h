#pragma once
// A two-axis stick in [-1, 1] with a dead zone. Fixed: the base stays put. Dynamic: the base
// appears under the finger anywhere in the control's area. The element's own rectangle is the area
// that takes the finger; `base` and `stick` are the visible parts.
#include <optional>
#include <string>

#include "platform/scene/fields.h"
#include "platform/scene/object.h"
#include "platform/ui/controls/touch_control.h"

namespace bg {

class RectTransform;
class VisibilityGroup;

class Joystick : public TouchControl {
 public:
  enum class Mode { Fixed, Dynamic };
  Joystick() { controlName = "Joystick"; }

  std::string axisX = "Horizontal", axisY = "Vertical";
  Mode mode = Mode::Fixed;
  float deadZone = 0.12f;         // share of the radius that reads as 0
  float radius = 0;               // canvas units the stick travels; 0: half the base's width
  Ref<RectTransform> base, stick;
  Ref<VisibilityGroup> baseGroup; // shown while touched when hideWhenIdle (dynamic sticks)
  bool hideWhenIdle = false;
  float returnSeconds = 0.08f;    // the stick glides home when let go

  glm::vec2 value() const { return m_value; }

  void Start() override;
  void VisitFields(FieldVisitor& v) override;
  void LateUpdate() override;
  void OnUiFrame() override;

 protected:
  void OnGrab(const PointerEventData& e) override;
  void OnFollow(const PointerEventData& e) override;
  void OnRelease() override;

 private:
  float Radius() const;
  std::optional<glm::vec2> FixedCenter() const;
  glm::vec2 m_center{0};
  glm::vec2 m_value{0};
  glm::vec2 m_stickOffset{0};
  glm::vec2 m_homeBase{0};
  bool m_homeTaken = false;
};

BG_ENUM_NAMES(Joystick::Mode, "Fixed", "Dynamic");

}  // namespace bg

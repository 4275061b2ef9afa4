#pragma once
// The arrow over a joystick that shows which way a full push goes: shown and turned towards the
// input while the stick is pushed past 0.9, hidden otherwise.
#include <glm/glm.hpp>

#include "platform/scene/component.h"
#include "platform/scene/enum_names.h"
#include "platform/scene/object.h"

namespace bg {
class FieldVisitor;
class RectTransform;
class VisibilityGroup;
}  // namespace bg

namespace KT {

BG_ENUM(JoyStickType, int32_t, Character = 0, GoogsCart = 1, Drone = 2);

class KT_MoveJoyStickDir : public bg::Component {
 public:
  // Degrees about the screen normal from straight up to the input, counter-clockwise positive.
  static float ArrowAngle(glm::vec2 input);

  void VisitFields(bg::FieldVisitor& v) override;
  void Update() override;
  void LateUpdate() override;

  bg::Ref<bg::VisibilityGroup> m_CG;
  JoyStickType m_JoyStickType = JoyStickType::Character;
  bg::Ref<bg::RectTransform> m_Dir;
  glm::vec2 moveInput{0};
};

}  // namespace KT

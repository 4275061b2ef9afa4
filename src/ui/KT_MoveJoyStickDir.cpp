/*
 * Turns an arrow towards a joystick's input: Update reads the chosen stick into moveInput, and
 * LateUpdate shows, hides and turns the arrow from it.
 */
#include "ui/KT_MoveJoyStickDir.h"

#include <cmath>

#include "core/KT_GameHelper.h"
#include "platform/scene/fields.h"
#include "platform/scene/gameobject.h"
#include "platform/scene/registry.h"
#include "platform/ui/rect_transform.h"
#include "platform/ui/visibility_group.h"

namespace KT {

void KT_MoveJoyStickDir::VisitFields(bg::FieldVisitor& v) {
  v.Field("m_CG", m_CG);
  v.Field("m_JoyStickType", m_JoyStickType);
  v.Field("m_Dir", m_Dir);
}

float KT_MoveJoyStickDir::ArrowAngle(glm::vec2 input) {
  const float len = glm::length(input);
  if (len <= 0) return 0;
  // The arc cosine gives 0 to 180 without a side, so the sign of x adds it: (1, 0) gives -90 and
  // (-1, 0) gives 90. The clamp keeps a rounding error past 1 from giving NaN.
  const float angle = glm::degrees(std::acos(std::clamp(input.y / len, -1.0f, 1.0f)));
  return input.x <= 0 ? angle : -angle;
}

void KT_MoveJoyStickDir::Update() {
  if (m_CG && !m_CG->blocksRaycasts()) return;
  switch (m_JoyStickType) {
    case JoyStickType::Character: moveInput = KT_GameHelper::GetMoveInput(); break;
    case JoyStickType::GoogsCart: moveInput = KT_GameHelper::GetCartMoveInput(); break;
    case JoyStickType::Drone: moveInput = KT_GameHelper::GetDroneMoveInput(); break;
  }
}

void KT_MoveJoyStickDir::LateUpdate() {
  if (!m_Dir) return;
  const bool pushed = glm::length(moveInput) > 0.9f;
  if (m_Dir->gameObject()->activeSelf() != pushed) m_Dir->gameObject()->SetActive(pushed);
  if (pushed) m_Dir->SetRotation(ArrowAngle(moveInput));
}

BG_REGISTER_COMPONENT(KT_MoveJoyStickDir);

}  // namespace KT

/*
 * Turns the object by speed times frame time and takes a full turn off its local angles whenever
 * the running total reaches 360.
 */
#include "base/KT_Rotate.h"

#include "platform/scene/fields.h"
#include "platform/scene/registry.h"
#include "platform/scene/transform.h"
#include "platform/time/time.h"

namespace KT {

void KT_Rotate::VisitFields(bg::FieldVisitor& v) {
  v.Field("m_RotateAxis", m_RotateAxis);
  v.Field("m_RotateSpeed", m_RotateSpeed);
}

void KT_Rotate::Update() {
  const float step = bg::Time::deltaTime * m_RotateSpeed;
  transform()->Rotate(m_RotateAxis * step);
  rotateValue += step;
  if (rotateValue >= 360) {
    // Only the counter restarts at 0; degrees beyond 360 remain in the transform.
    rotateValue = 0;
    transform()->SetLocalEulerAngles(transform()->localEulerAngles() - 360.0f * m_RotateAxis);
  }
}

BG_REGISTER_COMPONENT(KT_Rotate);

}  // namespace KT

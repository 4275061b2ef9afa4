// The collider half of a world shape. It lives in its own file so the physics headers and the
// mesh headers never meet in one translation unit.
#include "platform/log/log.h"
#include "platform/physics/collider.h"
#include "platform/scene/gameobject.h"
#include "world/KT_WorldShape.h"

namespace KT {

void KT_WorldShape::AddCollider() {
  if (m_Collider == "None") return;
  if (m_Collider != "Solid" && m_Collider != "Trigger") {
    bg::log::Warn("World shape \"%s\": unknown collider \"%s\"", name().c_str(), m_Collider.c_str());
    return;
  }
  auto* box = gameObject()->AddComponent<bg::BoxCollider>();
  box->size = m_ColliderSize != glm::vec3(0) ? m_ColliderSize : m_Size;
  box->center = m_Center;
  box->isTrigger = m_Collider == "Trigger";
  box->material = m_PhysicsMaterial;
}

}  // namespace KT

/*
 * Drives one truck along a list of road nodes as a coroutine. MovePath resets the progress and
 * starts Drive, which advances one step per frame, turns the truck gradually to its heading and
 * waits while the manager's stop flag is set. The truck marked IsFirst acts for the convoy: it
 * raises that flag at the stop node and reports the arrival at the end.
 */
#include "defence/KT_Truck.h"

#include <algorithm>

#include <glm/gtc/quaternion.hpp>

#include "core/KT_GameHelper.h"
#include "defence/ZombieManager.h"
#include "platform/scene/fields.h"
#include "platform/scene/gameobject.h"
#include "platform/scene/registry.h"
#include "platform/time/time.h"

namespace KT {

BG_REGISTER_COMPONENT(KT_Truck);

void KT_Truck::VisitFields(bg::FieldVisitor& v) {
  v.Field("m_BeAttackTrans", m_BeAttackTrans);
  v.Field("m_Speed", m_Speed);
}

void KT_Truck::SetPosAndRot(bg::Transform* posTrans) {
  if (posTrans) transform()->SetPositionAndRotation(posTrans->position(), posTrans->rotation());
}

bg::Transform* KT_Truck::GetRondomAttack() const {
  const bg::Ref<bg::Transform> node = KT_GameHelper::Random(m_BeAttackTrans);
  // An empty pick falls back to the truck itself, so the caller still gets a point to strike.
  return node ? node.get() : transform();
}

void KT_Truck::MovePath(const std::vector<bg::Ref<bg::Transform>>& path) {
  m_NodeIndex = 0;
  m_Arrived = false;
  StartRoutine(Drive(path));
}

// The path is taken by value because the coroutine goes on using it across frames, when the
// caller's list may be gone.
bg::Routine KT_Truck::Drive(std::vector<bg::Ref<bg::Transform>> path) {
  // The convoy moves by the physics step once a frame, so every truck keeps its distance.
  const float step = m_Speed * bg::Time::fixedDeltaTime;
  for (m_NodeIndex = 0; m_NodeIndex < static_cast<int>(path.size()); ++m_NodeIndex) {
    bg::Transform* node = path[m_NodeIndex].get();
    while (node) {
      ZombieManager* manager = ZombieManager::Instance();
      const glm::vec3 to = node->position() - transform()->position();
      // Being within one step counts as arrival, so the truck cannot overshoot the node and swing
      // back: at speed 5 and a physics step of 0.02 s that is 0.1 units. It also keeps a zero
      // vector away from the normalize below.
      if (glm::length(to) <= step) {
        if (IsFirst && manager && m_NodeIndex == manager->ZombieEvacuationStopIndex())
          manager->SetZombieEvacuationStop(true);
        co_await bg::NextFrame();
        break;
      }
      if (manager && manager->ZombieEvacuationStop()) {
        co_await bg::NextFrame();
        continue;
      }
      const glm::vec3 dir = glm::normalize(to);
      transform()->SetPosition(transform()->position() + dir * step);
      const glm::vec3 flat(dir.x, 0, dir.z);
      // A nearly vertical heading gives no direction to face, so the rotation is left as it is.
      if (glm::length(flat) > 1e-4f) {
        const glm::quat look = glm::quatLookAtLH(glm::normalize(flat), glm::vec3(0, 1, 0));
        transform()->SetRotation(
            glm::slerp(transform()->rotation(), look, std::min(1.0f, 3.0f * bg::Time::fixedDeltaTime)));
      }
      co_await bg::NextFrame();
    }
  }
  m_Arrived = true;
  if (IsFirst)
    if (ZombieManager* manager = ZombieManager::Instance()) manager->EvacuationArrived();
}

}  // namespace KT

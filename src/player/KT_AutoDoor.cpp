/*
 * Opens a door when the first survivor's body enters the volume and closes it when the last one
 * leaves. The trigger callbacks filter for KT_Survivor and pass the collider to Interact and
 * InteractEnd, which keep the bodies inside in m_TouchCollider and act on its count.
 */
#include "player/KT_AutoDoor.h"

#include <algorithm>

#include "platform/physics/collider.h"
#include "platform/scene/fields.h"
#include "platform/scene/gameobject.h"
#include "platform/scene/registry.h"
#include "platform/scene/transform.h"
#include "player/KT_Door.h"
#include "survivors/KT_Survivor.h"

namespace KT {

void KT_AutoDoor::VisitFields(bg::FieldVisitor& v) {
  v.Field("m_Door", m_Door);
  v.Field("m_CharacterCanInteract", m_CharacterCanInteract);
}

void KT_AutoDoor::Awake() {
  // A door assigned in the scene takes precedence over the nearest one found among the parents.
  if (!m_Door) m_Door = gameObject()->GetComponentInParent<KT_Door>();
}

// Survivors open the door by walking into its volume; the player's body reports itself.
void KT_AutoDoor::OnTriggerEnter(bg::Collider* other) {
  if (other && !other->isTrigger && other->gameObject()->GetComponentInParent<KT_Survivor>()) Interact(other);
}

void KT_AutoDoor::OnTriggerExit(bg::Collider* other) {
  if (other && other->gameObject()->GetComponentInParent<KT_Survivor>()) InteractEnd(other);
}

void KT_AutoDoor::Interact(bg::Collider* collider) {
  if (!collider) return;
  // Bodies that went away without leaving (destroyed, switched off) do not hold the door.
  std::erase_if(m_TouchCollider, [](const bg::Ref<bg::Collider>& c) { return !c; });
  // A body reported twice is stored once, so a single leave is enough to remove it.
  for (const auto& c : m_TouchCollider)
    if (c.get() == collider) return;
  m_TouchCollider.emplace_back(collider);
  KT_Door* door = m_Door.get();
  // Later arrivals find the count above 1 and leave the door alone. Open receives the position of
  // the body that triggered it.
  if (m_TouchCollider.size() == 1 && door && !door->IsOpen()) door->Open(collider->transform()->position());
}

void KT_AutoDoor::InteractEnd(bg::Collider* collider) {
  const auto it = std::find_if(m_TouchCollider.begin(), m_TouchCollider.end(),
                               [collider](const bg::Ref<bg::Collider>& c) { return c.get() == collider; });
  // Leaving without having been recorded changes nothing, and erasing the end iterator would be
  // undefined behaviour.
  if (!collider || it == m_TouchCollider.end()) return;
  m_TouchCollider.erase(it);
  // Emptied references must go before the count is tested: if the list holds one of them and body
  // A, A leaving still closes the door.
  std::erase_if(m_TouchCollider, [](const bg::Ref<bg::Collider>& c) { return !c; });
  KT_Door* door = m_Door.get();
  if (m_TouchCollider.empty() && door && door->IsOpen()) door->Close();
}

BG_REGISTER_COMPONENT(KT_AutoDoor);

}  // namespace KT

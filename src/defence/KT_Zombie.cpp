/*
 * Moves a zombie and turns its animation events into damage. MoveTo gives the agent a destination
 * and sets the walking state; Update watches for arrival and can then switch on the attack
 * animation, whose "Attack" event, hooked up in Awake, calls Attack to hurt the wall or the truck.
 * Zombies after a truck bypass Update: LateUpdate steers them at the moving target every frame.
 * Death is final, since it destroys the object.
 */
#include "defence/KT_Zombie.h"

#include <glm/gtc/quaternion.hpp>

#include "base/BaseManager.h"
#include "defence/ZombieManager.h"
#include "platform/anim/animator.h"
#include "platform/nav/nav_agent.h"
#include "platform/scene/fields.h"
#include "platform/scene/gameobject.h"
#include "platform/scene/registry.h"
#include "platform/time/random.h"
#include "platform/time/time.h"
#include "services/AudioManager.h"

namespace KT {

BG_REGISTER_COMPONENT(KT_Zombie);

void KT_Zombie::VisitFields(bg::FieldVisitor& v) {
  v.Field("m_Agent", m_Agent);
  v.Field("m_Animator", m_Animator);
  v.Field("m_ScaleRange", m_ScaleRange);
  v.Field("DamageMult", DamageMult);
  v.Field("AttackType", AttackType);
}

void KT_Zombie::Awake() {
  if (!m_Agent) m_Agent = gameObject()->GetComponent<bg::NavAgent>();
  if (!m_Animator) m_Animator = gameObject()->GetComponent<bg::Animator>();
  if (m_Animator)
    m_Animator->onEvent = [this](const std::string& name) {
      if (name == "Attack") Attack();
    };
}

void KT_Zombie::Init(const glm::vec3& pos) {
  // The agent is off while the transform is moved, so that it takes up from the new position and
  // not from the old one.
  if (m_Agent) m_Agent->SetEnabled(false);
  transform()->SetPosition(pos);
  transform()->SetLocalScale(glm::vec3(bg::Random::Range(m_ScaleRange.x, m_ScaleRange.y)));
  if (m_Agent) {
    m_Agent->SetEnabled(true);
    // Zombies walk through each other: a horde pressing on the wall, not a queue.
    m_Agent->SetObstacleAvoidance(false);
  }
}

void KT_Zombie::MoveTo(const glm::vec3& target, bool attackOnArrival) {
  if (m_Dead) return;
  if (m_Animator) {
    m_Animator->SetBool("Attack", false);
    m_Animator->SetFloat("Speed", 1);
  }
  m_Destination = target;
  m_AttackOnArrival = attackOnArrival;
  m_Walking = true;
  if (m_Agent) m_Agent->SetDestination(target);
}

bool KT_Zombie::IsAttacking() const { return m_Animator && m_Animator->GetBool("Attack"); }

void KT_Zombie::Update() {
  if (!m_Walking || !m_Agent || AttackType == ZombieAttackType::Truck) return;
  // Until the agent has a path, the distance is measured to the point MoveTo stored.
  const glm::vec3 goal = m_Agent->hasPath() ? m_Agent->destination() : m_Destination;
  glm::vec3 offset = goal - transform()->position();
  // Only ground distance counts, so a difference in height cannot hold off the arrival.
  offset.y = 0;
  // A point the crowd cannot quite reach (the horde packed on the wall) counts as reached once the
  // agent has come to the end of what it can walk.
  const bool stuckAtEnd = m_Agent->hasPath() && !m_Agent->pathPending() &&
                          m_Agent->remainingDistance() <= m_Agent->stoppingDistance + 0.3f &&
                          glm::length(m_Agent->velocity()) < 0.05f;
  // With a stopping distance of 0.6, a zombie 0.5 away has arrived; one standing still with 0.8 of
  // its path left has too, as 0.8 is under 0.6 + 0.3.
  if (glm::length(offset) <= m_Agent->stoppingDistance || stuckAtEnd) {
    m_Walking = false;
    if (m_Animator) {
      m_Animator->SetFloat("Speed", 0);
      if (m_AttackOnArrival) m_Animator->SetBool("Attack", true);
    }
    return;
  }
  glm::vec3 velocity = m_Agent->velocity();
  velocity.y = 0;
  // Near standstill the velocity gives no dependable direction, and a zero vector cannot be
  // normalized, so the zombie keeps its facing.
  if (glm::length(velocity) > 0.05f) {
    const glm::quat look = glm::quatLookAtLH(glm::normalize(velocity), glm::vec3(0, 1, 0));
    transform()->SetRotation(glm::slerp(transform()->rotation(), look, std::min(1.0f, 5.0f * bg::Time::deltaTime)));
  }
}

void KT_Zombie::LateUpdate() {
  if (AttackType != ZombieAttackType::Truck || m_Dead || !AttackTarget || !m_Agent) return;
  const glm::vec3 target = AttackTarget->position();
  m_Agent->SetDestination(target);
  glm::vec3 offset = target - transform()->position();
  offset.y = 0;
  if (m_Animator) {
    m_Animator->SetFloat("Speed", 1);
    // Set every frame in both directions: the flag drops when the truck pulls out of reach and
    // returns when the zombie catches up.
    m_Animator->SetBool("Attack", glm::length(offset) <= m_Agent->stoppingDistance);
  }
}

void KT_Zombie::Attack() {
  if (m_Dead) return;
  BaseManager* base = BaseManager::Instance();
  if (!base) return;
  switch (AttackType) {
    // A blow on a truck weighs more: DamageMult 2 passes 2.4 here, against 2 for the wall.
    case ZombieAttackType::Truck: ++m_Blows; base->TruckDamage(DamageMult * 1.2f); break;
    case ZombieAttackType::Wall: ++m_Blows; base->WallDamage(DamageMult); break;
    case ZombieAttackType::Bait:
    case ZombieAttackType::None: break;
  }
}

void KT_Zombie::Death() {
  if (m_Dead) return;
  // Set before the manager is told, so a second call returns at the top and the kill is reported
  // once.
  m_Dead = true;
  m_Walking = false;
  if (AudioManager* audio = AudioManager::Instance()) audio->PlaySound("ZombieBekill", transform()->position(), 100.0f, 1.0f, false);
  if (ZombieManager* manager = ZombieManager::Instance()) manager->KillZombie(this);
  bg::Destroy(gameObject());
}

}  // namespace KT

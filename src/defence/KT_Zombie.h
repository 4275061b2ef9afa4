#pragma once
// One zombie: walks with a navigation agent to its point on the wall (or to the bait, or after a
// truck), beats on it at every blow of its attack animation, and dies when it is shot.
#include <glm/glm.hpp>

#include "defence/DefenceTypes.h"
#include "platform/scene/component.h"
#include "platform/scene/object.h"

namespace bg {
class Animator;
class NavAgent;
class Transform;
}  // namespace bg

namespace KT {

class KT_Zombie : public bg::Component {
 public:
  void VisitFields(bg::FieldVisitor& v) override;
  void Awake() override;
  void Update() override;
  void LateUpdate() override;

  void Init(const glm::vec3& pos);
  // Walks to target; on arrival "Speed" drops to 0 and, when attack is set, the blows begin.
  void MoveTo(const glm::vec3& target, bool attackOnArrival);
  void MoveToAttack(const glm::vec3& target) { MoveTo(target, true); }
  // One blow: the attack animation calls it.
  void Attack();
  void Death();

  float DamageMult = 1;
  bg::Ref<bg::Transform> AttackTarget;
  ZombieAttackType AttackType = ZombieAttackType::None;

  bool IsDead() const { return m_Dead; }
  bool IsWalking() const { return m_Walking; }
  bool IsAttacking() const;
  int Key() const { return m_Key; }
  void SetKey(int key) { m_Key = key; }
  bg::NavAgent* Agent() const { return m_Agent.get(); }
  bg::Animator* GetAnimator() const { return m_Animator.get(); }
  // Blows struck so far (tests).
  int Blows() const { return m_Blows; }

 private:
  bg::Ref<bg::NavAgent> m_Agent;
  bg::Ref<bg::Animator> m_Animator;
  // Scale drawn for each zombie at Init.
  glm::vec2 m_ScaleRange{1.0f, 1.5f};
  glm::vec3 m_Destination{0.0f};
  bool m_Walking = false;
  bool m_AttackOnArrival = false;
  bool m_Dead = false;
  int m_Key = 0;
  int m_Blows = 0;
};

}  // namespace KT

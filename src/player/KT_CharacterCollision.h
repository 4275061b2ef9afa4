#pragma once
// The trigger areas the player's own body walks into: the entrance check, the supply room's
// recharge area and the automatic doors.
#include "platform/scene/component.h"

namespace KT {

class KT_CharacterMovement;

class KT_CharacterCollision : public bg::Component {
 public:
  void VisitFields(bg::FieldVisitor& v) override;
  void Awake() override;
  void OnTriggerEnter(bg::Collider* other) override;
  void OnTriggerExit(bg::Collider* other) override;

 private:
  bg::Collider* BodyCollider() const;
  bg::Ref<KT_CharacterMovement> m_Movement;
};

}  // namespace KT

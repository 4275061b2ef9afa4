#pragma once
// A survivor's interaction volume: through it the player calls a Quarantine survivor back to the
// quarantine check after a night there.
#include <string>

#include "platform/scene/component.h"
#include "platform/scene/object.h"
#include "player/IInteract.h"

namespace bg {
class Collider;
}

namespace KT {

class KT_Survivor;

class KT_SurvivorCollision : public bg::Component, public IInteract {
 public:
  void VisitFields(bg::FieldVisitor& v) override;

  std::string GetInteractName() const override;
  // In the Quarantine, nobody at a check, at least one night spent there, neither turned nor dead.
  bool CanInteract() const override;
  void Interact(bg::Collider* collider = nullptr) override;
  bool ShouldEnd() const override { return false; }
  void InteractEnd(bg::Collider* = nullptr) override {}

  KT_Survivor* Survivor() const { return m_Survivor.get(); }
  void SetSurvivor(KT_Survivor* s, bg::Collider* checkCollider);

 private:
  bg::Ref<KT_Survivor> m_Survivor;
  bg::Ref<bg::Collider> m_CheckCollider;
};

}  // namespace KT

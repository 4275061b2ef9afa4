#pragma once
// A tool or the flashlight lying ready for the player: taking it puts it in its hand slot (or, for
// the flashlight, lights up the Light button) and the pick-up goes.
#include <string>

#include "platform/scene/component.h"
#include "player/IInteract.h"

namespace KT {

class KT_WeaponPickUp : public bg::Component, public IInteract {
 public:
  void VisitFields(bg::FieldVisitor& v) override;
  void OnEnable() override;
  void OnDisable() override;

  std::string GetInteractName() const override;
  bool CanInteract() const override { return true; }
  void Interact(bg::Collider* collider = nullptr) override;
  bool ShouldEnd() const override { return false; }
  void InteractEnd(bg::Collider* = nullptr) override {}

  int Index() const { return m_Index; }

 private:
  // Hand slot 0 to 4; negative for the flashlight.
  int m_Index = 0;
  bool m_Marked = false;
};

}  // namespace KT

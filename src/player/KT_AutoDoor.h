#pragma once
// An automatic door: it opens for the first body that walks into its volume and closes when the
// last one has left. The player's body and the goods cart count only while m_CharacterCanInteract
// is set; survivors always do (they are noticed by the volume itself).
#include <string>
#include <vector>

#include "platform/scene/component.h"
#include "platform/scene/object.h"
#include "player/IInteract.h"

namespace bg {
class Collider;
}

namespace KT {

class KT_Door;

class KT_AutoDoor : public bg::Component, public IInteract {
 public:
  void VisitFields(bg::FieldVisitor& v) override;
  void Awake() override;
  void OnTriggerEnter(bg::Collider* other) override;
  void OnTriggerExit(bg::Collider* other) override;

  std::string GetInteractName() const override { return std::string(); }
  bool CanInteract() const override { return true; }
  void Interact(bg::Collider* collider = nullptr) override;
  bool ShouldEnd() const override { return true; }
  void InteractEnd(bg::Collider* collider = nullptr) override;

  bool CharacterCanInteract() const { return m_CharacterCanInteract; }
  void SetCharacterCanInteract(bool value) { m_CharacterCanInteract = value; }
  KT_Door* Door() const { return m_Door.get(); }
  int TouchCount() const { return static_cast<int>(m_TouchCollider.size()); }

 private:
  bg::Ref<KT_Door> m_Door;
  std::vector<bg::Ref<bg::Collider>> m_TouchCollider;
  bool m_CharacterCanInteract = true;
};

}  // namespace KT

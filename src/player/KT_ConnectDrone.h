#pragma once
// The drone console: armed after the report of a tide day, it seats the player at the screens and
// opens the defence purchase that starts the battle.
#include <string>

#include "core/GameEvents.h"
#include "platform/scene/singleton.h"
#include "player/IInteract.h"

namespace bg {
class GameObject;
class Transform;
}  // namespace bg

namespace KT {

class KT_ConnectDrone : public bg::Singleton<KT_ConnectDrone>, public IInteract {
 public:
  void VisitFields(bg::FieldVisitor& v) override;
  void Awake() override;
  void OnDestroy() override { m_Listeners.Clear(); }

  std::string GetInteractName() const override;
  bool CanInteract() const override { return m_Interactable; }
  void Interact(bg::Collider* collider = nullptr) override;
  bool ShouldEnd() const override { return false; }
  void InteractEnd(bg::Collider* = nullptr) override {}

  bool Interactable() const { return m_Interactable; }
  // Shows the alert on the screens and the HUD's marker while armed.
  void SetInteractable(bool armed);

 private:
  bg::Ref<bg::GameObject> m_CG;
  bg::Ref<bg::Transform> m_CameraTrans, m_Target;
  bool m_Interactable = false;
  bool m_Marked = false;
  GameListeners m_Listeners;
};

}  // namespace KT

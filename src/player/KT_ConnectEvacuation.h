#pragma once
// The evacuation console: armed once the last survivor of an evacuation day has left the check, it
// seats the player at the screens and starts the sorting onto the trucks.
#include <string>

#include "core/GameEvents.h"
#include "platform/scene/singleton.h"
#include "player/IInteract.h"

namespace bg {
class GameObject;
class Transform;
}  // namespace bg

namespace KT {

class KT_ConnectEvacuation : public bg::Singleton<KT_ConnectEvacuation>, public IInteract {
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
  void SetInteractable(bool armed);
  // The sorting is complete: the survivors may walk to the trucks.
  void ReadyFinishEvacuation();
  bool IsReadyFinish() const { return m_IsReadyFinish; }

 private:
  void Show(const bg::Ref<bg::GameObject>& overlay, bool shown);

  bg::Ref<bg::GameObject> m_CG, m_ReadyCG, m_ReadyFinishCG;
  bg::Ref<bg::Transform> m_CameraTrans, m_Target;
  bool m_Interactable = false;
  bool m_IsReadyFinish = false;
  bool m_Marked = false;
  GameListeners m_Listeners;
};

}  // namespace KT

#pragma once
// A survivor's bag: the objects it carries, laid out on the check table when the player opens it.
#include <string>
#include <vector>

#include "platform/scene/component.h"
#include "platform/scene/object.h"
#include "player/IInteract.h"
#include "platform/time/timers.h"
#include "survivors/SurvivorTypes.h"

namespace bg {
class Collider;
class Transform;
}  // namespace bg

namespace KT {

class KT_Object;
class KT_Survivor;

class KT_Bag : public bg::Component, public IInteract {
 public:
  // The check table's size: no bag holds more cells than it has.
  static constexpr int Capacity = 21;
  // Opening and closing are locked this long, so the two animations never interleave.
  static constexpr float ToggleLock = 0.55f;

  void VisitFields(bg::FieldVisitor& v) override;

  std::string GetInteractName() const override;
  bool CanInteract() const override { return Interactable; }
  void Interact(bg::Collider* collider = nullptr) override;
  bool ShouldEnd() const override { return false; }
  void InteractEnd(bg::Collider* = nullptr) override {}

  void OpenBag();
  void CloseBag();
  void AddObject(KT_Object* obj);
  void RemoveObject(KT_Object* obj);
  int GetOccGrid() const;
  // Largest first, so three-cell objects fill whole rows before the small ones fill the gaps.
  void SortObject();
  std::vector<KT_Object*> GetObjects(ObjectType type) const;
  const std::vector<KT_Object*>& GetObjects() const;
  void MoveToTable(bg::Transform* table);
  void MoveToBody(bg::Transform* body);
  void SurvivorDeath();

  KT_Survivor* Survivor() const { return m_Survivor.get(); }
  void SetSurvivor(KT_Survivor* s) { m_Survivor = s; }
  bool IsOpen() const { return m_IsOpen; }

  bool Interactable = false;

 private:
  void Prune() const;

  bg::Ref<KT_Survivor> m_Survivor;
  mutable std::vector<bg::Ref<KT_Object>> m_Objects;
  mutable std::vector<KT_Object*> m_View;
  bool m_IsOpen = false;
  bg::TimerHandle m_UnlockTimer;
};

}  // namespace KT

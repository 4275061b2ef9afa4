#pragma once
// The goods cart the player drives: it takes supply items onto its load bed ("CartArea"), drives
// with the cart controls (the stick steers and drives, Q gets out) and, driven into a building's
// drop area, unloads the goods that building takes. It is parked at its spawn place every morning.
#include <string>
#include <vector>

#include <glm/glm.hpp>

#include "platform/scene/component.h"
#include "platform/scene/object.h"
#include "player/IInteract.h"

namespace bg {
class AudioSource;
class CharacterController;
class Collider;
class Transform;
}  // namespace bg

namespace KT {

class KT_BaseArea;
class KT_SupplyItem;

class KT_GoodsCart : public bg::Component, public IInteract {
 public:
  void VisitFields(bg::FieldVisitor& v) override;
  void Awake() override;
  void Update() override;
  void FixedUpdate() override;
  void OnTriggerEnter(bg::Collider* other) override;
  void OnDestroy() override;

  bg::Transform* InCartTrans() const { return m_InCartTrans.get(); }
  bg::Transform* OutCartTrans() const { return m_OutCartTrans.get(); }

  // ---- what the player can do with it ----------------------------------------------------------
  std::string GetInteractName() const override;
  bool CanInteract() const override;
  // Gets the player in.
  void Interact(bg::Collider* collider = nullptr) override;
  bool ShouldEnd() const override { return InCart; }
  // The player is out (Q, or the cart parked for the night).
  void InteractEnd(bg::Collider* collider = nullptr) override;

  // ---- the load ----------------------------------------------------------------------------------
  void AddSupply(KT_SupplyItem* item);
  void RemoveSupply(KT_SupplyItem* item);
  // Settles an item on its place on the load bed, frozen and riding along.
  void PlaceOnBed(KT_SupplyItem* item);
  // Where goods sent from a shelf aim: a little above the cart.
  glm::vec3 GetAutoInPos() const;
  int LoadCount() const;
  const std::vector<bg::Ref<KT_SupplyItem>>& Load() const { return m_SupplyList; }
  // Drops the goods the area takes into it.
  void Unload(KT_BaseArea* area);
  // Back to its spawn place (the start of a day, loading).
  void Park(bg::Transform* place);

  bool InCart = false;

 private:
  void SetDriverSolid(bool solid);

  bg::Ref<bg::CharacterController> m_Controller;
  bg::Ref<bg::Transform> m_InCartTrans;
  bg::Ref<bg::Transform> m_OutCartTrans;
  bg::Ref<bg::Collider> m_Collider;
  // The load bed: items riding the cart are placed on it in rows.
  bg::Ref<bg::Transform> m_LoadTrans;
  float m_MoveSpeed = 3;
  float m_RotateSpeed = 20;
  bg::Ref<bg::AudioSource> m_AudioSource;
  std::vector<bg::Ref<KT_SupplyItem>> m_SupplyList;
  glm::vec2 m_MoveInput{0};
  glm::vec3 m_MoveVelocity{0};
  bool m_GeneratorServed = false;
  bool m_DiningRoomServed = false;
};

}  // namespace KT

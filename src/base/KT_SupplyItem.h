#pragma once
// One supply item lying in the world as a physics body: a provision crate, a medkit or a fuel can.
// The containers learn of it through their trigger volumes: a drop area ("BaseArea") counts it,
// the goods cart ("CartArea") takes it onto its load bed and a shelf ("ShelveArea") lets it go.
#include <string>

#include "base/BaseTypes.h"
#include "platform/scene/component.h"
#include "platform/scene/object.h"
#include "platform/time/tween.h"
#include "player/IInteract.h"

namespace bg {
class Collider;
class Rigidbody;
}  // namespace bg

namespace KT {

class KT_GoodsCart;

class KT_SupplyItem : public bg::Component, public IInteract {
 public:
  void VisitFields(bg::FieldVisitor& v) override;
  void Awake() override;
  void OnDestroy() override;
  void OnTriggerEnter(bg::Collider* other) override;
  void OnTriggerExit(bg::Collider* other) override;

  SupplyItemType GetSupplyItemType() const { return m_SupplyItemType; }
  bg::Rigidbody* Rigidbody() const { return m_Rigidbody.get(); }
  bg::Collider* Collider() const { return m_Collider.get(); }

  // ---- what the player can do with it ----------------------------------------------------------
  std::string GetInteractName() const override;
  bool CanInteract() const override;
  // Into the player's hand.
  void Interact(bg::Collider* collider = nullptr) override;
  bool ShouldEnd() const override { return true; }
  void InteractEnd(bg::Collider* collider = nullptr) override;

  // ---- moved by the base -------------------------------------------------------------------------
  // Frozen, it glides in a straight line to `to` at `speed` units a second, then falls free.
  void GlideTo(const glm::vec3& to, float speed);
  // Frozen, it jumps onto `to` after `delay` seconds, then falls free.
  void JumpTo(const glm::vec3& to, float delay);
  // Frozen or free; an item riding the cart stays frozen on its load bed.
  void SetFrozen(bool frozen);
  // Eaten, burnt or used up: gone from the world.
  void Consume();
  KT_GoodsCart* Cart() const { return m_Cart.get(); }

 private:
  void Release();

  SupplyItemType m_SupplyItemType = SupplyItemType::Provision;
  bg::Ref<bg::Rigidbody> m_Rigidbody;
  bg::Ref<bg::Collider> m_Collider;
  bool m_CanInteract = true;
  bg::Ref<KT_GoodsCart> m_Cart;  // the cart whose load bed holds it, or none
  bg::Tween m_Move;
};

}  // namespace KT

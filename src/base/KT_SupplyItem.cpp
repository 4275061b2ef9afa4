/*
 * Moves one supply item between shelf, cart, drop area and the player's hand. Trigger callbacks
 * recognise the volume by its tag and report entry or exit to its owner, while m_Cart remembers
 * which cart holds the item. GlideTo and JumpTo freeze the body and run a tween whose completion
 * settles or frees it. They share m_Move, so a new movement first kills the old one.
 */
#include "base/KT_SupplyItem.h"

#include <glm/geometric.hpp>

#include "base/KT_BaseArea.h"
#include "base/KT_GoodsCart.h"
#include "base/KT_GoodsShelves.h"
#include "core/DayManager.h"
#include "core/KT_GameHelper.h"
#include "platform/physics/collider.h"
#include "platform/physics/rigidbody.h"
#include "platform/scene/fields.h"
#include "platform/scene/gameobject.h"
#include "platform/scene/registry.h"
#include "player/KT_CharacterInteract.h"

namespace KT {

void KT_SupplyItem::VisitFields(bg::FieldVisitor& v) {
  v.Field("m_SupplyItemType", m_SupplyItemType);
  v.Field("m_Rigidbody", m_Rigidbody);
  v.Field("m_Collider", m_Collider);
}

void KT_SupplyItem::Awake() {
  if (!m_Rigidbody) m_Rigidbody = gameObject()->GetComponent<bg::Rigidbody>();
  if (!m_Collider) m_Collider = gameObject()->GetComponentInChildren<bg::Collider>();
}

// The tween's completion uses a bare this, so it must not outlive the item.
void KT_SupplyItem::OnDestroy() { m_Move.Kill(); }

std::string KT_SupplyItem::GetInteractName() const { return KT_GameHelper::GetLocalizedText("CONTEXT_TAKE"); }

bool KT_SupplyItem::CanInteract() const {
  const DayManager* days = DayManager::Instance();
  // On day 3 the step replaces the usual flag: goods can be picked up only from step 9 on.
  if (days && days->Day() == 3) return days->DayStep() > 8;
  return m_CanInteract;
}

void KT_SupplyItem::Interact(bg::Collider*) {
  KT_CharacterInteract* hand = KT_CharacterInteract::Instance();
  if (!hand) return;
  // Off the cart's bed or the shelf and into the player's hand, which drags the body from here.
  m_Move.Kill();
  m_Cart.reset();
  transform()->SetParent(nullptr, true);
  SetFrozen(false);
  // Stays false while the item is held; the hand's callback sets it again through InteractEnd.
  m_CanInteract = false;
  bg::Ref<KT_SupplyItem> self(this);
  hand->SetSupply(m_Rigidbody.get(), [self] {
    if (self) self->InteractEnd();
  });
}

void KT_SupplyItem::InteractEnd(bg::Collider*) { m_CanInteract = true; }

void KT_SupplyItem::SetFrozen(bool frozen) {
  if (bg::Rigidbody* body = m_Rigidbody.get()) {
    body->isKinematic = frozen;
    if (!frozen) {
      // Without this, speed from before the freeze could carry on once physics takes over again.
      body->SetVelocity({0, 0, 0});
      body->WakeUp();
    }
  }
}

void KT_SupplyItem::Release() {
  // On the cart's bed it rides along frozen; anywhere else it falls.
  if (!m_Cart) SetFrozen(false);
}

void KT_SupplyItem::GlideTo(const glm::vec3& to, float speed) {
  m_Move.Kill();
  SetFrozen(true);
  // Speed is in units per second, so 10 units at speed 5 take 2 seconds. A speed of zero or less
  // gives no duration instead of dividing by it.
  const float seconds = speed > 0 ? glm::length(to - transform()->position()) / speed : 0.0f;
  m_Move = bg::Tweens::Move(transform(), to, seconds).SetEase(bg::Ease::Linear).OnComplete([this] {
    // Set by OnTriggerEnter if the glide reached the cart's volume; settling waits until now so
    // the tween and the bed do not both place the item.
    if (m_Cart) {
      m_Cart->PlaceOnBed(this);
      return;
    }
    Release();
  });
}

void KT_SupplyItem::JumpTo(const glm::vec3& to, float delay) {
  m_Move.Kill();
  SetFrozen(true);
  // The item stays frozen through the delay and the jump, and is handed to physics on landing,
  // when it also forgets its cart.
  m_Move = bg::Tweens::Jump(transform(), to, 0.5f, 1, 1.0f).SetEase(bg::Ease::Linear).SetDelay(delay).OnComplete([this] {
    m_Cart.reset();
    SetFrozen(false);
  });
}

void KT_SupplyItem::Consume() {
  m_Move.Kill();
  bg::Destroy(gameObject());
}

void KT_SupplyItem::OnTriggerEnter(bg::Collider* other) {
  if (!other) return;
  bg::GameObject* volume = other->gameObject();
  if (volume->CompareTag("BaseArea")) {
    if (KT_BaseArea* area = volume->GetComponentInParent<KT_BaseArea>()) area->TryAddSupplyItem(this);
  } else if (volume->CompareTag("CartArea")) {
    KT_GoodsCart* cart = volume->GetComponentInParent<KT_GoodsCart>();
    // Entering the same cart's volume again must not add or settle the item a second time.
    if (!cart || m_Cart == cart) return;
    m_Cart = cart;
    // Has to precede PlaceOnBed, which ignores items missing from the cart's list.
    cart->AddSupply(this);
    // Gliding in from a shelf, it settles on arrival; dropped in by hand, it settles now.
    if (!m_Move.active()) cart->PlaceOnBed(this);
  }
}

void KT_SupplyItem::OnTriggerExit(bg::Collider* other) {
  if (!other) return;
  bg::GameObject* volume = other->gameObject();
  if (volume->CompareTag("BaseArea")) {
    if (KT_BaseArea* area = volume->GetComponentInParent<KT_BaseArea>()) area->TryRemoveSupplyItem(this);
  } else if (volume->CompareTag("CartArea")) {
    KT_GoodsCart* cart = volume->GetComponentInParent<KT_GoodsCart>();
    // Only the cart that holds the item may release it; leaving another cart's volume has no
    // effect.
    if (!cart || m_Cart != cart) return;
    // Passing true keeps the world pose, so the item does not jump when it leaves its parent.
    transform()->SetParent(nullptr, true);
    cart->RemoveSupply(this);
    m_Cart.reset();
  } else if (volume->CompareTag("ShelveArea")) {
    if (KT_GoodsShelves* shelf = volume->GetComponentInParent<KT_GoodsShelves>()) {
      transform()->SetParent(nullptr, true);
      shelf->RemoveSupply(this);
    }
  }
}

BG_REGISTER_COMPONENT(KT_SupplyItem);

}  // namespace KT

/*
 * Finds what the player aims at, runs its action on a press, and takes over Update while an item
 * is held or the cart is ridden. Update tests the states in a fixed order, cart, drone, carrying,
 * then aiming, and the first that holds ends the frame. The button is driven by remembered state:
 * ShowButton sends events only on a change, and clearing m_ButtonKnown forces the next call to
 * send. Callbacks given to SetSupply and InCart are kept for the drop or the step out.
 */
#include "player/KT_CharacterInteract.h"

#include <algorithm>

#include "core/GameEvents.h"
#include "core/KT_GameHelper.h"
#include "platform/math/bounds.h"
#include "platform/physics/collider.h"
#include "platform/physics/layers.h"
#include "platform/physics/physics.h"
#include "platform/physics/rigidbody.h"
#include "platform/scene/fields.h"
#include "platform/scene/gameobject.h"
#include "platform/scene/registry.h"
#include "platform/scene/transform.h"
#include "platform/time/time.h"
#include "platform/time/tween.h"
#include "player/IInteract.h"
#include "player/KT_CharacterMovement.h"
#include "player/KT_CharacterWeapon.h"

namespace KT {
namespace {

// The component of the hit object, or of its nearest parent, that is an interactable.
bg::Component* InteractableOf(const bg::Collider* collider) {
  if (!collider) return nullptr;
  // Walks up from the hit collider, so a child shape can stand for an interactable on its parent.
  // Disabled components and those waiting for destruction are passed over.
  for (const bg::Transform* t = collider->transform(); t; t = t->parent())
    for (const auto& c : t->gameObject()->components())
      if (!c->destroyRequested() && c->enabled() && dynamic_cast<IInteract*>(c.get())) return c.get();
  return nullptr;
}

}  // namespace

void KT_CharacterInteract::VisitFields(bg::FieldVisitor& v) {
  v.Field("m_RayCastDistance", m_RayCastDistance);
  v.Field("m_RayCastLayer", m_RayCastLayer);
  v.Field("m_FPTrans", m_FPTrans);
  v.Field("m_CheckCamera", m_CheckCamera);
  v.Field("m_Highlight", m_Highlight);
}

void KT_CharacterInteract::Awake() {
  Singleton::Awake();
  m_RayMask = 0;
  for (const std::string& name : m_RayCastLayer) m_RayMask |= bg::LayerMask::MaskOf({name});
  if (m_RayMask == 0) m_RayMask = bg::LayerMask::kDefaultRaycastLayers;
  // Door and area volumes are walked through, never aimed at.
  m_RayMask &= ~bg::LayerMask::Bit(bg::LayerMask::NameToLayer("Trigger"));
  if (!m_FPTrans)
    if (KT_CharacterMovement* body = gameObject()->GetComponent<KT_CharacterMovement>()) m_FPTrans = body->FPTRans();
}

void KT_CharacterInteract::OnDisable() {
  ShowButton(false, nullptr);
  PlaceHighlight(nullptr, false);
}

KT_CharacterInteract::Ray KT_CharacterInteract::GetRay() const {
  Ray ray;
  const bg::Transform* pivot = m_FPTrans.get();
  if (!pivot) return ray;
  ray.origin = pivot->position();
  const glm::vec3 f = pivot->forward();
  const float len = glm::length(f);
  ray.direction = len > 1e-5f ? f / len : glm::vec3(0.0f);
  return ray;
}

bool KT_CharacterInteract::CastRay(float maxDistance, uint32_t layerMask, bg::Collider*& hit, glm::vec3* point) const {
  hit = nullptr;
  const Ray ray = GetRay();
  if (ray.direction == glm::vec3(0.0f)) return false;
  bg::RaycastHit h;
  // Interactables such as a survivor's volume are triggers; the walk-through volumes are not aimed.
  const uint32_t mask = layerMask & ~bg::LayerMask::Bit(bg::LayerMask::NameToLayer("Trigger"));
  if (!bg::Physics::Raycast(ray.origin, ray.direction, maxDistance, mask, h, true)) return false;
  hit = h.collider;
  if (point) *point = h.point;
  return hit != nullptr;
}

IInteract* KT_CharacterInteract::AimedTarget() const { return dynamic_cast<IInteract*>(m_Target.get()); }

bool KT_CharacterInteract::IsCarrying() const { return supplyItem.get() != nullptr; }

void KT_CharacterInteract::Update() {
  KT_CharacterMovement* body = KT_CharacterMovement::Instance();
  // The cart comes first, so a press to leave it is not also taken as a use or a drop in the same
  // frame.
  if (m_InCart) {
    if (KT_GameHelper::GetOutCart()) OutCart();
    return;
  }
  if (body && body->InDrone) {
    ShowButton(false, nullptr);
    PlaceHighlight(nullptr, false);
    return;
  }
  if (IsCarrying()) {
    PlaceHighlight(nullptr, false);
    UpdateCarry();
    return;
  }
  Aim();
  IInteract* target = AimedTarget();
  // Interact may lead to SetSupply or InCart; the new state takes effect from the next Update, as
  // the checks above have already passed.
  if (KT_GameHelper::GetInteract() && target && target->CanInteract()) target->Interact(nullptr);
}

// One ray a frame; the button is told only when what it shows changes, so aiming costs no text.
void KT_CharacterInteract::Aim() {
  bg::Collider* hit = nullptr;
  CastRay(m_RayCastDistance, m_RayMask, hit);
  bg::Component* found = InteractableOf(hit);
  // Stored even when it cannot be used, so AimedTarget still names it. It must be set before
  // ShowButton, which compares m_Target with the last one shown.
  m_Target = found;
  IInteract* target = dynamic_cast<IInteract*>(found);
  const bool usable = target && target->CanInteract();
  ShowButton(usable, usable ? target : nullptr);
  PlaceHighlight(hit, usable);
}

void KT_CharacterInteract::PlaceHighlight(bg::Collider* hit, bool usable) {
  bg::Transform* marker = m_Highlight.get();
  if (!marker) return;
  bg::GameObject* go = marker->gameObject();
  if (!usable || !hit) {
    if (go->activeSelf()) go->SetActive(false);
    return;
  }
  const bg::Bounds b = hit->bounds();
  // Centred over the collider's bounds and 0.12 above their top, so the marker clears a shape of
  // any height.
  marker->SetPosition(glm::vec3(b.center().x, b.max.y + 0.12f, b.center().z));
  if (!go->activeSelf()) go->SetActive(true);
}

void KT_CharacterInteract::ShowButton(bool usable, IInteract* target) {
  static const std::string kEmpty;
  // An unusable state has no target to compare, so moving between unusable things sends nothing.
  if (m_ButtonKnown && usable == m_ShownUsable && (!usable || m_Target.get() == m_LastShown.get())) return;
  m_ButtonKnown = true;
  m_ShownUsable = usable;
  m_LastShown = usable ? m_Target.get() : nullptr;
  GameEvents& events = GameEvents::Get();
  events.ButtonShown.Invoke(ETCButtonType::Interact, usable, usable && target ? target->GetInteractName() : kEmpty);
  events.ButtonLit.Invoke(ETCButtonType::Interact, usable);
}

// ---- carrying ------------------------------------------------------------------------------

void KT_CharacterInteract::DragRigidbody(const glm::vec3& target, bg::Rigidbody* body, float power, float velMult) {
  if (!body) return;
  // Power works in two ranges. Up to 1 it blends the old velocity with the wanted one; above 1 it
  // shortens the time t allowed to close the gap. Power 1.8 with a 0.02 step gives 0.02 * (50 - 49
  // * 0.8) = 0.216, so with velMult 1 an item 1 unit off is pulled at about 4.6 units a second.
  float t = bg::Time::fixedDeltaTime * (power > 1 ? 50 - 49 * (power - 1) : 50);
  t = std::clamp(t, 0.005f, 1.0f);
  const float p = std::clamp(power, 0.0f, 1.0f);
  const glm::vec3 v = body->velocity();
  body->SetVelocity(v + p * ((target - body->position()) / t * velMult - v));
}

void KT_CharacterInteract::SetSupply(bg::Rigidbody* body, std::function<void()> onDrop) {
  supplyItem = body;
  m_OnDrop = std::move(onDrop);
  const Ray ray = GetRay();
  // Keeping the distance at pick-up lets the item stay as far off as it was, instead of jumping to
  // the camera.
  dargDis = body ? glm::distance(ray.origin, body->position()) : 0.0f;
  // Pressing again lets go.
  m_Target = nullptr;
  // Records the button as shown with no target, to match the event sent directly below.
  m_ButtonKnown = true;
  m_ShownUsable = true;
  m_LastShown = nullptr;
  GameEvents::Get().ButtonShown.Invoke(ETCButtonType::Interact, true, std::string());
}

void KT_CharacterInteract::UpdateCarry() {
  bg::Rigidbody* body = supplyItem.get();
  const Ray ray = GetRay();
  DragRigidbody(ray.origin + ray.direction * dargDis, body, 1.8f, 1.0f);
  if (!KT_GameHelper::GetInteract()) return;
  // Carrying is ended and the callback moved out before it runs, so a callback that picks up
  // something new is not overwritten afterwards.
  supplyItem = nullptr;
  auto drop = std::move(m_OnDrop);
  m_OnDrop = nullptr;
  if (drop) drop();
  // Makes the next Aim send the button state in full.
  m_ButtonKnown = false;
}

// ---- the goods cart ------------------------------------------------------------------------

void KT_CharacterInteract::InCart(bg::Transform* seat, bg::Transform* exit, std::function<void()> onOut) {
  KT_CharacterMovement* body = KT_CharacterMovement::Instance();
  if (!seat || !body) return;
  m_InCart = true;
  m_CartExit = exit;
  m_OnOutCart = std::move(onOut);
  body->SetCanMove(false);
  GameEvents::Get().HudShown.Invoke(false);
  ShowButton(false, nullptr);
  if (KT_CharacterWeapon* weapon = KT_CharacterWeapon::Instance()) weapon->EquipWeapon(-1);
  bg::Transform* t = body->transform();
  t->SetParent(seat, true);
  // Once parented, the local position is the offset from the seat, so tweening it to zero also
  // follows a moving cart. The pace is 3 units a second: 1.5 away takes half a second.
  const float duration = glm::length(t->localPosition()) / 3.0f;
  if (bg::Transform* pivot = body->FPTRans()) bg::Tweens::LocalRotate(pivot, glm::quat(1, 0, 0, 0), duration);
  bg::Tweens::LocalRotate(t, glm::quat(1, 0, 0, 0), duration);
  bg::Tweens::LocalMove(t, glm::vec3(0.0f), duration);
}

void KT_CharacterInteract::OutCart() {
  KT_CharacterMovement* body = KT_CharacterMovement::Instance();
  m_InCart = false;
  if (!body) return;
  bg::Transform* t = body->transform();
  t->SetParent(nullptr, true);
  // Without an exit the target is the body's own place, so the tween has no distance to cover.
  const glm::vec3 to = m_CartExit ? m_CartExit->position() : t->position();
  bg::Tweens::Move(t, to, glm::distance(t->position(), to) / 3.0f).OnComplete([this] {
    KT_CharacterMovement* b = KT_CharacterMovement::Instance();
    GameEvents::Get().HudShown.Invoke(true);
    if (b) b->SetCanMove(true);
    auto out = std::move(m_OnOutCart);
    m_OnOutCart = nullptr;
    if (out) out();
    m_ButtonKnown = false;
  });
}

void KT_CharacterInteract::SetCheckCamera(bool isActive) {
  if (bg::GameObject* cam = m_CheckCamera.get()) cam->SetActive(isActive);
}

BG_REGISTER_COMPONENT(KT_CharacterInteract);

}  // namespace KT

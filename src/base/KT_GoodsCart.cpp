/*
 * Lets the player drive a cart that carries supply items. Interact seats the driver and sets
 * InCart; while it is set, Update samples the controls and FixedUpdate turns them into motion,
 * until the driver's callback reaches InteractEnd. KT_SupplyItem's trigger callbacks call
 * AddSupply and RemoveSupply, and PlaceOnBed derives an item's place from its index in
 * m_SupplyList, so AddSupply has to come first. Touching a drop area runs Unload, which sends the
 * matching items flying into it.
 */
#include "base/KT_GoodsCart.h"

#include <algorithm>

#include <glm/gtc/quaternion.hpp>

#include "base/KT_BaseArea.h"
#include "base/KT_SupplyItem.h"
#include "core/DayManager.h"
#include "core/GameEvents.h"
#include "core/KT_GameHelper.h"
#include "platform/audio/audio_source.h"
#include "platform/physics/character_controller.h"
#include "platform/physics/collider.h"
#include "platform/scene/fields.h"
#include "platform/scene/gameobject.h"
#include "platform/scene/registry.h"
#include "platform/time/random.h"
#include "platform/time/time.h"
#include "player/KT_CharacterInteract.h"
#include "player/KT_CharacterMovement.h"

namespace KT {

void KT_GoodsCart::VisitFields(bg::FieldVisitor& v) {
  v.Field("m_Controller", m_Controller);
  v.Field("m_InCartTrans", m_InCartTrans);
  v.Field("m_OutCartTrans", m_OutCartTrans);
  v.Field("m_Collider", m_Collider);
  v.Field("m_LoadTrans", m_LoadTrans);
  v.Field("m_MoveSpeed", m_MoveSpeed);
  v.Field("m_RotateSpeed", m_RotateSpeed);
  v.Field("m_AudioSource", m_AudioSource);
}

void KT_GoodsCart::Awake() {
  // A controller set through the fields wins; the lookup only fills a gap.
  if (!m_Controller) m_Controller = gameObject()->GetComponent<bg::CharacterController>();
}

void KT_GoodsCart::OnDestroy() {}

std::string KT_GoodsCart::GetInteractName() const { return KT_GameHelper::GetLocalizedText("BASE_TROLLEY_DRIVE"); }

bool KT_GoodsCart::CanInteract() const {
  const DayManager* days = DayManager::Instance();
  // On day 3 the step alone decides: the cart stays closed up to and including step 5.
  if (days && days->Day() == 3) return days->DayStep() > 5;
  return !InCart;
}

void KT_GoodsCart::Interact(bg::Collider*) {
  // Checked here as well, because on day 3 CanInteract does not look at InCart.
  if (InCart) return;
  KT_CharacterInteract* driver = KT_CharacterInteract::Instance();
  if (!driver) return;
  InCart = true;
  // Clears input left from the last drive, which a fixed step could otherwise use before Update
  // samples again.
  m_MoveInput = glm::vec2(0);
  // The callback can outlive the cart, so it holds a Ref and tests it instead of capturing a bare
  // this.
  bg::Ref<KT_GoodsCart> self(this);
  driver->InCart(m_InCartTrans ? m_InCartTrans.get() : transform(), m_OutCartTrans.get(), [self] {
    if (self) self->InteractEnd();
  });
  SetDriverSolid(false);
  GameEvents::Get().GoodsCartDriven.Invoke(true);
  if (DayManager* days = DayManager::Instance()) days->Advance(GuideTrigger::EnterGoodsCart);
}

void KT_GoodsCart::InteractEnd(bg::Collider*) {
  // Makes a second call harmless: the sound, the driver's collider and the event are handled once
  // per drive.
  if (!InCart) return;
  InCart = false;
  m_MoveInput = glm::vec2(0);
  if (bg::AudioSource* sound = m_AudioSource.get(); sound && sound->isPlaying()) sound->Stop();
  SetDriverSolid(true);
  GameEvents::Get().GoodsCartDriven.Invoke(false);
}

// The seated driver's body would stand in the cart's own way.
void KT_GoodsCart::SetDriverSolid(bool solid) {
  if (KT_CharacterMovement* player = KT_CharacterMovement::Instance())
    if (auto* capsule = player->gameObject()->GetComponent<bg::CapsuleCollider>()) capsule->SetEnabled(solid);
}

void KT_GoodsCart::Update() {
  if (!InCart) return;
  // Sampled once a frame and kept for FixedUpdate, which may run several times or not at all
  // between two frames.
  m_MoveInput = KT_GameHelper::GetCartMoveInput();
  const glm::vec2 look = KT_GameHelper::GetCartRotateInput();
  // Looking around turns the seated player, not the cart; the cart's heading changes only in
  // FixedUpdate.
  if (KT_CharacterMovement* player = KT_CharacterMovement::Instance(); player && look != glm::vec2(0))
    player->Rotate(look);
}

void KT_GoodsCart::FixedUpdate() {
  if (!InCart) return;
  const float dt = bg::Time::fixedDeltaTime;
  const float x = m_MoveInput.x, y = m_MoveInput.y;
  // The cart turns only while it rolls, and backing up steers the other way.
  if (y != 0) {
    // Only the sign of y counts here, not its size. With a speed of 20 and a step of 0.02 s, x = 1
    // turns the cart 0.4 degrees when driving forward and -0.4 when backing up.
    const float degrees = (y < 0 ? -x : x) * m_RotateSpeed * dt;
    transform()->Rotate(glm::vec3(0, degrees, 0));
  }
  // The isPlaying tests keep the sound from being restarted or stopped again on each physics step.
  if (bg::AudioSource* sound = m_AudioSource.get()) {
    if (std::abs(y) > 0.01f && !sound->isPlaying())
      sound->Play();
    else if (std::abs(y) <= 0.01f && sound->isPlaying())
      sound->Stop();
  }
  bg::CharacterController* controller = m_Controller.get();
  m_MoveVelocity = transform()->forward() * y * m_MoveSpeed;
  // Replaces whatever height the forward direction gave. In the air the cart sinks at a constant
  // 9.8 units per second; the fall does not build up speed.
  m_MoveVelocity.y = controller && controller->isGrounded() ? 0.0f : -9.8f;
  if (controller && controller->enabled()) controller->Move(m_MoveVelocity * dt);
}

// ---- the load ------------------------------------------------------------------------------------

int KT_GoodsCart::LoadCount() const {
  // Counts only references that still point to an item, so destroyed goods left in the list are
  // not part of the load.
  return static_cast<int>(std::count_if(m_SupplyList.begin(), m_SupplyList.end(), [](const auto& r) { return r; }));
}

void KT_GoodsCart::AddSupply(KT_SupplyItem* item) {
  // Listing an item twice would inflate the load count, so a repeated add is ignored.
  if (!item || std::find(m_SupplyList.begin(), m_SupplyList.end(), item) != m_SupplyList.end()) return;
  m_SupplyList.emplace_back(item);
  const DayManager* days = DayManager::Instance();
  // Tests for exactly 10 live items, so the add that brings the load from 9 to 10 advances the
  // guide and an eleventh does not.
  if (days && days->Day() == 3 && days->DayStep() == 5 && LoadCount() == 10)
    DayManager::Instance()->Advance(GuideTrigger::CartLoaded);
}

void KT_GoodsCart::RemoveSupply(KT_SupplyItem* item) {
  auto it = std::find(m_SupplyList.begin(), m_SupplyList.end(), item);
  if (it != m_SupplyList.end()) m_SupplyList.erase(it);
}

void KT_GoodsCart::PlaceOnBed(KT_SupplyItem* item) {
  auto it = std::find(m_SupplyList.begin(), m_SupplyList.end(), item);
  if (!item || it == m_SupplyList.end()) return;
  // Rows of three across the bed, three rows deep, then a layer higher.
  const int slot = static_cast<int>(it - m_SupplyList.begin());
  // Slot 10, for example, gives x = (1 - 1) * 0.38 = 0, height 0.22 + 1 * 0.3 = 0.52 and z = (0 -
  // 1) * 0.38 = -0.38: the middle of the first row, second layer.
  const glm::vec3 local((slot % 3 - 1) * 0.38f, 0.22f + (slot / 9) * 0.3f, ((slot / 3) % 3 - 1) * 0.38f);
  bg::Transform* bed = m_LoadTrans ? m_LoadTrans.get() : transform();
  item->SetFrozen(true);
  // Passing false keeps the local values rather than the world pose; position and rotation are
  // then set relative to the bed.
  item->transform()->SetParent(bed, false);
  item->transform()->SetLocalPosition(local);
  item->transform()->SetLocalRotation(glm::quat(1, 0, 0, 0));
}

glm::vec3 KT_GoodsCart::GetAutoInPos() const {
  // Over the load bed, wherever along it, low enough to be inside the load's volume.
  const bg::Transform* bed = m_LoadTrans ? m_LoadTrans.get() : transform();
  return bed->position() + transform()->forward() * bg::Random::Range(-0.45f, 0.45f) + glm::vec3(0, 0.35f, 0);
}

void KT_GoodsCart::Unload(KT_BaseArea* area) {
  if (!area) return;
  // Gathered before anything moves, since items leaving the bed call RemoveSupply and shrink
  // m_SupplyList.
  std::vector<KT_SupplyItem*> picked;
  for (const auto& ref : m_SupplyList)
    if (KT_SupplyItem* item = ref.get(); item && area->CheckType(item)) picked.push_back(item);

  DayManager* days = DayManager::Instance();
  // The two deliveries may come in either order. With the generator first, its flag is set and the
  // guide turns to the dining room; reaching the dining room then finds both flags set and
  // advances.
  if (days && days->Day() == 3 && (days->DayStep() == 7 || days->DayStep() == 8)) {
    if (area->GetBaseAreaType() == BaseAreaType::Generator) {
      m_GeneratorServed = true;
      if (!m_DiningRoomServed)
        days->ChangeToDiningRoom();
      else
        days->Advance(GuideTrigger::CartDelivered);
    } else if (area->GetBaseAreaType() == BaseAreaType::DiningRoom) {
      m_DiningRoomServed = true;
      if (!m_GeneratorServed)
        days->ChangeToGenerator();
      else
        days->Advance(GuideTrigger::CartDelivered);
    }
  }
  for (size_t k = 0; k < picked.size(); ++k) {
    KT_SupplyItem* item = picked[k];
    // Off the bed first, so the item leaves the load as it flies out.
    item->transform()->SetParent(nullptr, true);
    // Starts are staggered by 0.1 s: the first item leaves at once, the third after 0.2 s.
    item->JumpTo(area->GetRandomPos(), 0.1f * static_cast<float>(k));
  }
}

void KT_GoodsCart::Park(bg::Transform* place) {
  if (!place) return;
  // Parked with the driver still in it (the night came): the driver gets out first.
  if (InCart)
    if (KT_CharacterInteract* driver = KT_CharacterInteract::Instance(); driver && driver->IsInCart()) driver->OutCart();
  bg::CharacterController* controller = m_Controller.get();
  // The controller is off while the transform is written directly, and afterwards gets back the
  // state it had, so one that was disabled stays disabled.
  const bool wasOn = controller && controller->enabled();
  if (controller) controller->SetEnabled(false);
  transform()->SetPosition(place->position());
  transform()->SetRotation(place->rotation());
  if (controller) controller->SetEnabled(wasOn);
}

void KT_GoodsCart::OnTriggerEnter(bg::Collider* other) {
  if (!other || !other->gameObject()->CompareTag("BaseArea")) return;
  // Only the cart's own body unloads; its load bed's volume is not the cart arriving.
  Unload(other->gameObject()->GetComponentInParent<KT_BaseArea>());
}

BG_REGISTER_COMPONENT(KT_GoodsCart);

}  // namespace KT

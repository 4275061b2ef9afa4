/*
 * Keeps references to a survivor's objects and moves them between the bag and a check table.
 * Interact toggles the bag and locks it until a timer runs out; opening hands the objects to a
 * table, closing calls each one back. Reads go through GetObjects, which first prunes objects that
 * have died and rebuilds the plain pointer list m_View from m_Objects.
 */
#include "survivors/KT_Bag.h"

#include <algorithm>

#include "base/BaseManager.h"
#include "base/KT_CheckTable.h"
#include "core/KT_GameHelper.h"
#include "platform/scene/fields.h"
#include "platform/scene/gameobject.h"
#include "platform/scene/registry.h"
#include "platform/scene/transform.h"
#include "platform/time/tween.h"
#include "survivors/KT_Object.h"
#include "survivors/KT_Survivor.h"

namespace KT {
namespace {
constexpr float kMoveSeconds = 0.5f;
}

void KT_Bag::VisitFields(bg::FieldVisitor& v) { v.Field("m_Survivor", m_Survivor); }

std::string KT_Bag::GetInteractName() const { return KT_GameHelper::GetLocalizedText("CONTEXT_OPENCLOSE"); }

void KT_Bag::Interact(bg::Collider*) {
  if (!Interactable) return;
  Interactable = false;
  m_IsOpen = !m_IsOpen;
  if (m_IsOpen)
    OpenBag();
  else
    CloseBag();
  m_UnlockTimer.Cancel();
  // The lock of 0.55 seconds outlasts the objects' own moves, which take 0.5 seconds at most.
  m_UnlockTimer = KT_GameHelper::DelayEvent(ToggleLock, [this] { Interactable = true; }, this);
}

void KT_Bag::OpenBag() {
  KT_Survivor* owner = m_Survivor.get();
  BaseManager* base = BaseManager::Instance();
  if (!base) return;
  // A bag without a living owner uses the quarantine table, as does one whose owner is not in the
  // entrance check.
  KT_CheckTable* table = owner && owner->InEntranceChek ? base->EntranceCheckTable() : base->QuarantineCheckTable();
  if (table) table->PlaceObjects(GetObjects());
}

void KT_Bag::CloseBag() {
  // Set here as well as in Interact, so a direct call also leaves the bag marked closed.
  m_IsOpen = false;
  for (KT_Object* obj : GetObjects()) obj->BackToBag(transform());
}

// Const because reading the bag triggers it; both lists are mutable for that reason.
void KT_Bag::Prune() const {
  m_Objects.erase(std::remove_if(m_Objects.begin(), m_Objects.end(), [](const auto& o) { return !o; }), m_Objects.end());
  m_View.clear();
  for (const auto& o : m_Objects) m_View.push_back(o.get());
}

void KT_Bag::AddObject(KT_Object* obj) {
  if (!obj) return;
  m_Objects.emplace_back(obj);
  bg::Transform* t = obj->transform();
  t->SetParent(transform(), false);
  t->SetLocalPosition(glm::vec3(0.0f));
  t->SetLocalRotation(glm::quat(1, 0, 0, 0));
  // Objects in the bag are shrunk to nothing; PlaceObject grows them to full size on the table.
  t->SetLocalScale(glm::vec3(0.0f));
}

void KT_Bag::RemoveObject(KT_Object* obj) {
  auto it = std::find(m_Objects.begin(), m_Objects.end(), obj);
  if (it != m_Objects.end()) m_Objects.erase(it);
}

int KT_Bag::GetOccGrid() const {
  int cells = 0;
  for (KT_Object* o : GetObjects()) cells += o->OccupyGrid();
  return cells;
}

void KT_Bag::SortObject() {
  // The comparison dereferences both entries, so dead references must be gone first. Objects of
  // equal size keep their order: sizes 1, 3, 2, 3 become 3, 3, 2, 1.
  Prune();
  std::stable_sort(m_Objects.begin(), m_Objects.end(),
                   [](const auto& a, const auto& b) { return a->OccupyGrid() > b->OccupyGrid(); });
}

std::vector<KT_Object*> KT_Bag::GetObjects(ObjectType type) const {
  std::vector<KT_Object*> out;
  for (KT_Object* o : GetObjects())
    if (o->ObjectType() == type) out.push_back(o);
  return out;
}

// The returned list is rewritten by the next call, so copy it if the bag may be read again while
// you hold it.
const std::vector<KT_Object*>& KT_Bag::GetObjects() const {
  Prune();
  return m_View;
}

void KT_Bag::MoveToTable(bg::Transform* table) {
  if (!table) return;
  bg::Transform* t = transform();
  t->SetParent(table, true);
  bg::Tweens::LocalMove(t, glm::vec3(0.0f), kMoveSeconds);
  // The bag can be used only once it has arrived; the move and the turn take the same time.
  bg::Tweens::LocalRotate(t, glm::quat(1, 0, 0, 0), kMoveSeconds).OnComplete([this] { Interactable = true; });
}

void KT_Bag::MoveToBody(bg::Transform* body) {
  // Locked before the null check, so the bag is closed to the player even when there is no body to
  // move to.
  Interactable = false;
  if (!body) return;
  bg::Transform* t = transform();
  t->SetParent(body, true);
  bg::Tweens::LocalMove(t, glm::vec3(0.0f), kMoveSeconds);
  bg::Tweens::LocalRotate(t, glm::quat(1, 0, 0, 0), kMoveSeconds);
}

// The m_IsOpen test covers the lock just after opening, when Interactable is false although the
// bag lies on the table.
void KT_Bag::SurvivorDeath() {
  // A bag still on the body goes down with its owner; only a bag on the table is cleared away.
  if (!Interactable && !m_IsOpen) return;
  // Loops over a copy, so a rebuild of m_View during the calls cannot invalidate the loop.
  for (KT_Object* obj : std::vector<KT_Object*>(GetObjects())) obj->SurvivorDeath();
  m_Objects.clear();
  m_View.clear();
  bg::Destroy(gameObject());
}

BG_REGISTER_COMPONENT(KT_Bag);

}  // namespace KT

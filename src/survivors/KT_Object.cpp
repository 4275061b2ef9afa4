/*
 * Moves a carried object between the bag, the check table and the player, and settles the money
 * when it is confiscated. PlaceObject marks table cells as taken and remembers them in
 * OccupyGridList; confiscating, returning to the bag and the owner's death release them through
 * FreeCells. The moves are tweens, so the object is still travelling when these methods return.
 * Confiscating ends in the object's destruction.
 */
#include "survivors/KT_Object.h"

#include <algorithm>

#include "base/KT_PlaceObjectSlot.h"
#include "core/GameManager.h"
#include "core/GameEvents.h"
#include "core/KT_GameHelper.h"
#include "platform/render/camera.h"
#include "platform/scene/fields.h"
#include "platform/scene/gameobject.h"
#include "platform/scene/registry.h"
#include "platform/scene/transform.h"
#include "platform/time/tween.h"

#include <glm/gtc/quaternion.hpp>
#include "survivors/KT_Bag.h"
#include "survivors/KT_Survivor.h"
#include "survivors/SurvivorCopy.h"
#include "survivors/SurvivorManager.h"

namespace KT {
namespace {

constexpr int kContrabandReward = 100;
// Negative because it goes through GiveMoney like the reward; the notice shows the same number.
constexpr int kWrongItemFine = -100;
constexpr float kNoticeSeconds = 3.0f;
constexpr float kMaxMoveTime = 0.5f;

}  // namespace

void KT_Object::VisitFields(bg::FieldVisitor& v) {
  v.Field("m_Index", m_Index);
  v.Field("m_ObjectType", m_ObjectType);
  v.Field("m_OccupyGrid", m_OccupyGrid);
  v.Field("m_PlacePos", m_PlacePos);
  v.Field("m_PlaceAng", m_PlaceAng);
  v.Field("TakeInfectionMarkers", TakeInfectionMarkers);
}

void KT_Object::SetTemplate(int index, KT::ObjectType type, int occupyGrid, const glm::vec3& placePos,
                            const glm::vec3& placeAng, bool infectionMarkers) {
  m_Index = index;
  m_ObjectType = type;
  m_OccupyGrid = occupyGrid;
  m_PlacePos = placePos;
  m_PlaceAng = placeAng;
  TakeInfectionMarkers = infectionMarkers;
}

// Gives null when the copy fails or has no KT_Object.
KT_Object* KT_Object::CopyTemplate(const KT_Object& original, bg::Transform* parent) {
  bg::GameObject* copy = CopyWithLooks(original.gameObject(), parent);
  return copy ? copy->GetComponent<KT_Object>() : nullptr;
}

std::string KT_Object::GetInteractName() const { return KT_GameHelper::GetLocalizedText("CONTEXT_CONFISCATE"); }

// Releases the cells but keeps the list, so callers that go on using the object clear it
// themselves. Cells that no longer exist are skipped.
void KT_Object::FreeCells() {
  for (auto& cell : OccupyGridList)
    if (cell) cell->HasObject = false;
}

void KT_Object::Interact(bg::Collider*) {
  if (!Interactable) return;
  SurvivorManager* manager = SurvivorManager::Instance();
  if (manager) manager->SpeakConfiscation();

  GameManager* game = GameManager::Instance();
  // A weapon pays 100 and a Normal object without infection markers costs 100. Other types, and a
  // Normal object with markers, change no money and show no notice.
  if (m_ObjectType == KT::ObjectType::Weapon) {
    if (game) game->GiveMoney(SettlementType::ContrabandReward, kContrabandReward, 1);
    GameEvents::Get().MoneyNotice.Invoke(KT_GameHelper::GetLocalizedText("HUD_NOTIFY_CONTRABAND"), kContrabandReward,
                                         kNoticeSeconds);
  } else if (m_ObjectType == KT::ObjectType::Normal && !TakeInfectionMarkers) {
    if (game) game->GiveMoney(SettlementType::WrongItem, kWrongItemFine, 1);
    GameEvents::Get().MoneyNotice.Invoke(KT_GameHelper::GetLocalizedText("HUD_NOTIFY_NORMAL_FINE"), kWrongItemFine,
                                         kNoticeSeconds);
  }

  FreeCells();
  // Taken out of the bag at once; otherwise closing the bag during the flight would call this
  // object back.
  if (manager && manager->CurrentSurvivor() && manager->CurrentSurvivor()->Bag())
    manager->CurrentSurvivor()->Bag()->RemoveObject(this);
  // Blocks a second confiscation, and a second payment, while the object is still flying.
  Interactable = false;
  bg::Transform* t = transform();
  t->SetParent(nullptr, true);

  // Into the player's pocket: towards the eye, shrinking, then gone.
  bg::Camera* eye = bg::Camera::Main();
  if (!eye) {
    bg::Destroy(gameObject());
    return;
  }
  bg::Transform* pivot = eye->transform();
  // The target is worked out once, so the object flies to where the eye was at the moment of the
  // key press.
  bg::Tweens::Move(t, pivot->position() - 0.3f * pivot->up(), 0.5f);
  // Waits 0.25 seconds and shrinks for 0.25, so it ends together with the 0.5 second move.
  bg::Tweens::Scale(t, glm::vec3(0.0f), 0.25f).SetDelay(0.25f);
  bg::GameObject* self = gameObject();
  bg::Tweens::Rotate(t, glm::quatLookAtLH(pivot->forward(), pivot->up()), 0.5f).OnComplete([self] {
    bg::Destroy(self);
  });
}

// The first cell is the anchor: m_PlacePos and m_PlaceAng are relative to it, so the order of the
// list matters. An empty list leaves the object where it is.
void KT_Object::PlaceObject(const std::vector<KT_PlaceObjectSlot*>& occupyGridList) {
  OccupyGridList.clear();
  for (KT_PlaceObjectSlot* s : occupyGridList) {
    s->HasObject = true;
    OccupyGridList.emplace_back(s);
  }
  if (occupyGridList.empty()) return;
  bg::Transform* t = transform();
  bg::Transform* first = occupyGridList.front()->transform();
  // Parented before measuring, because the distance below compares positions in the cell's own
  // space.
  t->SetParent(first, true);
  // One second per 5 units, capped at 0.5: a distance of 1 takes 0.2 seconds, and from 2.5 on it
  // takes 0.5.
  const float time = std::min(glm::distance(t->localPosition(), m_PlacePos) / 5.0f, kMaxMoveTime);
  // The jump takes a world position, hence TransformPoint, while the rotation below is local.
  bg::Tweens::Jump(t, first->TransformPoint(m_PlacePos), 0.5f, 1, time);
  bg::Tweens::LocalRotate(t, bg::EulerDegrees(m_PlaceAng), time);
  bg::Tweens::Scale(t, glm::vec3(1.0f), time / 2.0f);
}

void KT_Object::BackToBag(bg::Transform* parent) {
  // Must come before the clear, or the cells would stay marked as taken with nothing left to
  // release them.
  FreeCells();
  OccupyGridList.clear();
  bg::Transform* t = transform();
  t->SetParent(parent, true);
  const float time = std::min(glm::length(t->localPosition()) / 5.0f, kMaxMoveTime);
  // Without a parent the object goes to the world origin.
  const glm::vec3 origin = parent ? parent->position() : glm::vec3(0.0f);
  bg::Tweens::Jump(t, origin, 0.5f, 1, time);
  bg::Tweens::LocalRotate(t, glm::quat(1, 0, 0, 0), time);
  bg::Tweens::Scale(t, glm::vec3(0.0f), time);
}

// Removes the object without a tween, after giving its cells back to the table; KT_Bag calls it
// for each object it clears away.
void KT_Object::SurvivorDeath() {
  FreeCells();
  OccupyGridList.clear();
  transform()->SetParent(nullptr, true);
  bg::Destroy(gameObject());
}

BG_REGISTER_COMPONENT(KT_Object);

}  // namespace KT

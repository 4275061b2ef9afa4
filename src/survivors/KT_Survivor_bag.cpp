/*
 * Fills a survivor's bag and keeps the record of what went into it. At creation FillBag draws
 * random objects according to the survivor's signs and then writes their indexes to m_Record; for
 * a saved survivor RebuildBag empties the bag and makes the same objects again from those indexes.
 * The two SpawnObject overloads serve these two paths, one drawing at random within the bag's
 * room, the other following a list.
 */
#include "survivors/KT_Survivor.h"

// The survivor's bag: filling it at creation, refilling a saved one, and what the player takes.
#include "core/KT_GameHelper.h"
#include "platform/time/random.h"
#include "survivors/KT_Bag.h"
#include "survivors/KT_Object.h"
#include "survivors/KT_Survivor_shared.h"
#include "survivors/SurvivorManager.h"

namespace KT {
namespace {

using survivor_detail::kMaxAttempts;

}  // namespace

// ---- bag -------------------------------------------------------------------------------------------

void KT_Survivor::SetBag(KT_Bag* bag, bg::Transform* bagParent) {
  m_Bag = bag;
  m_BagParent = bagParent;
}

const std::vector<KT_Object*>& KT_Survivor::GetBagObject() const {
  // Static, so the returned reference stays valid when there is no bag.
  static const std::vector<KT_Object*> none;
  return m_Bag ? m_Bag->GetObjects() : none;
}

void KT_Survivor::ForfeitObject(KT_Object* object) {
  if (m_Bag) m_Bag->RemoveObject(object);
}

void KT_Survivor::SpawnObject(const std::vector<bg::Ref<KT_Object>>& templates) {
  if (!m_Bag || templates.empty()) return;
  const int count = bg::Random::Range(2, 5);
  for (int i = 0; i < count; ++i) {
    const KT_Object* chosen = nullptr;
    // The loop is left with a fitting object or by ending the whole filling, so chosen is set when
    // the copy is made. An object of 3 cells fits only while at least 3 are free.
    for (int draw = 1; draw <= kMaxAttempts; ++draw) {
      const KT_Object* candidate = KT_GameHelper::Random(templates).get();
      // The last draw is not tested: the filling simply ends there.
      if (draw == kMaxAttempts) return;
      if (candidate && candidate->OccupyGrid() + m_Bag->GetOccGrid() <= KT_Bag::Capacity) {
        chosen = candidate;
        break;
      }
    }
    if (KT_Object* copy = KT_Object::CopyTemplate(*chosen, m_Bag->transform())) m_Bag->AddObject(copy);
  }
}

void KT_Survivor::SpawnObject(ObjectType type, const std::vector<int>& indexes) {
  SurvivorManager* manager = SurvivorManager::Instance();
  if (!m_Bag || !manager) return;
  const auto& templates = manager->Pre(type);
  for (int index : indexes) {
    // A saved index is used as a position in Pre(type), so an object's Index must match its place
    // in that list. Entries with no template behind them are skipped.
    if (index < 0 || index >= static_cast<int>(templates.size()) || !templates[index]) continue;
    if (KT_Object* copy = KT_Object::CopyTemplate(*templates[index], m_Bag->transform())) m_Bag->AddObject(copy);
  }
  m_Bag->SortObject();
}

void KT_Survivor::FillBag() {
  SurvivorManager* manager = SurvivorManager::Instance();
  if (m_GuidedFirst || Today() == 1 || !manager) return;
  // Weapon and ZombieBaggage count only together with Baggage. Ordinary objects go in first, so
  // the later kinds get the room that is left.
  if (HasSign(NotInfector::Baggage) && m_Bag) {
    m_Bag->gameObject()->SetActive(true);
    SpawnObject(manager->NormalPre());
    m_Bag->SortObject();
    if (HasSign(NotInfector::Weapon)) {
      SpawnObject(manager->WeaponPre());
      m_Bag->SortObject();
    }
    if (HasSign(DefiniteInfector::ZombieBaggage)) {
      SpawnObject(manager->ZombiePre());
      m_Bag->SortObject();
    }
  }
  if (!m_Bag) return;
  // Recorded from the bag itself, so only objects that found room are listed. The lists are
  // appended to, which expects a record whose lists are still empty.
  for (KT_Object* o : m_Bag->GetObjects()) {
    switch (o->ObjectType()) {
      case ObjectType::Normal: m_Record.TakeBaggage.push_back(o->Index()); break;
      case ObjectType::Weapon: m_Record.TakeWeapon.push_back(o->Index()); break;
      case ObjectType::ZombieBaggage: m_Record.TakeZombieBaggage.push_back(o->Index()); break;
    }
  }
}

// The saved objects go back into the bag; the record already lists them.
void KT_Survivor::RebuildBag() {
  if (!m_Bag) return;
  // Loops over a copy of the list, because RemoveObject changes the bag's own.
  for (KT_Object* o : std::vector<KT_Object*>(m_Bag->GetObjects())) {
    m_Bag->RemoveObject(o);
    bg::Destroy(o->gameObject());
  }
  const bool hasBag = HasSign(NotInfector::Baggage);
  m_Bag->gameObject()->SetActive(hasBag);
  if (!hasBag) return;
  SpawnObject(ObjectType::Normal, m_Record.TakeBaggage);
  SpawnObject(ObjectType::Weapon, m_Record.TakeWeapon);
  SpawnObject(ObjectType::ZombieBaggage, m_Record.TakeZombieBaggage);
}

}  // namespace KT

/*
 * Sets up a small scene for looking at the base without playing up to it. Start seeds the random
 * numbers, creates the managers, loads the base and then, by m_Mode, fills the Block or lays a bag
 * on the entrance table. In the table case Update finishes the job by opening the bag once it can
 * be interacted with. Both setups take their survivors from NextSurvivor and give up quietly when
 * a manager they need is absent.
 */
#include "base/KT_BaseStage.h"

#include "base/BaseManager.h"
#include "base/KT_CheckTable.h"
#include "base/KT_Tents.h"
#include "core/DayManager.h"
#include "core/GameManager.h"
#include "platform/log/log.h"
#include "platform/scene/fields.h"
#include "platform/scene/gameobject.h"
#include "platform/scene/registry.h"
#include "platform/scene/transform.h"
#include "platform/time/random.h"
#include "survivors/DocumentManager.h"
#include "survivors/KT_Bag.h"
#include "survivors/KT_Object.h"
#include "survivors/KT_Survivor.h"
#include "survivors/SurvivorManager.h"

namespace KT {
namespace {

// Plans the day only when no data for it exists, so calls in a row draw on one plan. The result
// may be null, which both callers check.
KT_Survivor* NextSurvivor(SurvivorManager& manager, int day) {
  if (manager.TodayData().empty()) manager.PlanDay(day);
  return manager.CreateSurvivorNow();
}

}  // namespace

void KT_BaseStage::VisitFields(bg::FieldVisitor& v) {
  v.Field("m_Mode", m_Mode);
  v.Field("m_Day", m_Day);
  v.Field("m_Seed", m_Seed);
  v.Field("m_Count", m_Count);
  v.Field("m_Check", m_Check);
}

void KT_BaseStage::Start() {
  // Seeding comes before anything is created, so whatever draws on bg::Random starts from the same
  // sequence for the same m_Seed.
  bg::Random::Seed(static_cast<uint64_t>(m_Seed));
  // Only the save store of the game manager: a running one would start a day of arrivals.
  bg::GameObject* game = bg::GameObject::Create("GameManager");
  // Must precede AddComponent, so that the manager never sits on an active object.
  game->SetActive(false);
  game->AddComponent<GameManager>();
  bg::GameObject::Create("DayManager")->AddComponent<DayManager>()->SetDay(m_Day);
  bg::GameObject::Create("DocumentManager")->AddComponent<DocumentManager>();
  // Buildings read their records through the GameManager (see KT_Base::Load), so it has to exist
  // by now.
  if (BaseManager* base = BaseManager::Instance()) base->Load();
  // Any other text than "Block", a misspelt one included, gives the table.
  if (m_Mode == "Block")
    FillBlock();
  else
    BagOnTable();
}

void KT_BaseStage::Update() {
  // The player opens the bag once it has come to rest on the table.
  if (m_OpenWhenReady && m_OpenWhenReady->CanInteract() && !m_OpenWhenReady->IsOpen()) {
    m_OpenWhenReady->Interact();
    // Cleared so that the bag is opened once; closing it later does not make it spring open again.
    m_OpenWhenReady = nullptr;
  }
}

void KT_BaseStage::BagOnTable() {
  SurvivorManager* manager = SurvivorManager::Instance();
  BaseManager* base = BaseManager::Instance();
  if (!manager || !base || !base->EntranceCheckTable()) return;
  KT_Survivor* s = NextSurvivor(*manager, m_Day);
  if (!s || !s->Bag()) return;
  KT_Bag* bag = s->Bag();
  bag->gameObject()->SetActive(true);
  // A full-looking bag of belongings and contraband, within the table's cells.
  for (int round = 0; round < 6 && bag->GetOccGrid() < 12; ++round) {
    s->SpawnObject(manager->NormalPre());
    s->SpawnObject(manager->WeaponPre());
  }
  bag->SortObject();
  if (m_Check) s->transform()->SetPositionAndRotation(m_Check->position(), m_Check->rotation());
  s->InEntranceChek = true;
  bag->MoveToTable(base->EntranceCheckTable()->PlaceBag());
  m_OpenWhenReady = bag;
  bg::log::Info("Base stage: %s's bag, %d objects on %d cells", s->GetFullName().c_str(),
                static_cast<int>(bag->GetObjects().size()), bag->GetOccGrid());
}

void KT_BaseStage::FillBlock() {
  SurvivorManager* manager = SurvivorManager::Instance();
  BaseManager* base = BaseManager::Instance();
  if (!manager || !base) return;
  for (int i = 0; i < m_Count; ++i) {
    KT_Survivor* s = NextSurvivor(*manager, m_Day);
    // When no more survivors come, the Block is left with fewer than m_Count.
    if (!s) break;
    // As the walk to the Block registers an admitted survivor: a bed if one is free, then a stand.
    if (KT_Tents* tent = base->GetRandomTents()) {
      tent->AddSurvivor(s);
      s->SetIsInBig(tent->IsBig());
      s->SetTentIndex(tent->Index());
    }
    const auto [stand, index] = base->GetStand();
    // BaseManager::FinishEvacuation uses this index to send the survivor back to his stand.
    s->SetBlockStandIndex(index);
    base->AddBlockSurvivor(s);
    if (stand) s->transform()->SetPositionAndRotation(stand->position(), stand->rotation());
  }
  bg::log::Info("Base stage: %d survivors in the Block, %d beds", base->BlockSurvivorCount(), base->TentsBedCount());
}

BG_REGISTER_COMPONENT(KT_BaseStage);

}  // namespace KT

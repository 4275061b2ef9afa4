/*
 * Holds the survivors living in the Block and those held in the Quarantine, and runs the base's
 * daily accounts over them. Additions and removals go through methods that tie each survivor's
 * death event to the list and report new counts through GameEvents. NewDay feeds, heals and powers
 * the base from the building stocks, while EndDay settles the evacuation trucks and then charges
 * for what slipped into the Block. Save writes both lists as one record; Load puts the bodies back
 * and starts routines that finish the work once each survivor has loaded.
 */
#include "base/BaseManager.h"

#include <algorithm>
#include <cmath>

#include "base/KT_CheckTable.h"
#include "base/KT_Tents.h"
#include "core/DayManager.h"
#include "core/GameEvents.h"
#include "core/GameManager.h"
#include "core/KT_ComposedText.h"
#include "core/KT_GameHelper.h"
#include "platform/log/log.h"
#include "platform/scene/fields.h"
#include "platform/scene/gameobject.h"
#include "platform/scene/registry.h"
#include "platform/text/json.h"
#include "platform/time/random.h"
#include "player/KT_CharacterMovement.h"
#include "player/KT_ConnectDrone.h"
#include "survivors/KT_Object.h"
#include "survivors/KT_Survivor.h"
#include "survivors/SurvivorManager.h"

namespace KT {

// These two lists are all the record holds. Which stands are taken is not stored on its own: Load
// works it out again from each Block entry's BlockStandIndex.
void BaseManager::BaseMgrData::VisitFields(bg::FieldVisitor& v) {
  v.Field("BlockSurvivorData", BlockSurvivorData);
  v.Field("QuarantineSurvivorData", QuarantineSurvivorData);
}

void BaseManager::VisitFields(bg::FieldVisitor& v) {
  // Save, Load and UnreadableRecordKey all address the record by this key, so they must see the
  // same value.
  v.Field("m_SaveKey", m_SaveKey, bg::Required);
  v.Field("m_SmallTents", m_SmallTents);
  v.Field("m_BigTents", m_BigTents);
  v.Field("m_GoodsCartSpawnTrans", m_GoodsCartSpawnTrans);
  v.Field("m_SurvivorStand", m_SurvivorStand);
  v.Field("m_EvacuationTrans", m_EvacuationTrans);
  v.Field("m_TruckTrans", m_TruckTrans);
  v.Field("m_EvacuationCam", m_EvacuationCam);
  v.Field("m_CharacterTrans", m_CharacterTrans);
  v.Field("m_EntranceCheckTable", m_EntranceCheckTable);
  v.Field("m_QuarantineCheckTable", m_QuarantineCheckTable);
  v.Field("m_StandsFullNoticeSeconds", m_StandsFullNoticeSeconds);
  v.Field("m_MorningNoticeSeconds", m_MorningNoticeSeconds);
  v.Field("m_WallMaxHP", m_WallMaxHP);
  v.Field("m_TruckMaxHP", m_TruckMaxHP);
  VisitBuildingFields(v);
}

void BaseManager::OnDestroy() {
  // Survivors outliving the registry must not call back into it.
  for (auto* list : {&m_BlockSurvivors, &m_QuarantineSurvivors}) {
    for (Member& m : *list)
      if (KT_Survivor* s = m.survivor.get()) s->DeathEvent.Unsubscribe(m.death);
    list->clear();
  }
}

// ---- the Block and the Quarantine ----------------------------------------------------------------

bool BaseManager::Contains(const std::vector<Member>& list, const KT_Survivor* s) {
  // An entry whose survivor is gone reads as null and would match a null `s`, so callers rule out
  // null first.
  return std::any_of(list.begin(), list.end(), [s](const Member& m) { return m.survivor.get() == s; });
}

// Returns a separate list, so callers can loop over it while a death erases entries from the
// member list. The pointers are plain ones: code that waits across frames has to hold a Ref
// instead.
std::vector<KT_Survivor*> BaseManager::Live(const std::vector<Member>& list) {
  std::vector<KT_Survivor*> out;
  for (const Member& m : list)
    if (KT_Survivor* s = m.survivor.get()) out.push_back(s);
  return out;
}

void BaseManager::AddBlockSurvivor(KT_Survivor* s) {
  // A second entry for the same survivor would subscribe twice and count them twice, so a repeated
  // add does nothing.
  if (!s || Contains(m_BlockSurvivors, s)) return;
  // The token is stored with the entry because RemoveBlockSurvivor and OnDestroy need it to
  // unsubscribe.
  const bg::EventToken token = s->DeathEvent.Subscribe([this](KT_Survivor* dead) { RemoveBlockSurvivor(dead); });
  m_BlockSurvivors.push_back({bg::Ref<KT_Survivor>(s), token});
  CheckSurvivor();
}

void BaseManager::RemoveBlockSurvivor(KT_Survivor* s) {
  auto it = std::find_if(m_BlockSurvivors.begin(), m_BlockSurvivors.end(),
                         [s](const Member& m) { return s && m.survivor.get() == s; });
  // Null and survivors not in the Block end here, so removing someone twice is harmless.
  if (it == m_BlockSurvivors.end()) return;
  s->DeathEvent.Unsubscribe(it->death);
  // Frees the stand for the next newcomer. A survivor sharing a stand carries index -1, which
  // SetStandIndex ignores, so the stand's real holder keeps it.
  SetStandIndex(s->BlockStandIndex(), false);
  m_BlockSurvivors.erase(it);
  CheckSurvivor();
}

// Works like AddBlockSurvivor, but the Quarantine has no stands, and only its head count is
// reported.
void BaseManager::AddQuarantineSurvivor(KT_Survivor* s) {
  if (!s || Contains(m_QuarantineSurvivors, s)) return;
  const bg::EventToken token = s->DeathEvent.Subscribe([this](KT_Survivor* dead) { RemoveQuarantineSurvivor(dead); });
  m_QuarantineSurvivors.push_back({bg::Ref<KT_Survivor>(s), token});
  RaiseQuarantineCount();
}

void BaseManager::RemoveQuarantineSurvivor(KT_Survivor* s) {
  auto it = std::find_if(m_QuarantineSurvivors.begin(), m_QuarantineSurvivors.end(),
                         [s](const Member& m) { return s && m.survivor.get() == s; });
  if (it == m_QuarantineSurvivors.end()) return;
  s->DeathEvent.Unsubscribe(it->death);
  m_QuarantineSurvivors.erase(it);
  RaiseQuarantineCount();
}

void BaseManager::ClearQuarantine() {
  std::vector<Member> held;
  // The member list is emptied before anyone is destroyed, so a query made meanwhile finds nobody
  // in the Quarantine. Unsubscribing each survivor first keeps the clearing from raising a count
  // per body; one event with 0 closes it.
  held.swap(m_QuarantineSurvivors);
  for (Member& m : held) {
    KT_Survivor* s = m.survivor.get();
    if (!s) continue;
    s->DeathEvent.Unsubscribe(m.death);
    s->RemoveMaterial();
    bg::Destroy(s->gameObject());
  }
  GameEvents::Get().QuarantineSurvivorChange.Invoke(0);
}

void BaseManager::ClearBlock() {
  // Each death takes its survivor out of the Block (and its tent) through the death event.
  for (KT_Survivor* s : Live(m_BlockSurvivors)) s->Death(glm::vec3(0, 1, 0));
  // Sent here as well because an empty Block has no deaths to report the count.
  GameEvents::Get().BlockSurvivorChange.Invoke(BlockSurvivorCount(), m_TentsBedCount);
}

int BaseManager::BlockSurvivorCount() const { return static_cast<int>(Live(m_BlockSurvivors).size()); }

int BaseManager::QuarantineSurvivorCount() const { return static_cast<int>(Live(m_QuarantineSurvivors).size()); }

std::vector<KT_Survivor*> BaseManager::BlockSurvivors() const { return Live(m_BlockSurvivors); }

std::vector<KT_Survivor*> BaseManager::QuarantineSurvivors() const { return Live(m_QuarantineSurvivors); }

// The list is in order of admission, so this is the one held longest; null when nobody is held.
KT_Survivor* BaseManager::GetQuarantineFirstSurvivor() const {
  const std::vector<KT_Survivor*> held = Live(m_QuarantineSurvivors);
  return held.empty() ? nullptr : held.front();
}

void BaseManager::RaiseQuarantineCount() const {
  GameEvents::Get().QuarantineSurvivorChange.Invoke(QuarantineSurvivorCount());
}

// Recounts the Block and sends all the figures that depend on it. It has to run after any change
// of membership or sickness, since changing a survivor's sick flag from this class does not report
// anything by itself.
void BaseManager::CheckSurvivor() {
  const std::vector<KT_Survivor*> block = Live(m_BlockSurvivors);
  const int sick = static_cast<int>(std::count_if(block.begin(), block.end(), [](KT_Survivor* s) { return s->IsSick(); }));
  const int count = static_cast<int>(block.size());
  // With 5 in the Block and 3 of them sick, 2 are healthy and the provisions sent below are 2 + (9
  // + 1) / 2 = 7, that is 6.5 rations rounded up. GetProvisionCount reaches the same figure
  // through floats, so the two must change together.
  const int healthy = count - sick;
  GameEvents& events = GameEvents::Get();
  events.BlockSurvivorChange.Invoke(count, m_TentsBedCount);
  events.SurvivorChange.Invoke(count);
  events.HealthySurvivorChange.Invoke(healthy);
  events.SickSurvivorChange.Invoke(sick);
  // A sick survivor eats half again as much; halves round up.
  events.ProvisionConsumeChange.Invoke(healthy + (3 * sick + 1) / 2);
  // One medkit per sick survivor, whatever the clinics hold.
  events.MedkitsConsumeChange.Invoke(sick);
}

void BaseManager::CheckTents() {
  auto beds = [](const std::vector<bg::Ref<KT_Tents>>& tents) {
    int n = 0;
    for (const auto& t : tents)
      if (t && t->IsUnlock()) n += t->CurrentBed();
    return n;
  };
  const int small = beds(m_SmallTents);
  const int big = beds(m_BigTents);
  // CheckSurvivor and ClearBlock send this stored total without recounting, so CheckTents has to
  // run after a tent is unlocked or its beds change.
  m_TentsBedCount = small + big;
  GameEvents& events = GameEvents::Get();
  events.TentsBedCountChange.Invoke(m_TentsBedCount);
  events.SmallTentsBedCountChange.Invoke(small);
  events.BigTentsBedCountChange.Invoke(big);
  events.BlockSurvivorChange.Invoke(BlockSurvivorCount(), m_TentsBedCount);
  RaiseTentsEnergy();
}

// Returns the uninfected in the Block and, second, how many of those are women. Infectors are left
// out of both numbers.
std::pair<int, int> BaseManager::GetSurvivorCount() const {
  int clean = 0, women = 0;
  for (KT_Survivor* s : Live(m_BlockSurvivors)) {
    if (s->Data().IsInfector) continue;
    ++clean;
    if (s->Sex() == KT::Sex::Female) ++women;
  }
  return {clean, women};
}

// ---- stands and tents ------------------------------------------------------------------------------

std::pair<bg::Transform*, int> BaseManager::GetStand() {
  const int count = static_cast<int>(m_SurvivorStand.size());
  // The flags are sized on demand; ones added here start as free.
  m_IsStand.resize(m_SurvivorStand.size(), false);
  // Empty slots in the stand list are passed over, so a missing transform is not handed out as a
  // free stand.
  std::vector<int> free;
  for (int i = 0; i < count; ++i)
    if (!m_IsStand[i] && m_SurvivorStand[i]) free.push_back(i);
  if (free.empty()) {
    // Drawing until a stand frees up would never end: the newcomer joins someone else's stand.
    bg::log::Warn("BaseManager: every stand of the Block is taken; the newcomer shares one");
    GameEvents::Get().Notice.Invoke(KT_GameHelper::GetLocalizedText("HUD_MESSAGE_BLOCK_STANDS_FULL"),
                                    m_StandsFullNoticeSeconds);
    // The -1 tells the caller that no stand was claimed, so nothing is released when this survivor
    // leaves.
    if (count == 0) return {nullptr, -1};
    return {m_SurvivorStand[bg::Random::Range(0, count)].get(), -1};
  }
  // A uniform draw over the free stands is the same as redrawing until a free one comes up.
  const int index = free[bg::Random::Range(0, static_cast<int>(free.size()))];
  // Claimed before it is returned, so a second call cannot give out the same stand.
  // RemoveBlockSurvivor releases it.
  m_IsStand[index] = true;
  return {m_SurvivorStand[index].get(), index};
}

void BaseManager::SetStandIndex(int index, bool isTrue) {
  // Takes in -1, the index of someone without a stand of their own, and saved indexes beyond the
  // present list.
  if (index < 0 || index >= static_cast<int>(m_SurvivorStand.size())) return;
  m_IsStand.resize(m_SurvivorStand.size(), false);
  m_IsStand[index] = isTrue;
}

bool BaseManager::IsStandTaken(int index) const {
  // Flags not yet grown to cover an index read as free.
  return index >= 0 && index < static_cast<int>(m_IsStand.size()) && m_IsStand[index];
}

// Small and big tents go into one draw, so each unlocked tent with room is equally likely whatever
// its bed count. Null means that no tent can take anyone.
KT_Tents* BaseManager::GetRandomTents() const {
  std::vector<KT_Tents*> open;
  for (const auto* tents : {&m_SmallTents, &m_BigTents})
    for (const auto& t : *tents)
      if (t && t->IsUnlock() && t->CanLiveIn()) open.push_back(t.get());
  if (open.empty()) return nullptr;
  return open[bg::Random::Range(0, static_cast<int>(open.size()))];
}

// ---- persistence -------------------------------------------------------------------------------------

std::string BaseManager::UnreadableRecordKey() const {
  // Buildings are asked first, and the first unreadable key is the one returned; an empty result
  // means none was found.
  if (std::string key = UnreadableBuildingKey(); !key.empty()) return key;
  GameManager* game = GameManager::Instance();
  const std::string text = game ? game->GetSaveData(m_SaveKey) : std::string();
  // Tries the parse and throws the result away, leaving the base untouched. An absent record is
  // not unreadable: Load simply returns on it.
  if (!text.empty() && !bg::FromJsonText<BaseMgrData>(text)) return m_SaveKey;
  return {};
}

void BaseManager::Load() {
  // Comes before the early returns below, so the buildings are loaded even when there is no
  // readable record of survivors.
  LoadBuildings();

  GameManager* game = GameManager::Instance();
  const std::string text = game ? game->GetSaveData(m_SaveKey) : std::string();
  if (text.empty()) return;
  const std::optional<BaseMgrData> record = bg::FromJsonText<BaseMgrData>(text);
  if (!record) {
    bg::log::Warn("BaseManager: the record under \"%s\" is not readable; the Block and the Quarantine stay empty",
                  m_SaveKey.c_str());
    return;
  }
  // Saved stands are claimed first, each by the first survivor that names it, so a survivor whose
  // stand is still there keeps it; the others are then given free ones.
  std::vector<bool> keepsStand(record->BlockSurvivorData.size(), false);
  for (size_t i = 0; i < record->BlockSurvivorData.size(); ++i) {
    const int stand = record->BlockSurvivorData[i].BlockStandIndex;
    // If entries 0 and 3 both name stand 2, entry 0 claims it here; entry 3 finds it taken and
    // draws another in RestoreBlockSurvivor. Negative and out-of-range indexes are treated the
    // same way.
    if (stand < 0 || stand >= static_cast<int>(m_SurvivorStand.size()) || IsStandTaken(stand)) continue;
    SetStandIndex(stand, true);
    keepsStand[i] = true;
  }
  for (size_t i = 0; i < record->BlockSurvivorData.size(); ++i)
    RestoreBlockSurvivor(record->BlockSurvivorData[i], keepsStand[i]);
  for (const SurvivorSaveData& entry : record->QuarantineSurvivorData) RestoreQuarantineSurvivor(entry);
  // Both routines walk a list of the survivors present when they begin, so they start only after
  // everyone has been put back.
  StartRoutine(CheckQuarantineSurvivor());
  StartRoutine(CheckBlockSurvivor());
}

void BaseManager::RestoreBlockSurvivor(const SurvivorSaveData& entry, bool keepsStand) {
  SurvivorManager* survivors = SurvivorManager::Instance();
  KT_Survivor* s = survivors ? survivors->GetSurvivor(entry.Sex) : nullptr;
  if (!s) {
    bg::log::Warn("BaseManager: no body to restore %s %s into the Block", entry.SurvivorData.Name.c_str(),
                  entry.SurvivorData.Surname.c_str());
    // The stand was claimed in Load's first pass; with nobody to stand there it is given back, and
    // survivors restored later may draw it.
    if (keepsStand) SetStandIndex(entry.BlockStandIndex, false);
    return;
  }
  // Tent and stand may need changing while the saved entry is const, so the changes go into a copy
  // and the survivor loads that.
  SurvivorSaveData placed = entry;
  // TentIndex counts within the list that IsInBig picks, so the two must be read together.
  const std::vector<bg::Ref<KT_Tents>>& tents = entry.IsInBig ? m_BigTents : m_SmallTents;
  if (entry.TentIndex >= 0 && entry.TentIndex < static_cast<int>(tents.size()) && tents[entry.TentIndex])
    tents[entry.TentIndex]->AddSurvivor(s);
  else
    placed.TentIndex = -1;  // the tent is gone from the base: the survivor sleeps rough
  // A stand the base no longer has, or one another survivor holds, is traded for a free one.
  if (!keepsStand) placed.BlockStandIndex = GetStand().second;
  // Joining the Block sends counts before this survivor has loaded. CheckBlockSurvivor sends them
  // again when loading is done.
  AddBlockSurvivor(s);
  s->Load(placed);
}

void BaseManager::RestoreQuarantineSurvivor(const SurvivorSaveData& entry) {
  SurvivorManager* survivors = SurvivorManager::Instance();
  KT_Survivor* s = survivors ? survivors->GetSurvivor(entry.Sex) : nullptr;
  // Without a body the entry is skipped with a warning, and the rest of the record is still
  // restored.
  if (!s) {
    bg::log::Warn("BaseManager: no body to restore %s %s into the Quarantine", entry.SurvivorData.Name.c_str(),
                  entry.SurvivorData.Surname.c_str());
    return;
  }
  AddQuarantineSurvivor(s);
  s->Load(entry);
}

bg::Routine BaseManager::CheckQuarantineSurvivor() {
  for (KT_Survivor* s : Live(m_QuarantineSurvivors)) {
    bg::Ref<KT_Survivor> held(s);
    // Every survivor costs a frame at least, loaded or not.
    while (true) {
      // Loading may take several frames, and a survivor destroyed meanwhile empties `held`, which
      // ends the wait instead of blocking it forever.
      const bool done = !held || held->LoadFinish;
      co_await bg::NextFrame();
      if (done) break;
    }
  }
  // Taken afresh, since survivors may have left during the frames spent waiting. FallInZombie is
  // asked only now, after the waits for loading.
  const std::vector<KT_Survivor*> held = Live(m_QuarantineSurvivors);
  const bool anyTurned = std::any_of(held.begin(), held.end(), [](KT_Survivor* s) { return s->FallInZombie(); });
  if (!anyTurned) co_return;
  // One turned overnight in the pen: the others did not survive it.
  for (KT_Survivor* s : held)
    if (!s->FallInZombie()) s->QuarantineBeKill();
}

// Waits as CheckQuarantineSurvivor does, one survivor after another.
bg::Routine BaseManager::CheckBlockSurvivor() {
  for (KT_Survivor* s : Live(m_BlockSurvivors)) {
    bg::Ref<KT_Survivor> held(s);
    while (true) {
      const bool done = !held || held->LoadFinish;
      co_await bg::NextFrame();
      if (done) break;
    }
  }
  // Sickness is counted once the waits for loading are over, replacing the early figures sent
  // while survivors were being added.
  CheckSurvivor();
}

void BaseManager::Save() {
  SaveBuildings();
  // The record is built anew from the present lists, so anyone who has left the Block or the
  // Quarantine drops out of it.
  BaseMgrData data;
  // A body killed in the pen waits there for the purge; it is no survivor to bring back to life.
  for (KT_Survivor* s : Live(m_BlockSurvivors))
    if (!s->IsDeath) data.BlockSurvivorData.push_back(s->Save());
  for (KT_Survivor* s : Live(m_QuarantineSurvivors))
    if (!s->IsDeath) data.QuarantineSurvivorData.push_back(s->Save());
  if (GameManager* game = GameManager::Instance()) game->SetSaveData(m_SaveKey, bg::ToJsonText(data));
}

// ---- the daily balance ---------------------------------------------------------------------------------

namespace {
const glm::vec3 kUp(0, 1, 0);

int Ceil(float v) { return static_cast<int>(std::ceil(v - 1e-4f)); }

// Takes `wanted` from the stores in order, each giving all it has or what is still missing.
template <class Store>
int TakeInOrder(const std::vector<Store*>& stores, int wanted) {
  // With stocks of 2, 0 and 5 and 4 wanted, the first store gives 2, the second is skipped and the
  // third gives 2. The return value is what was really taken, which is less than `wanted` when the
  // stores run short.
  int taken = 0;
  for (Store* store : stores) {
    if (wanted - taken <= 0) break;
    if (!store || !store->IsUnlock()) continue;
    // Capped by the stock because UseSupply must not be asked for more than the store has.
    const int give = std::min(store->CurrentStock(), wanted - taken);
    if (give <= 0) continue;
    store->UseSupply(give);
    taken += give;
  }
  return taken;
}

// Skips null and locked stores just as TakeInOrder does, so the total counts only stock that
// TakeInOrder can draw.
template <class Store>
int StockOf(const std::vector<Store*>& stores) {
  int n = 0;
  for (Store* s : stores)
    if (s && s->IsUnlock()) n += s->CurrentStock();
  return n;
}

// One call books one case; without a GameManager nothing is booked.
void Book(SettlementType type, int money) {
  if (GameManager* game = GameManager::Instance()) game->GiveMoney(type, money, 1);
}
}  // namespace

// A source that has been set replaces the collected buildings for the whole balance. The lists are
// made on each call, so they reflect the buildings at that moment.
BaseBuildings BaseManager::Buildings() const { return m_BuildingSource ? m_BuildingSource() : CollectBuildings(); }

// What all unlocked consumers would draw together, connected or not; GetEneryActualConsume counts
// only the connected ones.
int BaseManager::GetEneryConsume() const {
  int n = 0;
  for (IEnergyConsumer* c : Buildings().Consumers)
    if (c && c->IsUnlock()) n += c->CurrentConsumeEnergy();
  return n;
}

int BaseManager::GetEneryActualConsume() const {
  int n = 0;
  for (IEnergyConsumer* c : Buildings().Consumers)
    if (c && c->IsUnlock() && c->IsConnect()) n += c->CurrentConsumeEnergy();
  return n;
}

// Full capacity, whatever fuel is in store; GetEnergyActualSupply is the figure limited by fuel.
int BaseManager::GetEnergySupply() const {
  int n = 0;
  for (IGenerator* g : Buildings().Generators)
    if (g && g->IsUnlock()) n += g->CuttentEnergy();
  return n;
}

int BaseManager::GetEnergyActualSupply() const {
  int n = 0;
  // With a capacity of 20, 3 units of fuel give min(12, 20) = 12 energy, and 10 units give 20,
  // since capacity caps the 40. The cap is applied per generator, so surplus fuel in one does not
  // make up for another.
  for (IGenerator* g : Buildings().Generators)
    if (g && g->IsUnlock()) n += std::min(4 * g->CurrentStock(), g->CuttentEnergy());
  return n;
}

// Adding 3 before the division rounds up: 8 energy needs 2 fuel, 9 needs 3, and 0 needs none.
int BaseManager::GetFuelConsume() const { return (GetEneryConsume() + 3) / 4; }

int BaseManager::GetFuelActualConsume() const { return (GetEneryActualConsume() + 3) / 4; }

int BaseManager::GetProvisionCount() const {
  float n = 0;
  for (KT_Survivor* s : Live(m_BlockSurvivors)) n += s->IsSick() ? 1.5f : 1.0f;
  return Ceil(n);
}

int BaseManager::GetMedkitsConsume() const {
  const std::vector<KT_Survivor*> block = Live(m_BlockSurvivors);
  return static_cast<int>(std::count_if(block.begin(), block.end(), [](KT_Survivor* s) { return s->IsSick(); }));
}

int BaseManager::DiningRoomProvision() const { return StockOf(Buildings().DiningRooms); }

int BaseManager::ClinicMedkitsCount() const { return StockOf(Buildings().Clinics); }

int BaseManager::GeneratorFuel() const { return StockOf(Buildings().Generators); }

void BaseManager::CheckConnect(bool isInit) {
  const BaseBuildings buildings = Buildings();
  // An overload cuts every unlocked consumer, not just enough of them to fit: at a capacity of 20,
  // connected consumers drawing 24 all go off, while exactly 20 stays on. The test comes before
  // the connecting branch, so an `isInit` call during an overload cuts the power too.
  if (GetEnergySupply() < GetEneryActualConsume()) {
    for (IEnergyConsumer* c : buildings.Consumers)
      if (c && c->IsUnlock()) c->SetConnect(false);
  } else if (isInit) {
    for (IEnergyConsumer* c : buildings.Consumers)
      if (c && c->IsUnlock()) c->SetConnect(true);
  }
  // Runs on each path, including when no switch was changed.
  CheckBuildingsAndLines();
}

void BaseManager::NewDay() {
  DayManager* days = DayManager::Instance();
  // Without a DayManager the day counts as 1, which leaves the player in place and skips the
  // balance below.
  const int day = days ? days->Day() : 1;
  // Every morning starts at the quarters; a new game's first already does, where the scene has the player.
  if (KT_CharacterMovement* player = KT_CharacterMovement::Instance(); player && m_CharacterTrans && day > 1)
    player->Init(m_CharacterTrans.get());
  ParkGoodsCart();
  // Cleared before the early return, so on days without a balance the previous morning's figures
  // do not linger.
  m_LastMorning = MorningBalance{};

  const std::vector<KT_Survivor*> held = Live(m_QuarantineSurvivors);
  // The day advances for everyone held before anyone is checked, so a survivor who turns on this
  // step already dooms the others. CheckQuarantineSurvivor applies the same rule after a load.
  for (KT_Survivor* s : held) s->NextDay();
  if (std::any_of(held.begin(), held.end(), [](KT_Survivor* s) { return s->FallInZombie(); }))
    for (KT_Survivor* s : held)
      if (!s->FallInZombie()) s->QuarantineBeKill();

  // Food, medkits and fuel are first drawn on day 4; until then the stocks are left alone and no
  // morning notice is sent.
  if (day <= 3) return;
  FeedAndHeal(day);
  BurnFuel();
  // Has to follow FeedAndHeal and BurnFuel, because it reads the tallies they fill in.
  TellMorning();
  KT_GameHelper::DelayEvent(
      0.1f,
      [this] {
        // Passing false skips the branch that reconnects everyone, so this check can cut the power
        // but does not undo a blackout from BurnFuel.
        CheckConnect(false);
        // FeedAndHeal changes sick flags without reporting them, so the counts are sent again
        // here.
        CheckSurvivor();
      },
      this);
}

// Settles each Block survivor by food, sickness and medkit. A healthy one without food falls sick.
// A sick one who is fed recovers with a medkit and stays sick without one; unfed, they survive
// still sick with a medkit and die without one. The loop only reckons against the totals; the
// stores are drawn on afterwards, then come the deaths and lastly the cures.
void BaseManager::FeedAndHeal(int) {
  struct Mouth {
    bg::Ref<KT_Survivor> who;
    bool medkit = false;
    bool starving = false;
  };
  const BaseBuildings buildings = Buildings();
  float provision = static_cast<float>(DiningRoomProvision());
  int medkits = ClinicMedkitsCount();
  float eaten = 0;
  int medkitsUsed = 0;
  std::vector<Mouth> mouths;
  for (KT_Survivor* s : Live(m_BlockSurvivors)) {
    Mouth m{bg::Ref<KT_Survivor>(s)};
    // Decided before food, so medkits go to those sick at the start of the morning in list order;
    // someone who falls sick from hunger below gets none today.
    if (medkits > 0 && s->IsSick()) {
      --medkits;
      ++medkitsUsed;
      m.medkit = true;
    }
    const float ration = s->IsSick() ? 1.5f : 1.0f;
    // A ration that does not fit is refused whole, but later survivors are still tried. With 1
    // provision left, a sick survivor needing 1.5 goes hungry and a healthy one after them still
    // eats.
    if (provision >= ration) {
      provision -= ration;
      eaten += ration;
      ++m_LastMorning.Fed;
    } else if (s->IsSick()) {
      // Only marked here; whether this means death depends on the medkit and is settled after the
      // stores are drawn.
      m.starving = true;
    } else {
      s->SetIsSick(true);
      s->SadEmote();
      ++m_LastMorning.FellSick;
    }
    mouths.push_back(m);
  }
  // Half rations are rounded up once for the whole Block: 6.5 eaten takes 7. This cannot exceed
  // the stock, because the rations were fitted into a whole number of provisions.
  m_LastMorning.ProvisionsUsed = TakeInOrder(buildings.DiningRooms, Ceil(eaten));
  m_LastMorning.MedkitsUsed = TakeInOrder(buildings.Clinics, medkitsUsed);
  for (Mouth& m : mouths) {
    KT_Survivor* s = m.who.get();
    // The survivor is read through the Ref again, so one destroyed since the first loop is
    // skipped.
    if (!s || !m.starving) continue;
    // Clearing the flag also keeps this survivor out of the curing loop below, so they begin the
    // next morning sick.
    if (m.medkit) {
      // The medkit kept it alive, not well: it is used all the same.
      m.medkit = false;
      continue;
    }
    s->Death(kUp);
    ++m_LastMorning.Died;
  }
  for (Mouth& m : mouths) {
    KT_Survivor* s = m.who.get();
    // Those still holding a medkit here were sick and fed, which is what a cure takes.
    if (!s || !m.medkit || s->IsDeath) continue;
    s->SetIsSick(false);
    s->NormalEmote();
    ++m_LastMorning.Cured;
  }
}

void BaseManager::BurnFuel() {
  const BaseBuildings buildings = Buildings();
  if (GetEnergyActualSupply() < GetFuelActualConsume()) {
    for (IEnergyConsumer* c : buildings.Consumers)
      if (c && c->IsUnlock()) c->SetConnect(false);
    m_LastMorning.Blackout = true;
    // On a blackout morning no fuel is drawn at all.
    return;
  }
  // What the generators do not hold is simply not burnt.
  m_LastMorning.FuelBurnt = TakeInOrder(buildings.Generators, GetFuelActualConsume());
}

void BaseManager::TellMorning() const {
  // Kept as keys and counts, so the notice reads in a language chosen while it is up.
  KT_ComposedText text;
  // A zero count adds no line, so an uneventful morning leaves the text empty and no notice is
  // raised.
  auto add = [&text](const char* key, int n) {
    if (n > 0) text.Line(key, {std::to_string(n)});
  };
  add("BASE_MORNING_DIED", m_LastMorning.Died);
  add("BASE_MORNING_FELL_SICK", m_LastMorning.FellSick);
  add("BASE_MORNING_CURED", m_LastMorning.Cured);
  add("BASE_MORNING_BLACKOUT", m_LastMorning.Blackout ? 1 : 0);
  if (text.empty()) return;
  bg::log::Info("BaseManager: the morning: %s", text.Text().c_str());
  GameEvents::Get().ComposedNotice.Invoke(text, m_MorningNoticeSeconds);
}

void BaseManager::EndDay() {
  DayManager* days = DayManager::Instance();
  // Goes first, but truck passengers are not charged again below in any case: SelectTruck has
  // already taken them out of the Block.
  if (days && days->IsEvacuationDay()) SettleEvacuation();
  std::vector<bg::Ref<KT_Survivor>> found;
  for (KT_Survivor* s : Live(m_BlockSurvivors)) {
    if (s->IsDeath) continue;
    // Booked per weapon, so a survivor carrying two costs two penalties.
    for (KT_Object* o : s->GetBagObject())
      if (o && o->ObjectType() == ObjectType::Weapon) Book(SettlementType::ContrabandMissed, KT_GameHelper::Daily_ContrabandMissed);
    if (s->Data().IsInfector) {
      Book(SettlementType::KillPenalty, KT_GameHelper::Daily_KillPenalty);
      // Infectors are collected and killed after the loop, so all the bookings are finished before
      // the first death. The Refs let the second loop skip anyone destroyed in between.
      found.emplace_back(s);
    }
  }
  for (auto& s : found)
    if (s) s->Death(kUp);
}

void BaseManager::ResetTide() {
  if (KT_CharacterMovement* player = KT_CharacterMovement::Instance(); player && m_CharacterTrans)
    player->Init(m_CharacterTrans.get());
  // Without a stored console this step is skipped, yet the armed event is still raised.
  if (KT_ConnectDrone* console = KT_ConnectDrone::StoredInstance()) console->SetInteractable(true);
  GameEvents::Get().DroneConsoleArmed.Invoke();
}

void BaseManager::SelectTruck(KT_Survivor* survivor, bool isBlue) {
  // Only someone in the Block can be sent. As the next step removes them from it, a second call
  // does nothing, and nobody ends up on both trucks.
  if (!survivor || !Contains(m_BlockSurvivors, survivor)) return;
  // Frees their stand and ends the death subscription; from here the truck's list is what keeps
  // track of them.
  RemoveBlockSurvivor(survivor);
  (isBlue ? m_BlueTruckSurvivor : m_RedTruckSurvivor).emplace_back(survivor);
  // Without a truck position there is no walk, but the survivor is already listed and will be
  // settled.
  if (!m_TruckTrans) return;
  // The walk ends later, when the survivor may be gone, so the callback holds a Ref. On arrival
  // the body is hidden, not destroyed, because SettleEvacuation still reads its sex and infection.
  bg::Ref<KT_Survivor> who(survivor);
  survivor->MoveToTarget(m_TruckTrans->position(), [who] {
    if (who) who->gameObject()->SetActive(false);
  });
}

void BaseManager::SettleEvacuation() {
  m_TodayEvacuationCount = 0;
  auto leave = [](KT_Survivor* s) {
    s->RemoveMaterial();
    bg::Destroy(s->gameObject());
  };
  // The red truck is for uninfected women; anyone else on it, infected or male, is booked as
  // wrongly sorted.
  for (auto& ref : m_RedTruckSurvivor) {
    KT_Survivor* s = ref.get();
    if (!s) continue;
    if (!s->Data().IsInfector && s->Sex() == KT::Sex::Female)
      Book(SettlementType::EvacuationCorrectsorted, KT_GameHelper::Daily_EvacuationCorrectsorted);
    else
      Book(SettlementType::EvacuationIncorrectsorted, KT_GameHelper::Daily_EvacuationIncorrectsorted);
    leave(s);
  }
  // On the blue truck only an infector is wrong. Everyone else is booked under EvacuationNorule,
  // including an uninfected woman who would have been correct on the red one.
  for (auto& ref : m_BlueTruckSurvivor) {
    KT_Survivor* s = ref.get();
    if (!s) continue;
    if (s->Data().IsInfector)
      Book(SettlementType::EvacuationIncorrectsorted, KT_GameHelper::Daily_EvacuationIncorrectsorted);
    else
      Book(SettlementType::EvacuationNorule, KT_GameHelper::Daily_EvacuationNorule);
    leave(s);
  }
  if (GameManager* game = GameManager::Instance()) {
    // Read after both loops so that their bookings are in the rows. Wrongly sorted passengers are
    // left out: 3 correct, 2 without a rule and 1 wrong give 5.
    const auto& rows = game->dailySettlements();
    for (SettlementType t : {SettlementType::EvacuationCorrectsorted, SettlementType::EvacuationNorule})
      if (auto it = rows.find(t); it != rows.end()) m_TodayEvacuationCount += it->second.Count;
  }
  // Emptied so that the next evacuation does not go over these entries again.
  m_RedTruckSurvivor.clear();
  m_BlueTruckSurvivor.clear();
}

BG_REGISTER_COMPONENT(BaseManager);

}  // namespace KT

/*
 * Runs the flow of survivors through a day, from roster to waiting line to check. NewDay plans the
 * roster, then a coroutine takes entries from its front, copies a body template for each and
 * appends the finished survivor to the line. NextSurvivor moves the head of the line to the check
 * and watches for its death, and SurvivorExit closes that visit and decides what follows once the
 * line is empty. The current survivor, the line and the roster counters are shared by these steps,
 * so PlanDay has to run before spawning starts. The rest hands out spoken lines, colours and
 * object templates.
 */
#include "survivors/SurvivorManager.h"

#include <algorithm>

#include "base/BaseManager.h"
#include "core/DayManager.h"
#include "core/GameEvents.h"
#include "core/KT_GameHelper.h"
#include "core/KT_SpeakData.h"
#include "platform/render/dissolve_controller.h"
#include "platform/render/material.h"
#include "platform/scene/fields.h"
#include "platform/scene/gameobject.h"
#include "platform/scene/registry.h"
#include "platform/scene/transform.h"
#include "platform/time/random.h"
#include "platform/time/time.h"
#include "survivors/DocumentManager.h"
#include "survivors/KT_Object.h"
#include "survivors/KT_Survivor.h"

namespace KT {
namespace {

void SetNextButton(bool interactable) {
  GameEvents::Get().NextOneInteractable.Invoke(interactable);
}

// Without a DayManager this reports day 1, so NewDay then builds the fixed roster of three.
int CurrentDay() {
  DayManager* days = DayManager::Instance();
  return days ? days->Day() : 1;
}

}  // namespace

// Covers scene references and content only; the roster, the line and the spawn counters are not
// visited.
void SurvivorManager::VisitFields(bg::FieldVisitor& v) {
  v.Field("m_InspectionDialogs", m_InspectionDialogs);
  v.Field("m_LiquidationDialogs", m_LiquidationDialogs);
  v.Field("m_AllowedDialogs", m_AllowedDialogs);
  v.Field("m_ConfiscationDialogs", m_ConfiscationDialogs);
  v.Field("m_QuarantineDialogs", m_QuarantineDialogs);
  v.Field("m_StandTrans", m_StandTrans);
  v.Field("m_PlaceBagTrans", m_PlaceBagTrans);
  v.Field("m_CheckTrans", m_CheckTrans);
  v.Field("m_QuarantinePlaceBagTrans", m_QuarantinePlaceBagTrans);
  v.Field("m_QuarantineCheckTrans", m_QuarantineCheckTrans);
  v.Field("m_QuarantineTrans", m_QuarantineTrans);
  v.Field("m_LiquidationTrans", m_LiquidationTrans);
  v.Field("m_SpawnTrans", m_SpawnTrans);
  v.Field("m_AllSurvivors", m_AllSurvivors);
  v.Field("m_YellowEye", m_YellowEye);
  v.Field("m_RedEye", m_RedEye);
  v.Field("m_ConjunctivitisEye", m_ConjunctivitisEye);
  v.Field("m_RedSkin", m_RedSkin);
  v.Field("m_PaleSkin", m_PaleSkin);
  v.Field("m_GreenSkin", m_GreenSkin);
  v.Field("m_HairColor", m_HairColor);
  v.Field("m_Controller", m_Controller);
  v.Field("m_NormalPre", m_NormalPre);
  v.Field("m_WeaponPre", m_WeaponPre);
  v.Field("m_ZombiePre", m_ZombiePre);
  v.Field("m_AlphaMat", m_AlphaMat);
}

void SurvivorManager::Awake() {
  Singleton::Awake();
  // The captain's voice is the speech panel's; the game only needs to know when it falls silent.
  m_SpeakToken = GameEvents::Get().SpeakShown.Subscribe([this](const KT_SpeakData& line, bool) {
    // Only lines flagged IsTu move the deadline. A 3.5 second clip starting at time 12 makes
    // CaptainSpeaking true until 15.5, and a later such line replaces the deadline even if it ends
    // sooner.
    if (line.IsTu) m_CaptainUntil = bg::Time::time + line.MaleClipLength();
  });
}

// The handler captures this, so it must not outlive the manager.
void SurvivorManager::OnDestroy() {
  GameEvents::Get().SpeakShown.Unsubscribe(m_SpeakToken);
}

bool SurvivorManager::CaptainSpeaking() const { return bg::Time::time < m_CaptainUntil; }

// ---- the day's roster --------------------------------------------------------------------------------

void SurvivorManager::PlanDay(int day) {
  // Set on day 1 and left as it is on other days.
  if (day == 1) IsFirst = true;
  BeginCreate = false;
  // Cleared before the day 3 return, so that day ends with an empty roster and both counters at
  // zero.
  m_TodayData.clear();
  m_TodayCount = 0;
  m_CreateCount = 0;
  if (day == 3) return;  // the day of the first tide brings nobody

  int healthy = bg::Random::Range(m_SurvivorMin, m_SurvivorMax);
  int infected = bg::Random::Range(m_InfectorMin, m_InfectorMax);
  // Day 1 replaces the random numbers with 2 healthy and 1 infected, three in all.
  if (day == 1) {
    healthy = 2;
    infected = 1;
  }
  m_TodayCount = healthy + infected;
  DocumentManager* documents = DocumentManager::Instance();
  for (int k = 0; k < m_TodayCount; ++k) {
    SurvivorData data;
    // Without a DocumentManager the name and address fields keep their defaults; the other values
    // are still filled in.
    if (documents) {
      data.Name = documents->GetName();
      data.Surname = documents->GetSurname();
      data.City = documents->GetCity();
      data.Street = documents->GetStreet();
    }
    data.Age = bg::Random::Range(20, 66);
    data.Temperature = bg::Random::Range(35.5f, 36.4f);
    data.Pulse = static_cast<float>(bg::Random::Range(65, 115));
    data.BreathType = KT::BreathType::Normal;
    // The healthy entries come first. With healthy = 2 and infected = 1, k = 0 and 1 are healthy
    // and k = 2 is infected, which is the order day 1 relies on.
    data.IsInfector = k >= healthy;
    m_TodayData.push_back(std::move(data));
  }
  m_CreateCount = 0;
  m_TodayCount = static_cast<int>(m_TodayData.size());
  // Day 1 keeps its guided order: healthy, healthy, infected.
  if (day != 1) KT_GameHelper::Shuffle(m_TodayData);
}

// The plan has to be complete before the coroutine starts, because its loop runs on the counters
// set there. Day 3 returns without touching the button or starting a spawn.
void SurvivorManager::NewDay() {
  const int day = CurrentDay();
  PlanDay(day);
  if (day == 3) return;
  SetNextButton(false);
  StartRoutine(SpawnRoutine());
}

// Brings survivors in one at a time: a pause of one to three seconds, a copy, then a wait until it
// is initialised before the next begins. The loop ends because CreateCopy raises m_CreateCount for
// each copy made.
bg::Routine SurvivorManager::SpawnRoutine() {
  while (m_CreateCount < m_TodayCount) {
    co_await bg::Wait(bg::Random::Range(1.0f, 3.0f));
    m_Spawning = CreateSurvivor();
    // A failed creation ends spawning for the day; the counter did not rise, so looping on would
    // just retry.
    if (!m_Spawning) co_return;
    // An emptied reference also ends the wait, otherwise a survivor lost during initialisation
    // would block the rest of the roster.
    co_await bg::WaitUntil([this] { return !m_Spawning || m_Spawning->InitFinish; });
    if (m_Spawning) AddWaitQueue(m_Spawning.get());
    m_Spawning = nullptr;
  }
}

// Shared first half of both creation paths: picks a random body, pairs it with the next roster
// entry and chooses a spawn point. On nullptr neither output has been written, so callers must
// test the result before using them.
KT_Survivor* SurvivorManager::CreateCopy(SurvivorData& data, glm::vec3& position) {
  BeginCreate = true;
  if (m_AllSurvivors.empty() || m_TodayData.empty()) return nullptr;
  const KT_Survivor* original = KT_GameHelper::Random(m_AllSurvivors).get();
  if (!original) return nullptr;
  KT_Survivor* copy = KT_Survivor::CopyTemplate(*original);
  if (!copy) return nullptr;
  // Counted and taken off the roster only once the copy exists, so a failed copy uses up no entry.
  ++m_CreateCount;
  data = m_TodayData.front();
  m_TodayData.erase(m_TodayData.begin());
  data.Sex = copy->SexStr();
  // The papers are written before the body is known; the given name follows the body's sex.
  if (DocumentManager* documents = DocumentManager::Instance()) data.Name = documents->GetName(copy->Sex());
  bg::Transform* spawn = KT_GameHelper::Random(m_SpawnTrans).get();
  // A null spawn transform falls back to the world origin.
  position = spawn ? spawn->position() : glm::vec3(0.0f);
  return copy;
}

// Init may still be running on return; SpawnRoutine waits for InitFinish before queueing the
// survivor.
KT_Survivor* SurvivorManager::CreateSurvivor() {
  SurvivorData data;
  glm::vec3 position;
  KT_Survivor* copy = CreateCopy(data, position);
  if (copy) copy->Init(position, data);
  return copy;
}

// Uses up a roster entry just like CreateSurvivor but goes through InitNow, and leaves queueing or
// placing the survivor to the caller.
KT_Survivor* SurvivorManager::CreateSurvivorNow() {
  SurvivorData data;
  glm::vec3 position;
  KT_Survivor* copy = CreateCopy(data, position);
  if (copy) copy->InitNow(position, data);
  return copy;
}

// Relies on template order: index 0 is female, index 1 is used for any other value. The copy takes
// no roster entry and is not initialised here.
KT_Survivor* SurvivorManager::GetSurvivor(KT::Sex sex) {
  const size_t index = sex == KT::Sex::Female ? 0 : 1;
  if (index >= m_AllSurvivors.size() || !m_AllSurvivors[index]) return nullptr;
  return KT_Survivor::CopyTemplate(*m_AllSurvivors[index]);
}

// ---- the queue ---------------------------------------------------------------------------------

TransformData SurvivorManager::GetQueuePosition(int index) const {
  // Without a stand transform a default TransformData is returned. Otherwise index 0 is the stand
  // point itself and index 2 lies two QueueSpacing lengths behind it, all with the same rotation.
  if (!m_StandTrans) return TransformData();
  const bg::Transform* head = m_StandTrans.get();
  return TransformData(head->position() - head->forward() * (QueueSpacing * static_cast<float>(index)), head->rotation());
}

// Skips emptied references without removing them, so the count stays right even between prunings.
std::vector<KT_Survivor*> SurvivorManager::Queue() const {
  std::vector<KT_Survivor*> out;
  for (const auto& s : m_Survivors)
    if (s) out.push_back(s.get());
  return out;
}

int SurvivorManager::SurvivorCount() const { return static_cast<int>(Queue().size()); }

void SurvivorManager::AddWaitQueue(KT_Survivor* s) {
  if (!s) return;
  // Pruned first so the new size gives the true place. With two already waiting the newcomer gets
  // index 2 and false; in an empty line it gets index 0 and true, marking the head.
  std::erase_if(m_Survivors, [](const auto& r) { return !r; });
  m_Survivors.emplace_back(s);
  const int count = static_cast<int>(m_Survivors.size());
  s->MoveToWaitCheck(GetQueuePosition(count - 1), count == 1);
}

void SurvivorManager::ExitWaitQueue(KT_Survivor* s) {
  auto it = std::find(m_Survivors.begin(), m_Survivors.end(), s);
  // Someone who is not in the line changes nothing, not even the button.
  if (!s || it == m_Survivors.end()) return;
  SetNextButton(false);
  m_Survivors.erase(it);
  UpdateQueue();
}

// Sends everyone to the place matching their current index, closing the gap after a departure.
// Emptied references go first, since they would hold a place and be dereferenced in the loop.
void SurvivorManager::UpdateQueue() {
  std::erase_if(m_Survivors, [](const auto& r) { return !r; });
  for (size_t i = 0; i < m_Survivors.size(); ++i)
    m_Survivors[i]->MoveToWaitCheck(GetQueuePosition(static_cast<int>(i)), i == 0);
}

void SurvivorManager::NextSurvivor() {
  std::erase_if(m_Survivors, [](const auto& r) { return !r; });
  if (m_Survivors.empty()) return;
  // The pointer is taken before ExitWaitQueue erases the front entry; by the time of MoveToCheck
  // the others are already moving up.
  KT_Survivor* s = m_Survivors.front().get();
  m_CurrentCheckSurvivor = s;
  ExitWaitQueue(s);
  s->MoveToCheck();
  WatchDeath(s);
  SetNextButton(false);
}

// Holds one death subscription at a time, dropping the previous one first. A death at the check
// thereby ends the visit through SurvivorExit.
void SurvivorManager::WatchDeath(KT_Survivor* s) {
  StopWatchingDeath();
  m_DeathWatched = s;
  m_DeathToken = s->DeathEvent.Subscribe([this](KT_Survivor* dead) { SurvivorExit(dead); });
}

void SurvivorManager::StopWatchingDeath() {
  if (m_DeathWatched) m_DeathWatched->DeathEvent.Unsubscribe(m_DeathToken);
  m_DeathWatched = nullptr;
  m_DeathToken = {};
}

// Makes a survivor current without going through the line; it neither moves them nor removes them
// from the queue.
void SurvivorManager::SetCheckSurvivor(KT_Survivor* s) {
  if (!s) return;
  m_CurrentCheckSurvivor = s;
  WatchDeath(s);
  SetNextButton(false);
}

void SurvivorManager::SurvivorExit(KT_Survivor* s) {
  // Only the current survivor can end the visit. The reference is cleared below, so a second call
  // for the same survivor stops here.
  if (!s || s != m_CurrentCheckSurvivor.get()) return;
  GameEvents::Get().SurvivorAtCheck.Invoke(nullptr);
  StopWatchingDeath();
  m_CurrentCheckSurvivor = nullptr;

  DayManager* days = DayManager::Instance();
  const int day = days ? days->Day() : 1;
  const int step = days ? days->DayStep() : 0;
  if (SurvivorCount() > 0) {
    // With others still waiting the next one may be called, except on day 2 at step 3, where the
    // button is left alone.
    if (!(day == 2 && step == 3)) SetNextButton(true);
    return;
  }
  if (day == 1 && step == 7) {
    // The DayManager is looked up again after the five seconds, as it may be gone by then.
    KT_GameHelper::DelayEvent(5.0f, [] {
      if (DayManager* d = DayManager::Instance()) d->Advance(GuideTrigger::LastSurvivorLeft);
    }, this);
    return;
  }
  // From day 5 on, every fourth day (5, 9, 13) arms the evacuation, as (9 - 1) % 4 is 0; day 6
  // gives 1 and shows the bed. The day < 5 test is needed because day 1 would also give 0.
  if (day < 5 || (day - 1) % 4 != 0) {
    if (days) days->ShowBed();
  } else {
    if (days) days->Advance(GuideTrigger::LastSurvivorLeft);
    EvacuationArmed.Invoke();
    GameEvents::Get().EvacuationConsoleArmed.Invoke();
  }
  // Reached after either branch above, but only when the line is empty, and from day 4 on.
  if (KT_GameHelper::AutoSupplyOn() && day > 3)
    if (BaseManager* base = BaseManager::Instance()) base->AutoSupplyItem();
}

// ---- lines -------------------------------------------------------------------------------------

std::shared_ptr<KT_SpeakData> SurvivorManager::RandomLine(const std::vector<std::shared_ptr<KT_SpeakData>>& lines) const {
  return KT_GameHelper::Random(lines);
}
std::shared_ptr<KT_SpeakData> SurvivorManager::GetInspectionDialog() const { return RandomLine(m_InspectionDialogs); }
std::shared_ptr<KT_SpeakData> SurvivorManager::GetLiquidationDialog() const { return RandomLine(m_LiquidationDialogs); }
std::shared_ptr<KT_SpeakData> SurvivorManager::GetAllowedDialog() const { return RandomLine(m_AllowedDialogs); }
std::shared_ptr<KT_SpeakData> SurvivorManager::GetConfiscationDialog() const { return RandomLine(m_ConfiscationDialogs); }
std::shared_ptr<KT_SpeakData> SurvivorManager::GetQuarantineDialog() const { return RandomLine(m_QuarantineDialogs); }

void SurvivorManager::SpeakConfiscation() {
  KT_Survivor* s = CurrentSurvivor();
  if (!s) return;
  // The line can be null, so it is tested before being dereferenced.
  if (auto line = GetConfiscationDialog()) s->Speak(*line);
}

// ---- content -------------------------------------------------------------------------------------

bg::Color SurvivorManager::HairColor() const {
  if (m_HairColor.empty()) return bg::Color(0.2f, 0.14f, 0.09f, 1);
  return KT_GameHelper::Random(m_HairColor);
}

// Returns a reference to the member list itself, so a later SetObjectTemplates call changes what
// the caller sees. Any type without its own case gets the normal list.
const std::vector<bg::Ref<KT_Object>>& SurvivorManager::Pre(ObjectType type) const {
  switch (type) {
    case ObjectType::Weapon: return m_WeaponPre;
    case ObjectType::ZombieBaggage: return m_ZombiePre;
    case ObjectType::Normal: break;
  }
  return m_NormalPre;
}

// Replaces the whole list for that type, whether or not it was already filled.
void SurvivorManager::SetObjectTemplates(ObjectType type, std::vector<bg::Ref<KT_Object>> templates) {
  switch (type) {
    case ObjectType::Normal: m_NormalPre = std::move(templates); break;
    case ObjectType::Weapon: m_WeaponPre = std::move(templates); break;
    case ObjectType::ZombieBaggage: m_ZombiePre = std::move(templates); break;
  }
}

void SurvivorManager::SetContentColours(const std::vector<bg::Color>& hair, bg::Color yellowEye, bg::Color redEye,
                                        bg::Color conjunctivitisEye, bg::Color redSkin, bg::Color paleSkin,
                                        bg::Color greenSkin) {
  // Hair colours already present are kept, while the tints below are overwritten on every call.
  if (m_HairColor.empty()) m_HairColor = hair;
  m_YellowEye = yellowEye;
  m_RedEye = redEye;
  m_ConjunctivitisEye = conjunctivitisEye;
  m_RedSkin = redSkin;
  m_PaleSkin = paleSkin;
  m_GreenSkin = greenSkin;
}

// Each list is judged on its own: one that already has lines is kept, and only empty ones are
// filled.
void SurvivorManager::SetDialogs(Lines inspection, Lines liquidation, Lines allowed, Lines confiscation, Lines quarantine) {
  if (m_InspectionDialogs.empty()) m_InspectionDialogs = std::move(inspection);
  if (m_LiquidationDialogs.empty()) m_LiquidationDialogs = std::move(liquidation);
  if (m_AllowedDialogs.empty()) m_AllowedDialogs = std::move(allowed);
  if (m_ConfiscationDialogs.empty()) m_ConfiscationDialogs = std::move(confiscation);
  if (m_QuarantineDialogs.empty()) m_QuarantineDialogs = std::move(quarantine);
}

void SurvivorManager::SetController(bg::DissolveController* c) { m_Controller = c; }

// Does nothing without a controller or a part, so callers need not check either.
void SurvivorManager::AddMaterial(bg::GameObject* part) {
  if (m_Controller && part) m_Controller->AddMaterial(part);
}

void SurvivorManager::RemoveMaterial(bg::GameObject* part) {
  if (m_Controller && part) m_Controller->RemoveMaterial(part);
}

BG_REGISTER_COMPONENT(SurvivorManager);

}  // namespace KT

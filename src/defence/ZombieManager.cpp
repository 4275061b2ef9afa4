/*
 * Drives two kinds of fight over shared state: the list of live zombies, the spawn counter and the
 * fighting flag. Beginning a fight resets its counters and starts routines that pace the spawning;
 * a spawned zombie comes from one common maker, gets its orders and is then listed under a key.
 * Kills reported back shrink the list and, in a tide, lead to victory, while a convoy is won when
 * its arrival is reported. Finishing a fight stops the routines before the zombies are destroyed,
 * so nothing new spawns behind the clean-up.
 */
#include "defence/ZombieManager.h"

#include "base/BaseManager.h"
#include "core/DayManager.h"
#include "core/GameEvents.h"
#include "core/KT_GameHelper.h"
#include "defence/KT_Truck.h"
#include "defence/KT_Zombie.h"
#include "defence/ZombieFactory.h"
#include "platform/log/log.h"
#include "platform/physics/collider.h"
#include "platform/physics/layers.h"
#include "platform/physics/physics.h"
#include "platform/time/time.h"
#include "platform/scene/fields.h"
#include "platform/scene/gameobject.h"
#include "platform/scene/prefab.h"
#include "platform/scene/registry.h"
#include "platform/time/random.h"
#include "player/KT_CharacterMovement.h"
#include "services/AudioManager.h"

namespace KT {

BG_REGISTER_COMPONENT(ZombieManager);

// The strings are the names the visitor sees, odd spellings included. Run-time members such as the
// zombie list and the counters are left out and start from their initialisers.
void ZombieManager::VisitFields(bg::FieldVisitor& v) {
  v.Field("m_AttackTarget", m_AttackTarget);
  v.Field("m_AttackZRanage", m_AttackZRanage);
  v.Field("m_ZombieTideSpawn", m_ZombieTideSpawn);
  v.Field("m_TideDrone", m_TideDrone);
  v.Field("m_ZombiePre", m_ZombiePre);
  v.Field("m_ZombieTideCount", m_ZombieTideCount);
  v.Field("m_ZombieEvacuationSpawn", m_ZombieEvacuationSpawn);
  v.Field("m_TruckSpawn", m_TruckSpawn);
  v.Field("m_DroneInit", m_DroneInit);
  v.Field("m_Drone", m_Drone);
  v.Field("m_CharacterParent", m_CharacterParent);
  v.Field("m_EvacuationPath", m_EvacuationPath);
  v.Field("m_EvacuationDronePath", m_EvacuationDronePath);
  v.Field("m_Speed", m_Speed);
  v.Field("m_TruckPre", m_TruckPre);
  v.Field("m_ZombieEvacuationCount", m_ZombieEvacuationCount);
  v.Field("m_ZombieEvacuationStopIndex", m_ZombieEvacuationStopIndex);
  v.Field("m_EvacuationStopSeconds", m_EvacuationStopSeconds);
  v.Field("m_TruckCount", m_TruckCount);
}

void ZombieManager::Awake() {
  Singleton<ZombieManager>::Awake();
  // Without templates written in the scene, the zombies of the content files are built.
  if (m_ZombiePre.empty()) m_ZombiePre = ZombieFactory::Templates();
}

void ZombieManager::OnDestroy() { m_ZombieList.clear(); }

void ZombieManager::OnEnable() {
  // The flag keeps a repeated enable from subscribing twice, which would overwrite the token
  // needed to unsubscribe the first handler.
  if (m_ListensToConsole) return;
  m_ListensToConsole = true;
  m_EvacuationStarted = GameEvents::Get().EvacuationStarted.Subscribe([] {
    if (BaseManager* base = BaseManager::Instance()) base->BeginEvacuation();
  });
}

void ZombieManager::OnDisable() {
  if (!m_ListensToConsole) return;
  m_ListensToConsole = false;
  GameEvents::Get().EvacuationStarted.Unsubscribe(m_EvacuationStarted);
}

// Flat up to day 10, then one percent more per day: day 11 gives 1.01 and day 30 gives 1.2.
float ZombieManager::DamageMultOfDay(int day) { return day <= 10 ? 1.0f : 1.0f + 0.01f * static_cast<float>(day - 10); }

namespace {
// Without a DayManager the day is 0, which DamageMultOfDay turns into a multiplier of 1.
int Today() {
  DayManager* days = DayManager::Instance();
  return days ? days->Day() : 0;
}
}  // namespace

// ---- the tide ---------------------------------------------------------------------------------

void ZombieManager::BeginTide() {
  // Must be set before the routine starts, because MakeZombie copies the multiplier into each
  // zombie as it spawns.
  DamageMult = DamageMultOfDay(Today());
  m_KillZombie = 0;
  m_Spawned = 0;
  if (BaseManager* base = BaseManager::Instance()) base->SetWallHP();
  IsZombieTide = true;
  m_Fighting = true;
  if (KT_CharacterMovement* body = KT_CharacterMovement::Instance()) {
    body->ConnectDrone(true);
    if (m_TideDrone) body->transform()->SetPositionAndRotation(m_TideDrone->position(), m_TideDrone->rotation());
  }
  StartRoutine(SpawnTide());
}

// With the default count of 150 and 0.2 s between spawns, the horde takes about 30 seconds to
// arrive. StopAllRoutines cuts it short when the fight ends.
bg::Routine ZombieManager::SpawnTide() {
  for (int i = 0; i < m_ZombieTideCount; ++i) {
    SpawnTideZombie();
    co_await bg::Wait(0.2f);
  }
}

// Shared by tide and convoy. A null template, spawn point or copy gives null and leaves m_Spawned
// alone. The caller still has to set the attack type and call AddZombie, or kills of this zombie
// will not count.
KT_Zombie* ZombieManager::MakeZombie(const std::vector<bg::Ref<bg::Transform>>& spawns) {
  const bg::Ref<KT_Zombie> tmpl = KT_GameHelper::Random(m_ZombiePre);
  const bg::Ref<bg::Transform> spawn = KT_GameHelper::Random(spawns);
  if (!tmpl || !spawn) return nullptr;
  KT_Zombie* zombie = bg::Instantiate(tmpl.get());
  if (!zombie) return nullptr;
  zombie->DamageMult = DamageMult;
  zombie->gameObject()->SetActive(true);
  zombie->Init(spawn->position());
  ++m_Spawned;
  return zombie;
}

KT_Zombie* ZombieManager::SpawnTideZombie() {
  KT_Zombie* zombie = MakeZombie(m_ZombieTideSpawn);
  if (!zombie) return nullptr;
  zombie->AttackType = ZombieAttackType::Wall;
  const glm::vec3 centre = m_AttackTarget ? m_AttackTarget->position() : glm::vec3(0.0f);
  // Spreads the horde along the x axis around the target: with a centre of (10, 0, 5) and a roll
  // of -12 the zombie heads for (-2, 0, 5).
  zombie->MoveToAttack(centre + glm::vec3(1, 0, 0) * bg::Random::Range(m_AttackZRanage.x, m_AttackZRanage.y));
  AddZombie(zombie);
  return zombie;
}

void ZombieManager::AddZombie(KT_Zombie* zombie) {
  if (!zombie) return;
  // Key 0 means not yet numbered; m_NextKey starts at 1, so a listed zombie has a nonzero key. A
  // zombie that already has a key keeps it, and adding it twice leaves one entry.
  if (zombie->Key() == 0) zombie->SetKey(m_NextKey++);
  m_ZombieList.try_emplace(zombie->Key(), zombie);
}

void ZombieManager::RemoveZombie(KT_Zombie* zombie) {
  if (!zombie) return;
  m_ZombieList.erase(zombie->Key());
}

void ZombieManager::KillZombie(KT_Zombie* zombie) {
  // Has to be read before RemoveZombie erases the entry. It makes a second report of the same
  // death harmless: the zombie is no longer listed, so the kill count stays as it is.
  const bool listed = zombie && m_ZombieList.count(zombie->Key()) > 0;
  RemoveZombie(zombie);
  if (!IsZombieTide || !m_Fighting || !listed) return;
  ++m_KillZombie;
  if (m_KillZombie >= m_ZombieTideCount) Won();
}

void ZombieManager::Won() {
  // Clearing the flag first makes KillZombie ignore later deaths, so the victory events go out
  // once per tide. Zombies still listed stay until FinishTide or ClearZombie.
  m_Fighting = false;
  StopAllRoutines();
  StopBattleSound();
  GameEvents::Get().DronePanelShown.Invoke(false);
  GameEvents::Get().BattleWon.Invoke();
}

void ZombieManager::StopBattleSound() {
  if (AudioManager* audio = AudioManager::Instance()) audio->StopSound("BattleZombie");
}

void ZombieManager::FinishTide() {
  StopBattleSound();
  m_Fighting = false;
  StopAllRoutines();
  ClearZombie();
}

void ZombieManager::ClearZombie() {
  std::map<int, bg::Ref<KT_Zombie>> list;
  // Emptying the member first means that a zombie which removes itself while being destroyed
  // cannot change the map this loop is walking.
  list.swap(m_ZombieList);
  for (auto& [key, zombie] : list)
    if (zombie) bg::Destroy(zombie->gameObject());
}

// The result points into the member buffer instead of owning a copy, so walk it before the next
// query overwrites it. maxCount limits the colliders looked at, not the zombies returned: with 12
// found and a maxCount of 5, the first 5 are examined. A negative maxCount gives an empty range.
ZombieManager::RangeZombies ZombieManager::GetRangeZombie(const glm::vec3& pos, float radius, int maxCount) {
  static const uint32_t mask = bg::LayerMask::Bit(bg::LayerMask::NameToLayer("Zombie"));
  const int found = bg::Physics::OverlapSphere(pos, radius, colliders.data(), RangeBufferSize, mask);
  return RangeZombies(colliders.data(), std::min(std::max(maxCount, 0), found), pos, radius);
}

ZombieManager::RangeZombies::iterator ZombieManager::RangeZombies::begin() const {
  // Starts one before the first slot because Advance increments before it reads.
  iterator it(this, -1);
  it.Advance();
  return it;
}

void ZombieManager::RangeZombies::iterator::Advance() {
  m_Current = nullptr;
  while (++m_Index < m_Owner->m_Count) {
    bg::Collider* c = m_Owner->m_Colliders[m_Index];
    KT_Zombie* zombie = c ? c->gameObject()->GetComponentInParent<KT_Zombie>() : nullptr;
    if (!zombie || zombie->IsDead()) continue;
    // The sphere query matches colliders, while this test measures to the zombie's own position,
    // so one that merely reaches into the sphere with a limb is passed over.
    if (glm::length(zombie->transform()->position() - m_Owner->m_Pos) < m_Owner->m_Radius) {
      m_Current = zombie;
      return;
    }
  }
  // Lands on the index end() carries, since iterators are compared by index alone.
  m_Index = m_Owner->m_Count;
}

// ---- the convoy -------------------------------------------------------------------------------

void ZombieManager::BeginEvacuation() {
  DamageMult = DamageMultOfDay(Today());
  m_Spawned = 0;
  if (BaseManager* base = BaseManager::Instance()) base->SetTruckHP();
  if (m_Drone && m_DroneInit) m_Drone->SetPositionAndRotation(m_DroneInit->position(), m_DroneInit->rotation());
  // With this false, KillZombie still unlists the dead but does not count them towards a victory.
  IsZombieTide = false;
  m_Fighting = true;
  m_ZombieEvacuationStop = false;
  if (KT_CharacterMovement* body = KT_CharacterMovement::Instance()) {
    body->ConnectDrone(false);
    if (m_CharacterParent) {
      body->transform()->SetParent(m_CharacterParent.get(), false);
      body->transform()->SetLocalPosition(glm::vec3(0.0f));
      body->transform()->SetLocalRotation(glm::quat(1, 0, 0, 0));
    }
  }
  StartRoutine(TruckRoutine());
}

void ZombieManager::SetZombieEvacuationStop(bool stop) {
  m_ZombieEvacuationStop = stop;
  if (!stop) return;
  // Restarts the wait on a repeated stop. With the default 20 seconds, a second stop 5 seconds
  // after the first releases the convoy at 25 seconds; without the cancel the first timer would
  // release it at 20.
  m_StopTimer.Cancel();
  m_StopTimer = KT_GameHelper::DelayEvent(m_EvacuationStopSeconds, [this] { m_ZombieEvacuationStop = false; }, this);
}

bg::Routine ZombieManager::TruckRoutine() {
  for (int i = 0; i < m_TruckCount; ++i) {
    bg::GameObject* copy = m_TruckPre ? bg::Instantiate(m_TruckPre) : nullptr;
    KT_Truck* truck = copy ? copy->GetComponent<KT_Truck>() : nullptr;
    if (truck) {
      truck->IsFirst = i == 0;
      truck->SetPosAndRot(m_TruckSpawn.get());
      truck->MovePath(m_EvacuationPath);
      m_TruckList.push_back(truck);
    }
    // The third truck leaves about 4 seconds in and brings out the zombies and the drone. It is
    // added to the list above first, because CreateZombieEvacuation takes its target from entry 2.
    if (i == 2) {
      CreateEvacuation();
      EvacuationDroneMove();
    }
    co_await bg::Wait(2.0f);
  }
}

void ZombieManager::CreateEvacuation() { StartRoutine(EvacuationZombies()); }

bg::Routine ZombieManager::EvacuationZombies() {
  co_await bg::Wait(0.2f);
  for (int i = 0; i < m_ZombieEvacuationCount; ++i) {
    CreateZombieEvacuation();
    co_await bg::Wait(0.2f);
  }
}

KT_Zombie* ZombieManager::CreateZombieEvacuation() {
  KT_Zombie* zombie = MakeZombie(m_ZombieEvacuationSpawn);
  if (!zombie) return nullptr;
  zombie->AttackType = ZombieAttackType::Truck;
  KT_Truck* third = m_TruckList.size() > 2 ? m_TruckList[2].get() : nullptr;
  zombie->AttackTarget = third ? third->GetRondomAttack() : nullptr;
  AddZombie(zombie);
  return zombie;
}

void ZombieManager::EvacuationDroneMove() { StartRoutine(DroneMove()); }

// Visits the path nodes in order, moving one step per frame. A null node is skipped, and losing
// the drone ends the flight.
bg::Routine ZombieManager::DroneMove() {
  const float step = m_Speed * bg::Time::fixedDeltaTime;
  for (const bg::Ref<bg::Transform>& node : m_EvacuationDronePath) {
    while (m_Drone && node) {
      const glm::vec3 to = node->position() - m_Drone->position();
      // Being within one step counts as arrival, which prevents overshooting and keeps a
      // zero-length vector out of the normalize below.
      if (glm::length(to) <= step) break;
      if (m_ZombieEvacuationStop) {
        co_await bg::NextFrame();
        continue;
      }
      const glm::vec3 dir = glm::normalize(to);
      m_Drone->SetPosition(m_Drone->position() + dir * step);
      glm::vec3 flat(dir.x, 0, dir.z);
      // Turns towards the horizontal heading only, so the drone stays level while climbing. A
      // nearly vertical move has no usable heading and leaves the rotation alone.
      if (glm::length(flat) > 1e-4f) {
        const glm::quat look = glm::quatLookAtLH(glm::normalize(flat), glm::vec3(0, 1, 0));
        m_Drone->SetRotation(glm::slerp(m_Drone->rotation(), look, std::min(1.0f, 0.5f * bg::Time::fixedDeltaTime)));
      }
      co_await bg::NextFrame();
    }
  }
}

void ZombieManager::EvacuationArrived() {
  // FinishEvacuation clears this flag, so a second arrival does not announce the win again.
  if (!m_Fighting) return;
  FinishEvacuation();
  GameEvents::Get().DronePanelShown.Invoke(false);
  GameEvents::Get().BattleWon.Invoke();
}

void ZombieManager::FinishEvacuation() {
  StopBattleSound();
  m_Fighting = false;
  StopAllRoutines();
  m_StopTimer.Cancel();
  m_ZombieEvacuationStop = false;
  // The player is detached before anything is destroyed, so it cannot be taken along with an
  // object it rides on.
  if (KT_CharacterMovement* body = KT_CharacterMovement::Instance())
    if (body->transform()->parent()) body->transform()->SetParent(nullptr, true);
  ClearZombie();
  ClearTruck();
}

void ZombieManager::ClearTruck() {
  std::vector<bg::Ref<KT_Truck>> list;
  list.swap(m_TruckList);
  for (auto& truck : list)
    if (truck) bg::Destroy(truck->gameObject());
}

}  // namespace KT

#pragma once
// Runs the fights: a zombie tide against the wall (spawning, kills, victory) and the evacuation
// convoy (its trucks, the zombies that chase them, the drone that rides above). Defeat comes from
// the hit points the base keeps.
#include <array>
#include <cstddef>
#include <map>
#include <vector>

#include <glm/glm.hpp>

#include "platform/scene/object.h"
#include "platform/scene/singleton.h"
#include "platform/time/event.h"
#include "platform/time/routine.h"
#include "platform/time/timers.h"
#include "platform/scene/fields.h"

namespace bg {
class Collider;
class Transform;
}  // namespace bg

namespace KT {

class KT_Zombie;
class KT_Truck;

class ZombieManager : public bg::Singleton<ZombieManager> {
 public:
  static constexpr int RangeBufferSize = 32;

  // Zombies near a point, produced one at a time as the caller walks them (range queries of
  // explosions and the bait). A zombie with several colliders in the sphere comes once per collider.
  class RangeZombies {
   public:
    class iterator {
     public:
      KT_Zombie* operator*() const { return m_Current; }
      iterator& operator++() {
        Advance();
        return *this;
      }
      bool operator==(const iterator& o) const { return m_Index == o.m_Index; }

     private:
      friend class RangeZombies;
      iterator(const RangeZombies* owner, int index) : m_Owner(owner), m_Index(index) {}
      void Advance();
      const RangeZombies* m_Owner;
      int m_Index;
      KT_Zombie* m_Current = nullptr;
    };
    iterator begin() const;
    iterator end() const { return iterator(this, m_Count); }

   private:
    friend class ZombieManager;
    RangeZombies(bg::Collider* const* colliders, int count, glm::vec3 pos, float radius)
        : m_Colliders(colliders), m_Count(count), m_Pos(pos), m_Radius(radius) {}
    bg::Collider* const* m_Colliders;
    int m_Count;
    glm::vec3 m_Pos;
    float m_Radius;
  };

  void VisitFields(bg::FieldVisitor& v) override;
  void Awake() override;
  void OnDestroy() override;
  void OnEnable() override;
  void OnDisable() override;

  // ---- the tide ------------------------------------------------------------------------------
  void BeginTide();
  void AddZombie(KT_Zombie* zombie);
  void RemoveZombie(KT_Zombie* zombie);
  void KillZombie(KT_Zombie* zombie);
  void FinishTide();
  void ClearZombie();
  RangeZombies GetRangeZombie(const glm::vec3& pos, float radius, int maxCount);
  // Damage per blow of zombies spawned on this day.
  static float DamageMultOfDay(int day);

  // ---- the convoy ----------------------------------------------------------------------------
  void BeginEvacuation();
  bool ZombieEvacuationStop() const { return m_ZombieEvacuationStop; }
  void SetZombieEvacuationStop(bool stop);
  int ZombieEvacuationStopIndex() const { return m_ZombieEvacuationStopIndex; }
  void CreateEvacuation();
  void EvacuationDroneMove();
  KT_Zombie* CreateZombieEvacuation();
  void FinishEvacuation();
  void ClearTruck();
  // The first truck reached the end of the road.
  void EvacuationArrived();

  // ---- state ---------------------------------------------------------------------------------
  bool IsZombieTide = false;
  float DamageMult = 1;
  int KillCount() const { return m_KillZombie; }
  int TideCount() const { return m_ZombieTideCount; }
  int EvacuationCount() const { return m_ZombieEvacuationCount; }
  int LiveCount() const { return static_cast<int>(m_ZombieList.size()); }
  // Zombies spawned since the fight began (tests: a retry starts a full new horde).
  int SpawnedCount() const { return m_Spawned; }
  bool Fighting() const { return m_Fighting; }
  const std::map<int, bg::Ref<KT_Zombie>>& Zombies() const { return m_ZombieList; }
  const std::vector<bg::Ref<KT_Truck>>& Trucks() const { return m_TruckList; }
  bg::Transform* Drone() const { return m_Drone.get(); }
  const std::vector<bg::Ref<bg::Transform>>& EvacuationPath() const { return m_EvacuationPath; }
  const std::vector<bg::Ref<KT_Zombie>>& Templates() const { return m_ZombiePre; }
  void SetTemplates(std::vector<bg::Ref<KT_Zombie>> templates) { m_ZombiePre = std::move(templates); }
  // Spawns one tide zombie now (benchmarks fill a horde without the 0.2 s pace).
  KT_Zombie* SpawnTideZombie();

 private:
  bg::Routine SpawnTide();
  bg::Routine TruckRoutine();
  bg::Routine EvacuationZombies();
  bg::Routine DroneMove();
  KT_Zombie* MakeZombie(const std::vector<bg::Ref<bg::Transform>>& spawns);
  void Won();
  static void StopBattleSound();

  // Tide.
  bg::Ref<bg::Transform> m_AttackTarget;
  glm::vec2 m_AttackZRanage{-40, 40};
  std::vector<bg::Ref<bg::Transform>> m_ZombieTideSpawn;
  bg::Ref<bg::Transform> m_TideDrone;
  std::vector<bg::Ref<KT_Zombie>> m_ZombiePre;
  int m_ZombieTideCount = 150;
  // Convoy.
  std::vector<bg::Ref<bg::Transform>> m_ZombieEvacuationSpawn;
  bg::Ref<bg::Transform> m_TruckSpawn;
  bg::Ref<bg::Transform> m_DroneInit;
  bg::Ref<bg::Transform> m_Drone;
  bg::Ref<bg::Transform> m_CharacterParent;
  std::vector<bg::Ref<bg::Transform>> m_EvacuationPath;
  std::vector<bg::Ref<bg::Transform>> m_EvacuationDronePath;
  float m_Speed = 5;
  bg::PrefabRef m_TruckPre;
  int m_ZombieEvacuationCount = 60;
  int m_ZombieEvacuationStopIndex = 3;
  float m_EvacuationStopSeconds = 20;
  int m_TruckCount = 5;

  // Run time.
  std::map<int, bg::Ref<KT_Zombie>> m_ZombieList;
  std::vector<bg::Ref<KT_Truck>> m_TruckList;
  std::array<bg::Collider*, RangeBufferSize> colliders{};
  int m_KillZombie = 0;
  int m_NextKey = 1;
  int m_Spawned = 0;
  bool m_Fighting = false;
  bool m_ZombieEvacuationStop = false;
  bg::TimerHandle m_StopTimer;
  // The evacuation console's use starts the Block's line-up at the trucks.
  bg::EventToken m_EvacuationStarted;
  bool m_ListensToConsole = false;
};

}  // namespace KT

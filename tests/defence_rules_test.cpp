// The defence's rules that a fight rests on: the damage of a day's zombies, the impact material of
// a hit, the wall's fall through the towers' cut, the kill count and victory of a tide, a range
// query that stops at its count even inside a packed horde, and the pools that give a gun's rounds
// and their impacts back for the next shots.
#include <gtest/gtest.h>

#include <string>

#include "base/BaseManager.h"
#include "core/GameEvents.h"
#include "core/KT_GameHelper.h"
#include "defence/KT_Zombie.h"
#include "defence/ZombieManager.h"
#include "physics_fixture.h"
#include "platform/physics/collider.h"
#include "platform/physics/layers.h"
#include "platform/physics/physics.h"
#include "platform/scene/gameobject.h"
#include "platform/scene/world.h"
#include "platform/scene/prefab.h"
#include "platform/time/scheduler.h"
#include "player/KT_Gun.h"
#include "player_field_setter.h"
#include "services/PoolManager.h"

namespace {

TEST(DefenceRules, DamagePerBlowGrowsAPercentADayFromDayEleven) {
  const struct {
    int day;
    float damage;
  } cases[] = {{3, 1.0f}, {10, 1.0f}, {11, 1.01f}, {20, 1.1f}, {30, 1.2f}};
  for (const auto& c : cases) EXPECT_FLOAT_EQ(KT::ZombieManager::DamageMultOfDay(c.day), c.damage) << "day " << c.day;
}

TEST(DefenceRules, ImpactMaterialIsTheExactNameOrConcrete) {
  using M = KT::ItemMaterail;
  const struct {
    const char* name;
    M materail;
  } cases[] = {{"Metal", M::Metal}, {"Wood", M::Wood}, {"Drit", M::Drit}, {"Rock", M::Rock}, {"Flesh", M::Flesh},
               {"Concrete", M::Concrete}, {"Dirt", M::Concrete}, {"metal", M::Concrete}, {"", M::Concrete}};
  for (const auto& c : cases) EXPECT_EQ(KT::KT_GameHelper::GetItemMaterail(c.name), c.materail) << '"' << c.name << '"';
}

class DefenceWorld : public physics_test::PhysicsFixture {
 protected:
  void SetUp() override {
    PhysicsFixture::SetUp();
    manager = bg::GameObject::Create("ZombieManager")->AddComponent<KT::ZombieManager>();
    base = bg::GameObject::Create("BaseManager")->AddComponent<KT::BaseManager>();
    listen.Listen(KT::GameEvents::Get().BattleWon, [this] { ++won; });
    listen.Listen(KT::GameEvents::Get().BattleLost, [this] { ++lost; });
  }
  void TearDown() override {
    listen.Clear();
    PhysicsFixture::TearDown();
  }
  // A bare zombie: one collider on the zombie layer, nothing that walks.
  KT::KT_Zombie* Zombie(glm::vec3 pos) {
    bg::GameObject* go = bg::GameObject::Create("Zombie");
    go->layer = bg::LayerMask::NameToLayer("Zombie");
    go->transform()->SetPosition(pos);
    go->AddComponent<bg::SphereCollider>()->radius = 0.3f;
    auto* z = go->AddComponent<KT::KT_Zombie>();
    return z;
  }
  KT::ZombieManager* manager = nullptr;
  KT::BaseManager* base = nullptr;
  KT::GameListeners listen;
  int won = 0, lost = 0;
};

TEST_F(DefenceWorld, ARangeQueryExaminesNoMoreThanItsCount) {
  for (int i = 0; i < 20; ++i) manager->AddZombie(Zombie({0.1f * i, 0, 0}));
  bg::Physics::SyncTransforms();
  int found = 0;
  for (KT::KT_Zombie* z : manager->GetRangeZombie({0, 0, 0}, 5, 10)) found += z != nullptr;
  EXPECT_EQ(found, 10) << "at most ten of the twenty in range";
  found = 0;
  for (KT::KT_Zombie* z : manager->GetRangeZombie({50, 0, 0}, 5, 10)) found += z != nullptr;
  EXPECT_EQ(found, 0);
  // A zombie whose collider touches the sphere but stands outside the radius is not produced.
  KT::KT_Zombie* edge = Zombie({5.1f, 0, 0});
  manager->AddZombie(edge);
  bg::Physics::SyncTransforms();
  bool produced = false;
  for (KT::KT_Zombie* z : manager->GetRangeZombie({0, 0, 0}, 5, 32)) produced = produced || z == edge;
  EXPECT_FALSE(produced);
}

TEST_F(DefenceWorld, TheNthKillWinsTheTideAndClearedZombiesAreNotKills) {
  ASSERT_TRUE(player_test::SetField(manager, "m_ZombieTideCount", 3));
  ASSERT_TRUE(player_test::SetField(base, "m_WallMaxHP", 10.0f));
  manager->BeginTide();
  manager->StopAllRoutines();  // the spawning's pace is not what this checks
  KT::KT_Zombie* a = Zombie({0, 0, 0});
  KT::KT_Zombie* b = Zombie({1, 0, 0});
  KT::KT_Zombie* c = Zombie({2, 0, 0});
  for (KT::KT_Zombie* z : {a, b, c}) {
    z->AttackType = KT::ZombieAttackType::Wall;
    manager->AddZombie(z);
  }
  manager->AddZombie(a);  // listed once
  EXPECT_EQ(manager->LiveCount(), 3);
  // One listed and cleared (a lost fight's sweep) is no kill.
  KT::KT_Zombie* swept = Zombie({3, 0, 0});
  manager->AddZombie(swept);
  manager->RemoveZombie(swept);
  manager->RemoveZombie(swept);  // not listed any more: nothing happens
  swept->Death();
  EXPECT_EQ(manager->KillCount(), 0);
  // The wall nearly down does not stop the last kill from winning.
  for (int i = 0; i < 9; ++i) a->Attack();
  EXPECT_FLOAT_EQ(base->WallHP(), 1.0f);
  a->Death();
  b->Death();
  EXPECT_EQ(won, 0);
  c->Death();
  EXPECT_EQ(won, 1);
  EXPECT_EQ(manager->KillCount(), 3);
  EXPECT_EQ(lost, 0);
}

TEST_F(DefenceWorld, TowersCutTheWallsBlowsButNotTheTrucks) {
  ASSERT_TRUE(player_test::SetField(base, "m_WallMaxHP", 10.0f));
  ASSERT_TRUE(player_test::SetField(base, "m_TruckMaxHP", 10.0f));
  base->SetWallHP();
  base->SetTruckHP();
  base->SetDamageCut(0.5f);
  base->WallDamage(4);
  EXPECT_FLOAT_EQ(base->WallHP(), 8.0f);
  base->TruckDamage(1.2f);
  EXPECT_FLOAT_EQ(base->TruckHP(), 8.8f);
  // A bait's zombie strikes nothing.
  KT::KT_Zombie* z = Zombie({0, 0, 0});
  z->AttackType = KT::ZombieAttackType::Bait;
  z->Attack();
  EXPECT_FLOAT_EQ(base->WallHP(), 8.0f);
  base->WallDamage(16);
  EXPECT_EQ(lost, 1);
  base->WallDamage(16);
  EXPECT_EQ(lost, 1) << "the wall falls once";
}

// A handgun on a stand facing a wall 10 m away, and the pools: no player, so it fires the way
// its muzzle faces.
class PoolWorld : public physics_test::PhysicsFixture {
 protected:
  void SetUp() override {
    PhysicsFixture::SetUp();
    bg::Scheduler::Clear();
    pools = bg::GameObject::Create("PoolManager")->AddComponent<KT::PoolManager>();
    std::vector<bg::PrefabRef> impacts;
    for (const char* name : {"ImpactMetal", "ImpactWood", "ImpactConcrete", "ImpactDrit", "ImpactRock", "ImpactFlesh"})
      impacts.push_back(bg::Prefabs::Get(name));
    ASSERT_TRUE(player_test::SetField(pools, "impactPre", impacts));
    bg::GameObject* stand = bg::GameObject::Create("Handgun");
    gun = stand->AddComponent<KT::KT_Gun>();
    ASSERT_TRUE(player_test::SetField(gun, "m_BulletPre", bg::Prefabs::Get("HandgunBullet")));
    ASSERT_TRUE(player_test::SetField(gun, "m_Power", 150.0f));
    wall = Box("Wall", {0, 0, 10}, {20, 20, 1});
  }
  void TearDown() override {
    bg::Scheduler::Clear();
    PhysicsFixture::TearDown();
  }
  // Frames of the main loop at 50 a second, as many as `seconds` holds.
  void Run(float seconds) {
    for (int i = 0; i < static_cast<int>(seconds * 50); ++i) {
      bg::Time::deltaTime = bg::Time::fixedDeltaTime;
      bg::Time::time += bg::Time::fixedDeltaTime;
      bg::World::Get().RunStarts();
      Steps(1);
      bg::World::Get().RunUpdate();
      bg::Scheduler::Advance(bg::Time::fixedDeltaTime);
      bg::World::Get().RunLateUpdate();
      bg::World::Get().FlushDestroyed();
    }
  }
  KT::PoolManager* pools = nullptr;
  KT::KT_Gun* gun = nullptr;
  bg::GameObject* wall = nullptr;
};

TEST_F(PoolWorld, TheHandgunsRoundsAndTheirImpactsComeBackForTheNextShots) {
  bg::Physics::SyncTransforms();
  gun->Shoot();
  Run(0.1f);
  // A round and its impact on the wall: two copies made.
  EXPECT_EQ(pools->createdCount(), 2);
  Run(6);
  EXPECT_EQ(pools->pooledCount(), 2) << "the round and the impact are back";
  gun->Shoot();
  // The one pooled round was taken: the kind's list is empty, so a second shot makes a copy.
  gun->Shoot();
  Run(6);
  EXPECT_EQ(pools->createdCount(), 4) << "one round reused, one new; one impact reused, one new";
  for (int i = 0; i < 10; ++i) {
    gun->Shoot();
    Run(i % 2 ? 0.05f : 0.5f);
    gun->Shoot();
    Run(6);
  }
  EXPECT_EQ(pools->createdCount(), 4) << "warm pools make nothing more";
}

TEST_F(PoolWorld, AnImpactStuckToWhatIsDestroyedDoesNotComeBack) {
  const struct {
    bool destroyed;
    int madeOnTheNextShot;
  } cases[] = {{false, 0}, {true, 1}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.destroyed ? "destroyed" : "standing");
    bg::GameObject* target = Box("Target", {0, 0, 5}, {2, 2, 0.5f});
    bg::Physics::SyncTransforms();
    gun->Shoot();
    Run(1);
    if (c.destroyed) bg::Destroy(target);
    Run(6);
    if (!c.destroyed) bg::Destroy(target);
    Run(0.1f);
    const int made = pools->createdCount();
    gun->Shoot();
    Run(0.1f);
    EXPECT_EQ(pools->createdCount() - made, c.madeOnTheNextShot);
    Run(6);
  }
}

}  // namespace

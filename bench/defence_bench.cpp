// The heaviest tide: the real city headless with a horde of N zombies on the plain and at the wall
// (their logic, the crowd, the animators, physics sync), the gatling firing from the drone with its
// projectiles, impacts and pools, and a bomb run's range query every second. Reports the CPU per
// frame and the heap allocations per frame once the pools are warm.
#include <benchmark/benchmark.h>

#include "alloc_count.h"
#include "bench_assets.h"

#include <atomic>
#include <cstdlib>
#include <new>
#include <string>

#include <glm/gtc/quaternion.hpp>

#include "core/KT_SpeakData.h"
#include "defence/KT_DroneGun.h"
#include "defence/KT_Zombie.h"
#include "defence/ZombieManager.h"
#include "platform/anim/animation.h"
#include "platform/audio/audio_clip.h"
#include "platform/log/log.h"
#include "platform/nav/nav_agent.h"
#include "platform/nav/navigation.h"
#include "platform/physics/physics.h"
#include "platform/scene/scene_manager.h"
#include "platform/scene/world.h"
#include "platform/time/random.h"
#include "platform/time/scheduler.h"
#include "platform/time/time.h"
#include "player/KT_CharacterMovement.h"
#include "player/KT_CharacterWeapon.h"
#include "services/PoolManager.h"

namespace {

void BM_DefenceTide(benchmark::State& state) {
  const int count = static_cast<int>(state.range(0));
  LoadGameAssetsOnce();
  bg::log::SetMinLevel(bg::log::Level::Error);
  bg::Random::Seed(7);
  bg::World::Get().SetRunning(true);
  if (!bg::SceneManager::LoadSceneNow("city")) {
    state.SkipWithError("city did not load");
    return;
  }
  constexpr float dt = 1.0f / 60.0f;
  auto frame = [] {
    bg::Time::deltaTime = dt;
    bg::Time::time += dt;
    bg::World::Get().RunStarts();
    bg::Time::fixedDeltaTime = dt;
    bg::World::Get().RunFixedUpdate();
    bg::Physics::Step(dt);
    bg::World::Get().RunUpdate();
    bg::Scheduler::Advance(dt);
    bg::Navigation::Update(dt);
    bg::Animation::EvaluateAll(dt);
    bg::World::Get().RunLateUpdate();
    bg::Physics::SyncTransforms();
    bg::World::Get().FlushDestroyed();
  };
  frame();
  KT::ZombieManager* zombies = KT::ZombieManager::Instance();
  // Half the horde at the wall, half still on the plain.
  for (int i = 0; i < count; ++i) zombies->SpawnTideZombie();
  int n = 0;
  for (auto& [k, z] : zombies->Zombies())
    if (z && n++ % 2 == 0) z->Agent()->Warp(glm::vec3(bg::Random::Range(-40.0f, 40.0f), 0, 27.0f));
  // The player in the drone above the wall, looking down at the horde, the gatling in hand.
  KT::KT_CharacterMovement* body = KT::KT_CharacterMovement::Instance();
  body->ConnectDrone(true);
  body->transform()->SetPositionAndRotation(glm::vec3(0, 16, 34), glm::quatLookAtLH(glm::normalize(glm::vec3(0, -0.4f, 1)), glm::vec3(0, 1, 0)));
  KT::KT_CharacterWeapon* holder = KT::KT_CharacterWeapon::Instance();
  holder->EquipWeapon(5);
  auto* gun = dynamic_cast<KT::KT_DroneGun*>(holder->WeaponAt(5));
  if (!gun) {
    state.SkipWithError("no gun in drone slot 5");
    return;
  }
  // Ten seconds at the measured pace fill the pools with what the busiest moment needs.
  for (int i = 0; i < 600; ++i) {
    if (i % 6 == 0) gun->Shoot();
    if (i % 60 == 0)
      for (KT::KT_Zombie* z : zombies->GetRangeZombie(glm::vec3(0, 0, 27), 5, 10)) benchmark::DoNotOptimize(z);
    frame();
  }
  const long before = AllocationCount();
  int64_t frames = 0;
  for (auto _ : state) {
    if (frames % 6 == 0) gun->Shoot();
    if (frames % 60 == 0)
      for (KT::KT_Zombie* z : zombies->GetRangeZombie(glm::vec3(0, 0, 27), 5, 10)) benchmark::DoNotOptimize(z);
    frame();
    ++frames;
  }
  state.counters["allocations per frame"] = double(AllocationCount() - before) / double(std::max<int64_t>(frames, 1));
  state.counters["zombies"] = zombies->LiveCount();
  bg::Scheduler::Clear();
  bg::Navigation::Clear();
  bg::World::Get().Clear();
  bg::World::Get().SetRunning(false);
  bg::log::SetMinLevel(bg::log::Level::Info);
}
BENCHMARK(BM_DefenceTide)->Arg(150)->Arg(300)->Unit(benchmark::kMicrosecond)->Iterations(600);

}  // namespace

// Physics step cost: 200 bodies falling onto a floor and 200 at rest (asleep on it).
#include <benchmark/benchmark.h>

#include "platform/physics/collider.h"
#include "platform/physics/physics.h"
#include "platform/physics/rigidbody.h"
#include "platform/scene/world.h"

namespace {

// Sets crates in a grid, 20 to a row and 1.5 m apart, over a floor whose top is at y = 0. Crate 45
// is place 5 of row 2: x = -7.5, z = -4.5, and 0.2 m higher than row 0. The world is cleared
// first, so a benchmark can call this again midway.
void Layout(int bodies, float dropHeight) {
  bg::World::Get().Clear();
  bg::GameObject* floor = bg::GameObject::Create("floor");
  floor->transform()->SetPosition({0, -0.5f, 0});
  floor->AddComponent<bg::BoxCollider>()->size = {60, 1, 60};
  for (int i = 0; i < bodies; ++i) {
    bg::GameObject* go = bg::GameObject::Create("crate");
    go->layer = bg::LayerMask::NameToLayer("Item");
    go->transform()->SetPosition({(i % 20) * 1.5f - 15.0f, dropHeight + (i / 20) * 0.1f, (i / 20) * 1.5f - 7.5f});
    go->AddComponent<bg::BoxCollider>()->size = {0.5f, 0.5f, 0.5f};
    go->AddComponent<bg::Rigidbody>();
  }
}

void BM_PhysicsStep_Falling(benchmark::State& state) {
  const int bodies = static_cast<int>(state.range(0));
  Layout(bodies, 40.0f);  // 40 m up: still falling after every step measured below
  bg::Physics::Step(0.02f);
  int steps = 0;
  for (auto _ : state) {
    bg::Physics::Step(0.02f);
    // 100 steps of 0.02 s are 2 s, a fall of about 20 m under earth gravity, half the drop height.
    if (++steps == 100) {  // start over before they land
      state.PauseTiming();
      Layout(bodies, 40.0f);
      bg::Physics::Step(0.02f);
      steps = 0;
      state.ResumeTiming();
    }
  }
  bg::World::Get().Clear();
}
BENCHMARK(BM_PhysicsStep_Falling)->Arg(200)->Unit(benchmark::kMicrosecond);

void BM_PhysicsStep_Resting(benchmark::State& state) {
  const int bodies = static_cast<int>(state.range(0));
  // 0.25 m is half a crate, so row 0 starts touching the floor and row 9 starts 0.9 m above that.
  Layout(bodies, 0.25f);
  for (int i = 0; i < 300; ++i) bg::Physics::Step(0.02f);  // settle and fall asleep
  for (auto _ : state) bg::Physics::Step(0.02f);
  bg::World::Get().Clear();
}
BENCHMARK(BM_PhysicsStep_Resting)->Arg(200)->Unit(benchmark::kMicrosecond);

void BM_Raycast_200Bodies(benchmark::State& state) {
  Layout(200, 0.25f);
  bg::Physics::Step(0.02f);
  bg::RaycastHit hit;
  float x = -15;
  for (auto _ : state) {
    // The ray drops from y = 5 along z = 0, the line row 5 stands on, and is long enough to reach
    // the floor between crates.
    benchmark::DoNotOptimize(bg::Physics::Raycast({x, 5, 0}, {0, -1, 0}, hit, 10.0f));
    x = x > 15 ? -15 : x + 0.37f;
  }
  bg::World::Get().Clear();
}
BENCHMARK(BM_Raycast_200Bodies);

}  // namespace

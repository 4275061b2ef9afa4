// Navigation costs: the crowd's update per frame with 100 to 500 agents, and a navmesh build for a
// city-sized layout. BM_NavMeshBuild_City builds from CityLayout(); when the city scene lands,
// point it at the loaded scene instead (load "city", then Navigation::Build()).
#include <benchmark/benchmark.h>

#include <cmath>

#include "platform/nav/nav_agent.h"
#include "platform/nav/navigation.h"
#include "platform/physics/collider.h"
#include "platform/physics/layers.h"
#include "platform/scene/world.h"

namespace {

void Box(const char* name, glm::vec3 pos, glm::vec3 size, float yaw = 0) {
  bg::GameObject* go = bg::GameObject::Create(name);
  go->layer = bg::LayerMask::NameToLayer("Building");
  go->transform()->SetPosition(pos);
  go->transform()->SetEulerAngles({0, yaw, 0});
  go->AddComponent<bg::BoxCollider>()->size = size;
}

// A 200 m x 200 m ground with about 150 boxes: an outer wall, buildings in blocks, tables.
void CityLayout() {
  bg::World::Get().Clear();
  Box("ground", {0, -0.5f, 0}, {200, 1, 200});
  for (int side = 0; side < 4; ++side) {  // the fortified wall, in segments with gates
    for (int i = 0; i < 9; ++i) {
      const float along = -80.0f + i * 20.0f;
      const glm::vec3 p = side < 2 ? glm::vec3(along, 2, side == 0 ? -90.0f : 90.0f)
                                   : glm::vec3(side == 2 ? -90.0f : 90.0f, 2, along);
      Box("wall", p, side < 2 ? glm::vec3(16, 4, 1) : glm::vec3(1, 4, 16));
    }
  }
  int n = 36;
  for (int bx = -3; bx <= 3 && n < 120; ++bx)
    for (int bz = -3; bz <= 3 && n < 120; ++bz, ++n)
      Box("building", {bx * 24.0f + 3, 3, bz * 24.0f - 2}, {8 + (n % 3) * 3.0f, 6, 6 + (n % 4) * 2.0f}, (n % 5) * 9.0f);
  for (int i = 0; n < 150; ++i, ++n) Box("table", {-30.0f + (i % 10) * 6.0f, 0.4f, 40.0f + (i / 10) * 5.0f}, {2, 0.8f, 1});
}

void BM_NavMeshBuild_City(benchmark::State& state) {
  CityLayout();
  bg::Navigation::SetCacheFolder("");  // measure the build, never the cache
  for (auto _ : state) {
    if (!bg::Navigation::Build()) state.SkipWithError("navmesh build failed");
  }
  state.counters["polygons"] = bg::Navigation::lastBuild().polygons;
  bg::World::Get().Clear();
  bg::Navigation::Clear();
}
BENCHMARK(BM_NavMeshBuild_City)->Unit(benchmark::kMillisecond)->Iterations(3);

// A 160 m square of flat ground with its navmesh, and `count` agents in rows of 25 at its west end.
std::vector<bg::NavAgent*> GroundWithAgents(int count, const char* name) {
  bg::World::Get().Clear();
  bg::GameObject* ground = bg::GameObject::Create("ground");
  ground->transform()->SetPosition({0, -0.5f, 0});
  ground->AddComponent<bg::BoxCollider>()->size = {160, 1, 160};
  bg::Navigation::SetCacheFolder("");
  bg::Navigation::Build();
  std::vector<bg::NavAgent*> agents;
  for (int i = 0; i < count; ++i) {
    bg::GameObject* go = bg::GameObject::Create(name);
    go->transform()->SetPosition({-70.0f + (i % 25) * 1.2f, 0, -30.0f + (i / 25) * 1.2f});
    agents.push_back(go->AddComponent<bg::NavAgent>());
  }
  return agents;
}

void BM_CrowdUpdate(benchmark::State& state) {
  const int count = static_cast<int>(state.range(0));
  const bool avoidance = state.range(1) != 0;
  std::vector<bg::NavAgent*> agents = GroundWithAgents(count, "zombie");
  for (bg::NavAgent* a : agents) {
    a->obstacleAvoidance = avoidance;
    a->radius = 0.4f;
  }
  bg::Navigation::Update(1.0f / 30.0f);
  for (int i = 0; i < count; ++i) agents[i]->SetDestination({60.0f - (i % 25) * 1.2f, 0, 20.0f - (i / 25) * 1.0f});
  int frames = 0;
  for (auto _ : state) {
    bg::Navigation::Update(1.0f / 30.0f);
    if (++frames == 600) {  // turn the horde round before it arrives
      state.PauseTiming();
      for (int i = 0; i < count; ++i) agents[i]->SetDestination(-agents[i]->destination());
      frames = 0;
      state.ResumeTiming();
    }
  }
  bg::World::Get().Clear();
  bg::Navigation::Clear();
}
BENCHMARK(BM_CrowdUpdate)
    ->ArgsProduct({{100, 300, 500}, {0, 1}})
    ->ArgNames({"agents", "avoidance"})
    ->Unit(benchmark::kMicrosecond);

// Truck chasers set their destination to a moving target every frame.
void BM_CrowdChaseEveryFrame(benchmark::State& state) {
  const int count = static_cast<int>(state.range(0));
  std::vector<bg::NavAgent*> agents = GroundWithAgents(count, "chaser");
  for (bg::NavAgent* a : agents) {
    a->obstacleAvoidance = false;
    a->speed = 6;
  }
  bg::Navigation::Update(1.0f / 30.0f);
  float t = 0;
  for (auto _ : state) {
    t += 1.0f / 30.0f;
    const glm::vec3 truck(40.0f * std::sin(t * 0.2f), 0, 40.0f * std::cos(t * 0.2f));
    for (bg::NavAgent* a : agents) a->SetDestination(truck);
    bg::Navigation::Update(1.0f / 30.0f);
  }
  bg::World::Get().Clear();
  bg::Navigation::Clear();
}
BENCHMARK(BM_CrowdChaseEveryFrame)->Arg(100)->Arg(300)->Unit(benchmark::kMicrosecond);

}  // namespace

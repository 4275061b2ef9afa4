// CPU cost of survivors: one survivor's creation work (without the frames the routine waits) and a
// whole day's roster, with the real body templates and bag objects; and the frame of a city with
// many survivors walking their routes at once.
#include <benchmark/benchmark.h>

#include "bench_assets.h"

#include <string>
#include <vector>

#include "base/BaseManager.h"
#include "core/DayManager.h"
#include "core/KT_SpeakData.h"
#include "platform/anim/animation.h"
#include "platform/audio/audio_clip.h"
#include "platform/nav/nav_agent.h"
#include "platform/nav/navigation.h"
#include "platform/physics/physics.h"
#include "platform/scene/scene_manager.h"
#include "platform/time/scheduler.h"
#include "platform/scene/transform.h"
#include "platform/log/log.h"
#include "platform/scene/gameobject.h"
#include "platform/scene/world.h"
#include "platform/time/random.h"
#include "survivors/DocumentManager.h"
#include "survivors/KT_Survivor.h"
#include "survivors/SurvivorFactory.h"
#include "survivors/SurvivorManager.h"

namespace {

struct SurvivorStage {
  KT::DayManager* days;
  KT::SurvivorManager* manager;
  explicit SurvivorStage(int day) {
    bg::log::SetQuiet(true);
    bg::World::Get().SetRunning(true);
    bg::Random::Seed(99);
    days = bg::GameObject::Create("DayManager")->AddComponent<KT::DayManager>();
    days->SetDay(day);
    bg::GameObject::Create("DocumentManager")->AddComponent<KT::DocumentManager>();
    manager = bg::GameObject::Create("SurvivorManager")->AddComponent<KT::SurvivorManager>();
    KT::SurvivorFactory::SetUp(*manager);
  }
  ~SurvivorStage() {
    bg::World::Get().Clear();
    bg::World::Get().SetRunning(false);
    bg::log::SetQuiet(false);
  }
};

void BM_CreateOneSurvivor(benchmark::State& state) {
  SurvivorStage stage(static_cast<int>(state.range(0)));
  for (auto _ : state) {
    if (stage.manager->TodayData().empty()) stage.manager->PlanDay(stage.days->Day());
    KT::KT_Survivor* s = stage.manager->CreateSurvivorNow();
    benchmark::DoNotOptimize(s);
    state.PauseTiming();
    bg::Destroy(s->gameObject());
    bg::World::Get().FlushDestroyed();
    state.ResumeTiming();
  }
}
BENCHMARK(BM_CreateOneSurvivor)->Arg(2)->Arg(6)->Unit(benchmark::kMicrosecond);

void BM_DayRoster(benchmark::State& state) {
  SurvivorStage stage(static_cast<int>(state.range(0)));
  int64_t made = 0;
  for (auto _ : state) {
    stage.manager->PlanDay(stage.days->Day());
    std::vector<KT::KT_Survivor*> roster;
    while (!stage.manager->TodayData().empty()) roster.push_back(stage.manager->CreateSurvivorNow());
    made += static_cast<int64_t>(roster.size());
    state.PauseTiming();
    for (KT::KT_Survivor* s : roster) bg::Destroy(s->gameObject());
    bg::World::Get().FlushDestroyed();
    state.ResumeTiming();
  }
  state.counters["survivors/day"] = benchmark::Counter(static_cast<double>(made), benchmark::Counter::kAvgIterations);
}
BENCHMARK(BM_DayRoster)->Arg(5)->Arg(9)->Unit(benchmark::kMillisecond);


// ---- survivors walking the city's routes -------------------------------------------------------------

// The real city with `count` survivors made as on day 4, each walking its round of the
// checkpoint's places (queue, bag place, check, a Block stand, the quarantine pen, the liquidation
// yard) over the navmesh. One iteration is one frame at 30 frames a second: the survivors' own
// behaviour (faces, sound signs), their walks and turns, the crowd, the animators and the physics
// sync of their colliders, with everything else the city runs in a frame.
void BM_SurvivorsWalkingTheCity(benchmark::State& state) {
  const int count = static_cast<int>(state.range(0));
  LoadGameAssetsOnce();
  bg::log::SetMinLevel(bg::log::Level::Error);
  bg::Random::Seed(7);
  bg::World::Get().SetRunning(true);
  if (!bg::SceneManager::LoadSceneNow("city")) {
    state.SkipWithError("city did not load");
    return;
  }
  constexpr float dt = 1.0f / 30.0f;
  auto frame = [] {
    bg::World::Get().RunStarts();
    bg::Scheduler::Advance(dt);
    bg::Navigation::Update(dt);
    bg::Animation::EvaluateAll(dt);
    bg::Physics::SyncTransforms();
  };
  frame();
  KT::SurvivorManager* manager = KT::SurvivorManager::Instance();
  KT::DayManager* days = KT::DayManager::Instance();
  KT::BaseManager* base = KT::BaseManager::Instance();
  // The day's own arrivals are held back: the benchmark brings its own.
  for (int i = 0; i < 30 && manager->TodayCount() == 0; ++i) frame();
  manager->StopAllRoutines();
  days->SetDay(4);

  std::vector<glm::vec3> round = {manager->PlaceBag()->position(), manager->Check()->position(),
                                  manager->Quarantine()->position(), manager->Liquidation()->position()};
  struct Walker {
    KT::KT_Survivor* s;
    std::vector<glm::vec3> places;
    size_t next = 0;
  };
  std::vector<Walker> walkers;
  for (int i = 0; i < count; ++i) {
    if (manager->TodayData().empty()) manager->PlanDay(4);
    KT::KT_Survivor* s = manager->CreateSurvivorNow();
    if (!s) break;
    Walker w{s, {manager->GetQueuePosition(i % 12).Position}};
    w.places.insert(w.places.end(), round.begin(), round.end());
    w.places.push_back(base->SurvivorStands()[i % base->SurvivorStands().size()]->position());
    // Spread over the round, so the walkers are everywhere at once.
    w.next = static_cast<size_t>(i) % w.places.size();
    s->Agent()->Warp(w.places[(w.next + w.places.size() - 1) % w.places.size()]);
    walkers.push_back(std::move(w));
  }
  frame();
  int64_t frames = 0;
  for (auto _ : state) {
    for (Walker& w : walkers)
      if (!w.s->IsWalking()) {
        w.s->MoveToTarget(w.places[w.next]);
        w.next = (w.next + 1) % w.places.size();
      }
    frame();
    ++frames;
  }
  int walking = 0, shortWalks = 0;
  for (Walker& w : walkers) {
    walking += w.s->IsWalking();
    shortWalks += w.s->ShortWalks();
  }
  state.counters["walks ended short"] = shortWalks;
  state.counters["survivors"] = static_cast<double>(walkers.size());
  state.counters["walking at the end"] = walking;
  bg::Scheduler::Clear();
  bg::Navigation::Clear();
  bg::World::Get().Clear();
  bg::World::Get().SetRunning(false);
  bg::log::SetMinLevel(bg::log::Level::Info);
}
BENCHMARK(BM_SurvivorsWalkingTheCity)->Arg(0)->Arg(30)->Arg(100)->Unit(benchmark::kMicrosecond)->Iterations(900);

}  // namespace

// CPU cost of making survivors: one survivor's creation work (without the frames the routine
// waits) and a whole day's roster, with the real body templates and bag objects.
#include <benchmark/benchmark.h>

#include "core/DayManager.h"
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

}  // namespace

// The open tablet's per-frame CPU cost in the real city at 1920x1080, with a generated survivor
// and marks in all three categories: laying out every canvas (the HUD under the tablet included)
// and building the vertices the UI's GL pass uploads, on the inspection tab (0) and the symptom
// guide (1). The closed tablet's layout is there to compare with.
#include <benchmark/benchmark.h>

#include "bench_assets.h"

#include <string>

#include "core/DayManager.h"
#include "core/KT_SpeakData.h"
#include "platform/audio/audio_clip.h"
#include "platform/input/input.h"
#include "platform/log/log.h"
#include "platform/nav/navigation.h"
#include "platform/scene/gameobject.h"
#include "platform/scene/scene_manager.h"
#include "platform/scene/world.h"
#include "platform/ui/render/draw_list.h"
#include "platform/ui/ui.h"
#include "platform/ui/visibility_group.h"
#include "survivors/KT_Survivor.h"
#include "survivors/SurvivorManager.h"
#include "ui/KT_TabletPanel.h"
#include "ui/tablet/KT_TabletPartPanel.h"
#include "ui/tablet/KT_UIButton.h"

namespace {

struct OpenTablet {
  KT::KT_TabletPanel* tablet = nullptr;
  explicit OpenTablet(int tab, bool open = true) {
    LoadGameAssetsOnce();
    bg::log::SetMinLevel(bg::log::Level::Error);
    bg::Input::SetScreenSize({1920, 1080});
    if (!bg::SceneManager::LoadSceneNow("city")) return;
    tablet = KT::KT_TabletPanel::Instance();
    // The tabs hand themselves over when they start; no frame runs here, so they are handed over now.
    for (KT::KT_TabletPartPanel* part : bg::World::Get().FindObjectsOfType<KT::KT_TabletPartPanel>()) tablet->AddTab(part);
    KT::DayManager::Instance()->SetDay(2);
    KT::SurvivorManager* survivors = KT::SurvivorManager::Instance();
    survivors->PlanDay(2);
    if (KT::KT_Survivor* s = survivors->CreateSurvivorNow()) {
      s->AddNotInfector(KT::NotInfector::Frekles);
      s->AddPossibleInfector(KT::PossibleInfector::Cough);
      s->AddDefiniteInfector(KT::DefiniteInfector::BiteMark);
      s->SetIsCheckTemperature(true);
      tablet->SetSurvivor(s);
    }
    for (int i = 0; i < 2; ++i) tablet->SetButtonInteractable(i, true);
    tablet->SetCurrentBtn(tablet->TabButton(tab));
    if (open) {
      tablet->Open();
      // No clock runs here: the opening fade is taken as done.
      tablet->Root()->GetComponent<bg::VisibilityGroup>()->SetVisible(true);
    }
    bg::UI::LayoutAll();
    bg::UI::BuildDrawList();  // glyphs rasterised once, as in the first frame
  }
  ~OpenTablet() {
    bg::World::Get().Clear();
    bg::Navigation::Clear();
    bg::log::SetMinLevel(bg::log::Level::Info);
  }
};

void BM_TabletLayout(benchmark::State& state) {
  OpenTablet t(int(state.range(0)), state.range(1) != 0);
  if (!t.tablet) state.SkipWithError("city did not load");
  for (auto _ : state) bg::UI::LayoutAll();
}
BENCHMARK(BM_TabletLayout)->ArgNames({"tab", "open"})->Args({0, 1})->Args({1, 1})->Args({0, 0})
    ->Unit(benchmark::kMicrosecond);

void BM_TabletBuildDrawList(benchmark::State& state) {
  OpenTablet t(int(state.range(0)), state.range(1) != 0);
  if (!t.tablet) state.SkipWithError("city did not load");
  size_t vertices = 0;
  for (auto _ : state) vertices = bg::UI::BuildDrawList().vertices().size();
  state.counters["vertices"] = double(vertices);
}
BENCHMARK(BM_TabletBuildDrawList)->ArgNames({"tab", "open"})->Args({0, 1})->Args({1, 1})->Args({0, 0})
    ->Unit(benchmark::kMicrosecond);

}  // namespace

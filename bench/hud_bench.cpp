// The HUD's per-frame CPU cost with every element up at once: the whole control layer (walking
// controls, action buttons lit, five hand slots, the Next button ringed by the guide, the
// auto-supply switch), the money and day labels, a notice, a speech bubble and eight pointers
// (half pinned to the screen's edge). Measured as the game runs it: the panels' updates, the
// layout with touch routing, and the vertices for the GL pass.
#include <benchmark/benchmark.h>

#include <string>

#include "core/GameEvents.h"
#include "core/KT_SpeakData.h"
#include "platform/input/input.h"
#include "platform/log/log.h"
#include "platform/render/camera.h"
#include "platform/scene/gameobject.h"
#include "platform/scene/prefab.h"
#include "platform/scene/world.h"
#include "platform/time/scheduler.h"
#include "platform/ui/canvas.h"
#include "platform/ui/render/draw_list.h"
#include "platform/ui/ui.h"
#include "ui/KT_ControllerPanel.h"
#include "ui/KT_MessagePanel.h"
#include "ui/KT_TargetIconPanel.h"
#include "ui/KT_TutorialPanel.h"

namespace {

using KT::ETCButtonType;

struct FullHud {
  FullHud() {
    bg::log::SetMinLevel(bg::log::Level::Error);
    bg::Input::SetScreenSize({1920, 1080});
    bg::World::Get().SetRunning(true);
    auto* cam = bg::GameObject::Create("Main Camera")->AddComponent<bg::Camera>();
    cam->gameObject()->tag = "MainCamera";
    bg::GameObject* hud = bg::GameObject::Create("HUD");
    hud->AddComponent<bg::Canvas>();
    auto* messages = hud->AddComponent<KT::KT_MessagePanel>();
    auto* icons = hud->AddComponent<KT::KT_TargetIconPanel>();
    for (const char* prefab : {"HudControls", "HudStatus"}) bg::Instantiate(bg::Prefabs::Get(prefab), hud->transform());
    bg::GameObject::Create("Tutorial")->AddComponent<KT::KT_TutorialPanel>();

    KT::GameEvents& events = KT::GameEvents::Get();
    events.MoneyChange.Invoke(12350);
    events.DayChange.Invoke(6);
    events.ButtonShown.Invoke(ETCButtonType::FlashLight, true, "");
    events.ButtonShown.Invoke(ETCButtonType::Use, true, "");
    events.ButtonShown.Invoke(ETCButtonType::Interact, true, "HUD_WEAPON_SCANNER");
    events.ButtonLit.Invoke(ETCButtonType::Sprint, true);
    events.FlashlightModeChange.Invoke(1);
    events.AutoSupplyShown.Invoke(true);
    events.RegistryCountChange.Invoke(3);
    for (int slot = 0; slot < KT::KT_ControllerPanel::WeaponButtonCount; ++slot) events.WeaponButtonShown.Invoke(slot, true);
    events.WeaponSelected.Invoke(1);
    messages->SetMessage("HUD_MESSAGE_SURVIVOR_IN_BLOCK_TEXT", 350, 1e6f);
    KT::KT_SpeakData line;
    line.IsTu = true;
    line.SpeakStr = "CAPTAIN_DAY1_0";
    messages->ShowSpeak(line, false);
    for (int i = 0; i < 8; ++i) {
      bg::GameObject* place = bg::GameObject::Create("Place" + std::to_string(i));
      place->transform()->SetPosition({(i - 4) * 3.0f, 0, i % 2 ? 12.0f : -12.0f});  // ahead and behind
      icons->GetTargetIcon(place->transform());
    }
    bg::UI::LayoutAll();
    KT::KT_TutorialPanel::Instance()->SetTutorial([] {}, KT::KT_ControllerPanel::Instance()->NextOneRect(), 90);
    bg::World::Get().RunStarts();
    Frame();
  }
  ~FullHud() {
    bg::World::Get().Clear();
    bg::World::Get().SetRunning(false);
    bg::Scheduler::Clear();
  }
  static size_t Frame() {
    bg::Input::NewFrame();
    bg::World::Get().RunUpdate();
    bg::World::Get().RunLateUpdate();
    bg::UI::LayoutAll();
    bg::UI::ProcessTouches();
    return bg::UI::BuildDrawList().vertices().size();
  }
};

void BM_HudFrameEveryElement(benchmark::State& state) {
  FullHud hud;
  size_t vertices = 0;
  for (auto _ : state) vertices = FullHud::Frame();
  state.counters["vertices"] = double(vertices);
}
BENCHMARK(BM_HudFrameEveryElement)->Unit(benchmark::kMicrosecond);

}  // namespace

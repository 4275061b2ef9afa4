// What interaction costs a frame in the loaded city: the interaction driver's aim (one ray from the
// eyes, the interactable under it, the button told only on a change), and the held piece's update
// (the holder reading the buttons and the thermometer measuring the survivor's values, which it
// does on every 60th frame). The "allocs" counter is heap allocations per frame, counted over the
// timed loop: the aim must make none.
#include <benchmark/benchmark.h>

#include "alloc_count.h"
#include "bench_assets.h"

#include <atomic>
#include <cstdlib>
#include <new>
#include <string>

#include "core/KT_SpeakData.h"
#include "platform/audio/audio_clip.h"
#include "platform/log/log.h"
#include "platform/nav/navigation.h"
#include "platform/physics/physics.h"
#include "platform/scene/gameobject.h"
#include "platform/scene/scene_manager.h"
#include "platform/scene/transform.h"
#include "platform/scene/world.h"
#include "platform/time/time.h"
#include "player/KT_CharacterInteract.h"
#include "player/KT_CharacterMovement.h"
#include "player/KT_CharacterWeapon.h"
#include "player/KT_TemperaturePulse.h"
#include "player/KT_Weapon.h"

namespace {

bool LoadCity() {
  LoadGameAssetsOnce();
  bg::log::SetMinLevel(bg::log::Level::Error);
  if (!bg::SceneManager::LoadSceneNow("city")) return false;
  bg::World::Get().RunUpdate();  // wakes and starts everything once
  bg::Physics::SyncTransforms();
  return true;
}

void Unload() {
  bg::Navigation::Clear();
  bg::World::Get().Clear();
  bg::log::SetMinLevel(bg::log::Level::Info);
}

// The player at the booth's shelf, facing a pick-up (something to aim at), or facing the wall.
void Face(bool atPickUp) {
  KT::KT_CharacterMovement* body = KT::KT_CharacterMovement::Instance();
  bg::GameObject* shelfObj = bg::World::Get().Find("PickUps");
  bg::Transform* shelf = shelfObj ? shelfObj->transform() : nullptr;
  if (!body || !shelf) return;
  bg::Transform* pickUp = shelf->Find("Scanner");
  if (pickUp) pickUp->gameObject()->SetActive(true);
  const glm::vec3 target = pickUp ? pickUp->position() : shelf->position();
  // Feet on the floor a metre in front of the pick-up.
  body->transform()->SetPosition(glm::vec3(target.x, 0.0f, target.z + 1.0f));
  body->transform()->SetForward(atPickUp ? glm::vec3(0, 0, -1) : glm::vec3(1, 0, 0));
  if (bg::Transform* pivot = body->FPTRans()) pivot->SetLocalEulerAngles({atPickUp ? 30.0f : 0.0f, 0, 0});
  bg::Physics::SyncTransforms();
}

void BM_AimQuery(benchmark::State& state) {
  if (!LoadCity()) {
    state.SkipWithError("city did not load");
    return;
  }
  Face(state.range(0) == 1);
  KT::KT_CharacterInteract* aim = KT::KT_CharacterInteract::Instance();
  aim->Update();
  const long before = AllocationCount();
  for (auto _ : state) {
    aim->Update();
    benchmark::DoNotOptimize(aim->AimedTarget());
  }
  state.counters["allocs"] =
      benchmark::Counter(static_cast<double>(AllocationCount() - before), benchmark::Counter::kAvgIterations);
  state.SetLabel(aim->AimedTarget() ? "aimed at a pick-up" : "aimed at nothing usable");
  Unload();
}
BENCHMARK(BM_AimQuery)->Arg(1)->Arg(0)->Unit(benchmark::kMicrosecond);

void BM_HeldThermometerUpdate(benchmark::State& state) {
  if (!LoadCity()) {
    state.SkipWithError("city did not load");
    return;
  }
  Face(true);
  KT::KT_CharacterWeapon* holder = KT::KT_CharacterWeapon::Instance();
  holder->PickUpWeapon(2);
  holder->EquipWeapon(2);
  auto* thermometer = dynamic_cast<KT::KT_TemperaturePulse*>(holder->Weapon());
  if (!thermometer) {
    state.SkipWithError("no thermometer in slot 2");
    Unload();
    return;
  }
  thermometer->UseStart();
  const long before = AllocationCount();
  for (auto _ : state) {
    ++bg::Time::frameCount;
    holder->Update();
  }
  state.counters["allocs"] =
      benchmark::Counter(static_cast<double>(AllocationCount() - before), benchmark::Counter::kAvgIterations);
  Unload();
}
BENCHMARK(BM_HeldThermometerUpdate)->Unit(benchmark::kMicrosecond);

}  // namespace

// Cost of animating a zombie tide: 300 animators evaluated and handed to their meshes per frame.
#include <benchmark/benchmark.h>

#include <vector>

#include "platform/anim/animation.h"
#include "platform/anim/animator.h"
#include "platform/anim/pose_receiver.h"
#include "platform/scene/world.h"

namespace {

// Stands in for the skinned mesh: copies the pose as the renderer would.
struct MeshStandIn : bg::Component, bg::IPoseReceiver {
  bg::Pose pose{};
  void SetPose(const bg::Pose& p) override { pose = p; }
};

void Tide(benchmark::State& state, const char* controller) {
  const int count = int(state.range(0));
  std::vector<bg::Animator*> animators;
  for (int i = 0; i < count; ++i) {
    bg::GameObject* go = bg::GameObject::Create("zombie");
    go->transform()->SetLocalScale(glm::vec3(1.0f + 0.5f * float(i % 11) / 10.0f));
    auto* a = go->AddComponent<bg::Animator>();
    a->SetController(controller);
    bg::GameObject::Create("body", go->transform())->AddComponent<MeshStandIn>();
    a->SetFloat("Speed", 1);
    animators.push_back(a);
  }
  int frame = 0;
  for (auto _ : state) {
    // A third of the horde has reached the wall and strikes, the rest walks up.
    if (frame++ % 120 == 0)
      for (int i = 0; i < count; ++i) {
        if (bg::AnimatorControllers::Get(controller)->ParameterIndex("Zombie") >= 0) animators[i]->SetBool("Zombie", true);
        animators[i]->SetBool("Attack", i % 3 == 0);
      }
    bg::Animation::EvaluateAll(1.0f / 60.0f);
    bg::Animation::PushAll();
  }
  state.SetItemsProcessed(state.iterations() * count);
  bg::World::Get().Clear();
}

void BM_ZombieTide(benchmark::State& state) { Tide(state, "Zombie"); }
BENCHMARK(BM_ZombieTide)->Arg(300)->Unit(benchmark::kMicrosecond);

// Survivors carry the face layer as well; a busy day has a dozen on screen.
void BM_SurvivorCrowd(benchmark::State& state) { Tide(state, "Survivor"); }
BENCHMARK(BM_SurvivorCrowd)->Arg(30)->Unit(benchmark::kMicrosecond);

}  // namespace

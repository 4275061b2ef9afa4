#include "platform/anim/animation.h"

#include <algorithm>
#include <vector>

#include "platform/anim/animator.h"
#include "platform/time/time.h"

namespace bg {
namespace {

// Animators in the order they became active. A slot goes null when one leaves during a pass (an
// event handler may disable or destroy animators), and the list is tidied after the pass.
struct Registry {
  std::vector<Animator*> list;
  int passes = 0;
};

// Never destroyed: an animator that outlives static destruction may still unregister safely.
Registry& R() {
  static Registry* r = new Registry;
  return *r;
}

void Tidy() {
  Registry& r = R();
  if (r.passes == 0) r.list.erase(std::remove(r.list.begin(), r.list.end(), nullptr), r.list.end());
}

template <class F>
void ForEach(F&& f) {
  Registry& r = R();
  ++r.passes;
  const size_t n = r.list.size();  // animators that start during the pass wait for the next frame
  for (size_t i = 0; i < n; ++i) {
    Animator* a = r.list[i];
    if (a && !a->destroyRequested()) f(a);
  }
  --r.passes;
  Tidy();
}

}  // namespace

void Animation::PostUpdate() { EvaluateAll(Time::deltaTime); }
void Animation::PostLateUpdate() { PushAll(); }

void Animation::EvaluateAll(float dt) {
  ForEach([dt](Animator* a) { a->Evaluate(dt); });
}

void Animation::PushAll() {
  ForEach([](Animator* a) { a->PushPose(); });
}

void Animation::Register(Animator* animator) {
  auto& list = R().list;
  if (std::find(list.begin(), list.end(), animator) == list.end()) list.push_back(animator);
}

void Animation::Unregister(Animator* animator) {
  for (Animator*& a : R().list)
    if (a == animator) a = nullptr;
  Tidy();
}

size_t Animation::activeCount() {
  const auto& list = R().list;
  return size_t(std::count_if(list.begin(), list.end(), [](Animator* a) { return a != nullptr; }));
}

}  // namespace bg

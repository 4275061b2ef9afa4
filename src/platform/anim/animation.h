#pragma once
// The Animation subsystem: evaluates every active animator once per frame after Update (before
// LateUpdate, so game code there reads this frame's bones) and hands the poses to their receivers
// after LateUpdate. Headless runs use it as is: nothing here touches the GPU.
#include <cstddef>

#include "platform/app/subsystem.h"

namespace bg {

class Animator;

class Animation : public Subsystem {
 public:
  const char* name() const override { return "Animation"; }
  void PostUpdate() override;
  void PostLateUpdate() override;

  // Evaluates every registered animator by dt seconds of game time.
  static void EvaluateAll(float dt);
  // Hands each changed pose to its receivers.
  static void PushAll();

  // Animators register while active and enabled.
  static void Register(Animator* animator);
  static void Unregister(Animator* animator);
  static size_t activeCount();
};

}  // namespace bg

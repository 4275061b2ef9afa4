#pragma once
// Drives routines, timers and tweens once a frame, after the components' Update.
// Tests without an App advance the clocks and run a pass with Scheduler::Advance(dt).
#include <cstdint>

#include "platform/app/subsystem.h"
#include "platform/time/routine.h"

namespace bg {

class Scheduler : public Subsystem {
 public:
  const char* name() const override { return "Scheduler"; }
  // Seeds Random from --seed, else from the clock.
  bool Init(App& app) override;
  void PostUpdate() override { Tick(); }
  void Shutdown() override { Clear(); }

  // One pass: routines, then timers, then tweens, against the current Time clocks.
  static void Tick();
  // Test helper for a frame without an App: advances the clocks by dt (scaled by Time::timeScale),
  // runs the world's Update, a pass, LateUpdate, and flushes destroyed objects.
  static void Advance(float dt);
  // Drops every routine, timer and tween (end of a run, between tests).
  static void Clear();

  // Routines without a component (owner may be any object or null).
  static RoutineHandle Start(Routine routine, const Object* owner = nullptr);
  static void Stop(RoutineHandle& handle);
  static void StopAllOf(const Object* owner);
  static int RoutineCount();
  static int TimerCount();
  static uint64_t tick();
};

}  // namespace bg

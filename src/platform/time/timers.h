#pragma once
// One-shot delayed calls: after a number of seconds, run an action once.
#include <functional>
#include <memory>

namespace bg {

class Object;

class TimerHandle {
 public:
  TimerHandle() = default;
  // Makes sure the action never runs. Safe on an empty, fired or cancelled handle.
  void Cancel();
  // True until the action ran, was cancelled, or its owner died.
  bool active() const;
  explicit operator bool() const { return active(); }

  struct State;
  explicit TimerHandle(std::weak_ptr<State> state) : m_state(std::move(state)) {}

 private:
  std::weak_ptr<State> m_state;
};

// Runs action once after seconds of game time (scaled), in the Scheduler's pass after Update.
// A zero delay runs in the next pass. When owner is given and gets destroyed first, it never runs.
TimerHandle DelayCall(float seconds, std::function<void()> action, const Object* owner = nullptr);
// The same on the unscaled clock (runs while the game is paused).
TimerHandle DelayCallUnscaled(float seconds, std::function<void()> action, const Object* owner = nullptr);

}  // namespace bg

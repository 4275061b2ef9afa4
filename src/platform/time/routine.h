#pragma once
// Frame-stepped routines as C++20 coroutines. A routine is any function returning `Routine`:
//
//   Routine Walk() {
//     co_await Wait(0.5f);                       // game seconds
//     co_await WaitUntil([&] { return arrived; });
//     co_await NextFrame();
//     co_await TurnAround();                     // another Routine: runs inside this one
//   }
//   m_walk = StartRoutine(Walk());
//
// A started routine runs at once up to its first wait, then the Scheduler resumes it after the
// components' Update once its wait is over (never in the frame it started waiting). Routines of a
// destroyed or deactivated object stop and never run again; stopping a routine that awaits another
// stops that one too.
#include <coroutine>
#include <cstdint>
#include <exception>
#include <type_traits>
#include <functional>
#include <memory>
#include <utility>

namespace bg {

class Object;
class Component;
class Routine;

namespace detail {

struct RoutineWait {
  enum class Kind { None, Seconds, UnscaledSeconds, Until, While, NextFrame, Handle };
  Kind kind = Kind::None;
  double until = 0;             // clock reading at which a seconds wait ends
  std::function<bool()> pred;   // until / while
  uint64_t sinceTick = 0;       // scheduler tick in which the wait began
  std::weak_ptr<void> other;    // an awaited RoutineHandle's entry
};

struct RoutinePromise {
  RoutineWait wait;
  std::coroutine_handle<RoutinePromise> parent;  // the routine awaiting this one
  std::coroutine_handle<RoutinePromise> child;   // the routine this one awaits
  std::exception_ptr error;

  Routine get_return_object();
  std::suspend_always initial_suspend() noexcept { return {}; }
  struct FinalAwaiter {
    bool await_ready() noexcept { return false; }
    // A finished child hands control straight back to the routine that awaited it.
    std::coroutine_handle<> await_suspend(std::coroutine_handle<RoutinePromise> h) noexcept {
      auto parent = h.promise().parent;
      if (parent) return parent;
      return std::noop_coroutine();
    }
    void await_resume() noexcept {}
  };
  FinalAwaiter final_suspend() noexcept { return {}; }
  void return_void() {}
  void unhandled_exception();
};

uint64_t CurrentTick();

}  // namespace detail

// The coroutine type. Owns its frame until started (StartRoutine) or awaited.
class Routine {
 public:
  using promise_type = detail::RoutinePromise;
  using Handle = std::coroutine_handle<promise_type>;

  Routine() = default;
  explicit Routine(Handle h) : m_handle(h) {}
  Routine(Routine&& other) noexcept : m_handle(other.m_handle) { other.m_handle = nullptr; }
  Routine& operator=(Routine&& other) noexcept {
    if (this != &other) {
      Reset();
      m_handle = other.m_handle;
      other.m_handle = nullptr;
    }
    return *this;
  }
  Routine(const Routine&) = delete;
  Routine& operator=(const Routine&) = delete;
  ~Routine() { Reset(); }

  bool valid() const { return static_cast<bool>(m_handle); }
  bool done() const { return !m_handle || m_handle.done(); }
  // Gives the frame away (to the scheduler).
  Handle Release() {
    Handle h = m_handle;
    m_handle = nullptr;
    return h;
  }

  struct Awaiter {
    Handle child;
    Handle parent = nullptr;
    bool await_ready() const noexcept { return !child || child.done(); }
    Handle await_suspend(Handle awaiting) noexcept {
      parent = awaiting;
      parent.promise().child = child;
      child.promise().parent = parent;
      return child;  // run the child now, up to its first wait
    }
    void await_resume() {
      if (!child) return;
      if (parent) parent.promise().child = nullptr;
      child.promise().parent = nullptr;
      if (auto error = std::exchange(child.promise().error, nullptr)) std::rethrow_exception(error);
    }
  };
  // Awaiting a routine runs it inside the awaiting one; the awaiting routine goes on when it ends.
  Awaiter operator co_await() & noexcept { return {m_handle}; }
  Awaiter operator co_await() && noexcept { return {m_handle}; }

 private:
  void Reset() {
    if (m_handle) m_handle.destroy();
    m_handle = nullptr;
  }
  Handle m_handle;
};

// A started routine. Empty handles are fine to stop; running() turns false when it ends or stops.
class RoutineHandle {
 public:
  RoutineHandle() = default;
  explicit RoutineHandle(std::weak_ptr<void> entry) : m_entry(std::move(entry)) {}
  bool running() const;
  bool active() const { return running(); }
  explicit operator bool() const { return running(); }
  void Reset() { m_entry.reset(); }

  // Awaiting a handle waits (at least a frame) until that routine has ended or been stopped.
  struct Awaiter {
    std::weak_ptr<void> entry;
    bool await_ready() const noexcept { return false; }
    void await_suspend(Routine::Handle h) noexcept {
      h.promise().wait = {detail::RoutineWait::Kind::Handle, 0, nullptr, detail::CurrentTick(), entry};
    }
    void await_resume() noexcept {}
  };
  Awaiter operator co_await() const noexcept { return {m_entry}; }

 private:
  friend class Scheduler;
  friend class Component;
  std::weak_ptr<void> m_entry;
};

namespace detail {
struct WaitAwaiter {
  RoutineWait wait;
  bool await_ready() const noexcept { return false; }
  void await_suspend(Routine::Handle h) noexcept {
    wait.sinceTick = CurrentTick();
    h.promise().wait = std::move(wait);
  }
  void await_resume() noexcept {}
};
}  // namespace detail

// Waits this many seconds of game time (scaled by Time::timeScale).
detail::WaitAwaiter Wait(float seconds);
// Waits this many seconds of real time (goes on while the game is paused).
detail::WaitAwaiter WaitUnscaled(float seconds);
// Waits until pred() is true, checked once a frame from the next frame on.
detail::WaitAwaiter WaitUntil(std::function<bool()> pred);
// Waits while pred() is true, checked once a frame from the next frame on.
detail::WaitAwaiter WaitWhile(std::function<bool()> pred);
// Goes on in the next frame.
detail::WaitAwaiter NextFrame();

// GCC 12 destroys a lambda twice when it is a temporary inside a co_await expression and its
// captures have destructors (a Ref, a string): name such a lambda first.
//   auto arrived = [target] { return !target || target->arrived; };
//   co_await WaitUntil(arrived);
// Lambdas that capture only pointers and references ([this], [&]) may be written in place.
template <class F>
  requires std::is_invocable_r_v<bool, F&>
detail::WaitAwaiter WaitUntil(F&& pred) {
  static_assert(std::is_lvalue_reference_v<F> || std::is_trivially_destructible_v<std::remove_cvref_t<F>>,
                "name a lambda whose captures have destructors before awaiting it (see routine.h)");
  return WaitUntil(std::function<bool()>(std::forward<F>(pred)));
}
template <class F>
  requires std::is_invocable_r_v<bool, F&>
detail::WaitAwaiter WaitWhile(F&& pred) {
  static_assert(std::is_lvalue_reference_v<F> || std::is_trivially_destructible_v<std::remove_cvref_t<F>>,
                "name a lambda whose captures have destructors before awaiting it (see routine.h)");
  return WaitWhile(std::function<bool()>(std::forward<F>(pred)));
}

// A lambda coroutine reads its captures through the lambda object, which a call like
// StartRoutine([this]() -> Routine { ... }()) destroys at once. MakeRoutine keeps the lambda in
// the routine's own frame, so its captures live exactly as long as the routine:
//   StartRoutine(MakeRoutine([this, target]() -> Routine { co_await Wait(1); Walk(target); }));
template <class F>
Routine MakeRoutine(F body) {
  co_await body();
}

}  // namespace bg

#include "platform/time/timers.h"

#include <algorithm>
#include <exception>
#include <vector>

#include "platform/log/log.h"
#include "platform/scene/object.h"
#include "platform/time/scheduler.h"
#include "platform/time/scheduler_internal.h"
#include "platform/time/time.h"

namespace bg {

struct TimerHandle::State {
  double due = 0;
  bool unscaled = false;
  std::function<void()> action;
  const Object* owner = nullptr;
  std::weak_ptr<char> life;
  uint64_t createdTick = 0;
  uint64_t order = 0;
  bool done = false;

  bool OwnerAlive() const { return !owner || (!life.expired() && !owner->destroyRequested()); }
};

namespace {

// Hands back the blocks of finished timers for the next ones, so a timer set every few seconds (a
// blink, a cooldown) allocates nothing once as many have been live at once. Game thread only; the
// kept blocks stay reachable from here until the program ends.
template <class T>
struct RecyclingAllocator {
  using value_type = T;
  RecyclingAllocator() = default;
  template <class U>
  RecyclingAllocator(const RecyclingAllocator<U>&) {}
  static std::vector<void*>& Free() {
    static auto* blocks = new std::vector<void*>;
    return *blocks;
  }
  T* allocate(size_t n) {
    std::vector<void*>& free = Free();
    if (n == 1 && !free.empty()) {
      void* p = free.back();
      free.pop_back();
      return static_cast<T*>(p);
    }
    return static_cast<T*>(::operator new(n * sizeof(T)));
  }
  void deallocate(T* p, size_t n) {
    if (n == 1) {
      Free().push_back(p);
      return;
    }
    ::operator delete(p);
  }
  template <class U>
  bool operator==(const RecyclingAllocator<U>&) const { return true; }
};

struct Timers {
  std::vector<std::shared_ptr<TimerHandle::State>> list;
  uint64_t nextOrder = 0;
};

Timers& T() {
  static Timers* t = new Timers;  // never deleted: actions may hold things that outlive statics
  return *t;
}

TimerHandle Add(float seconds, std::function<void()> action, const Object* owner, bool unscaled) {
  if (!action) return {};
  if (owner && owner->destroyRequested()) return {};
  auto state = std::allocate_shared<TimerHandle::State>(RecyclingAllocator<TimerHandle::State>());
  state->unscaled = unscaled;
  state->due = (unscaled ? Time::unscaledTime : Time::time) + std::max(0.0f, seconds);
  state->action = std::move(action);
  state->owner = owner;
  if (owner) state->life = owner->lifeToken();
  state->createdTick = Scheduler::tick();
  state->order = ++T().nextOrder;
  T().list.push_back(state);
  return TimerHandle(state);
}

}  // namespace

void TimerHandle::Cancel() {
  if (auto s = m_state.lock()) {
    s->done = true;
    s->action = nullptr;
  }
  m_state.reset();
}

bool TimerHandle::active() const {
  auto s = m_state.lock();
  return s && !s->done && s->OwnerAlive();
}

TimerHandle DelayCall(float seconds, std::function<void()> action, const Object* owner) {
  return Add(seconds, std::move(action), owner, false);
}

TimerHandle DelayCallUnscaled(float seconds, std::function<void()> action, const Object* owner) {
  return Add(seconds, std::move(action), owner, true);
}

namespace detail {

void RunTimers() {
  Timers& t = T();
  const uint64_t tick = Scheduler::tick();
  // The due list is kept between passes (taken out while the actions run: one may advance time).
  static std::vector<std::shared_ptr<TimerHandle::State>> kept;
  std::vector<std::shared_ptr<TimerHandle::State>> due = std::move(kept);
  due.clear();
  for (auto& s : t.list) {
    if (s->done) continue;
    if (!s->OwnerAlive()) {
      s->done = true;
      s->action = nullptr;
      continue;
    }
    const double now = s->unscaled ? Time::unscaledTime : Time::time;
    // Timers made during this pass (by a routine) wait for the next one, like zero-second waits.
    if (s->createdTick < tick && now + 1e-6 >= s->due) due.push_back(s);
  }
  // Creation orders differ, so this order is total: an unstable sort gives the same one.
  std::sort(due.begin(), due.end(), [](auto& a, auto& b) {
    return a->due != b->due ? a->due < b->due : a->order < b->order;
  });
  for (auto& s : due) {
    if (s->done || !s->OwnerAlive()) continue;  // an earlier action cancelled it or killed its owner
    s->done = true;
    std::function<void()> action = std::move(s->action);
    s->action = nullptr;
    try {
      action();
    } catch (const std::exception& ex) {
      log::Error("a delayed call threw: %s", ex.what());
    } catch (...) {
      log::Error("a delayed call threw an unknown exception");
    }
  }
  std::erase_if(t.list, [](auto& s) { return s->done; });
  due.clear();
  if (due.capacity() > kept.capacity()) kept = std::move(due);
}

void ClearTimers() {
  auto list = std::move(T().list);
  T().list.clear();
  for (auto& s : list) {
    s->done = true;
    s->action = nullptr;
  }
}

int TimerCount() {
  int n = 0;
  for (auto& s : T().list) n += !s->done;
  return n;
}

}  // namespace detail
}  // namespace bg

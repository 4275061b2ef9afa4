/*
 * Steps coroutines once per pass. Each started routine gets an entry holding its outermost frame;
 * a pass walks the entries, finds the innermost awaited routine, tests its wait and resumes it.
 * Starting a routine runs it at once up to its first wait. Stopping one whose code is running only
 * marks the entry dead, and the frame is destroyed when control returns. Dead entries are erased
 * after the walk, then timers and tweens run. World hooks stop the routines of components that are
 * destroyed or deactivated.
 */
#include "platform/time/scheduler.h"

#include <algorithm>
#include <exception>
#include <vector>

#include "platform/app/app.h"
#include "platform/log/log.h"
#include "platform/scene/gameobject.h"
#include "platform/scene/world.h"
#include "platform/time/random.h"
#include "platform/time/scheduler_internal.h"
#include "platform/time/time.h"

namespace bg {
namespace {

// The list shares ownership of an entry while a RoutineHandle holds it weakly, so a handle stops
// reading as running once `dead` is set and stays so after the entry is erased.
struct Entry {
  Routine::Handle root;
  const Object* owner = nullptr;
  const Component* component = nullptr;  // set when a component started it: stops when its object deactivates
  // Expires with the owner, so it must be tested before `owner` is dereferenced.
  std::weak_ptr<char> life;
  bool hasOwner = false;
  bool dead = false;
  int resuming = 0;  // > 0 while its code runs; it is then destroyed when it next suspends
};

struct State {
  std::vector<std::shared_ptr<Entry>> entries;
  uint64_t tick = 0;
  bool ticking = false;
  bool hooked = false;
};

// Never deleted: coroutine frames may outlive static destruction order at exit.
State& S() {
  static State* s = new State;
  return *s;
}

constexpr double kTimeEpsilon = 1e-6;  // a Wait(1) over sixty 1/60 s frames ends on the sixtieth

bool OwnerAlive(const Entry& e) {
  if (!e.hasOwner) return true;
  if (e.life.expired() || e.owner->destroyRequested()) return false;
  if (e.component) {
    const GameObject* go = e.component->gameObject();
    if (!go || !go->activeInHierarchy()) return false;
  }
  return true;
}

// Clears root before destroying, so destructors that reach this entry again find no frame to
// destroy twice.
void DestroyFrame(Entry& e) {
  Routine::Handle h = e.root;
  e.root = nullptr;
  if (h) h.destroy();  // also destroys the routines it awaits: their frames live inside this one
}

// A frame whose code is on the call stack cannot be destroyed, so it is only marked here and
// Resume destroys it afterwards.
void StopEntry(Entry& e) {
  if (e.dead) return;
  e.dead = true;
  if (e.resuming == 0) DestroyFrame(e);
}

void StopWhere(bool (*match)(const Entry&, const void*), const void* what) {
  auto& entries = S().entries;
  // Goes by index and reads the size each time, because a routine started by a destructor may
  // reallocate the vector.
  for (size_t i = 0; i < entries.size(); ++i) {
    std::shared_ptr<Entry> keep = entries[i];  // stopping runs destructors that may start routines
    if (!keep->dead && match(*keep, what)) StopEntry(*keep);
  }
}

void StopOwnedBy(const Object* owner) {
  StopWhere([](const Entry& e, const void* o) { return e.hasOwner && e.owner == o; }, owner);
}

void EnsureHooks() {
  State& s = S();
  if (s.hooked) return;
  s.hooked = true;
  World::Get().AddDestroyHook([](Component* c) { StopOwnedBy(c); });
  World::Get().AddDeactivateHook([](Component* c) { StopOwnedBy(c); });
}

// If A awaits B and B awaits C, this returns C: only the innermost routine has a wait to test.
Routine::Handle Leaf(Routine::Handle h) {
  while (h.promise().child) h = h.promise().child;
  return h;
}

bool Ready(const detail::RoutineWait& w, uint64_t tick) {
  using Kind = detail::RoutineWait::Kind;
  // A wait begun in tick 5 is first tested in tick 6; one begun between passes carries the last
  // tick and can end in the next.
  if (w.sinceTick >= tick) return false;  // never in the pass it started waiting
  switch (w.kind) {
    case Kind::None:
    case Kind::NextFrame: return true;
    case Kind::Seconds: return Time::time + kTimeEpsilon >= w.until;
    case Kind::UnscaledSeconds: return Time::unscaledTime + kTimeEpsilon >= w.until;
    case Kind::Until: return !w.pred || w.pred();
    case Kind::While: return !w.pred || !w.pred();
    case Kind::Handle: {
      auto other = w.other.lock();
      // An erased entry counts as ended, just like a dead one.
      return !other || static_cast<Entry*>(other.get())->dead;
    }
  }
  return true;
}

void Resume(Entry& e, Routine::Handle leaf) {
  // Must come before the resume, during which the code stores its next wait. The leaf's frame may
  // be gone afterwards, so only the entry is used from there on.
  leaf.promise().wait = {};
  ++e.resuming;
  leaf.resume();
  --e.resuming;
  if (e.resuming > 0) return;
  // The final suspend keeps a finished frame allocated, so it is destroyed here, as is one stopped
  // while it ran.
  if (e.dead || (e.root && e.root.done())) {
    e.dead = true;
    DestroyFrame(e);
  }
}

void Compact() {
  std::erase_if(S().entries, [](const std::shared_ptr<Entry>& e) { return e->dead && e->resuming == 0; });
}

}  // namespace

namespace detail {

uint64_t CurrentTick() { return S().tick; }

Routine RoutinePromise::get_return_object() { return Routine(Routine::Handle::from_promise(*this)); }

void RoutinePromise::unhandled_exception() {
  if (parent) {
    error = std::current_exception();  // the awaiting routine rethrows it
    return;
  }
  // Thrown again only to learn its type. With no awaiting routine the exception ends here, and the
  // routine goes on to its final suspend.
  try {
    throw;
  } catch (const std::exception& ex) {
    log::Error("a routine stopped on an exception: %s", ex.what());
  } catch (...) {
    log::Error("a routine stopped on an unknown exception");
  }
}

}  // namespace detail

detail::WaitAwaiter Wait(float seconds) {
  if (!(seconds >= 0)) seconds = 0;  // a NaN would otherwise never end
  // The deadline is fixed at this call: at time 10, Wait(0.5f) ends at 10.5. The zero tick is
  // replaced when the wait is awaited.
  return {{detail::RoutineWait::Kind::Seconds, Time::time + seconds, nullptr, 0, {}}};
}
detail::WaitAwaiter WaitUnscaled(float seconds) {
  if (!(seconds >= 0)) seconds = 0;
  return {{detail::RoutineWait::Kind::UnscaledSeconds, Time::unscaledTime + seconds, nullptr, 0, {}}};
}
detail::WaitAwaiter WaitUntil(std::function<bool()> pred) {
  return {{detail::RoutineWait::Kind::Until, 0, std::move(pred), 0, {}}};
}
detail::WaitAwaiter WaitWhile(std::function<bool()> pred) {
  return {{detail::RoutineWait::Kind::While, 0, std::move(pred), 0, {}}};
}
detail::WaitAwaiter NextFrame() { return {{detail::RoutineWait::Kind::NextFrame, 0, nullptr, 0, {}}}; }

bool RoutineHandle::running() const {
  auto entry = m_entry.lock();
  return entry && !static_cast<Entry*>(entry.get())->dead;
}

bool Scheduler::Init(App& app) {
  if (app.options().seed) {
    Random::Seed(*app.options().seed);
    log::Info("random seed %llu", static_cast<unsigned long long>(*app.options().seed));
  } else {
    Random::SeedFromClock();
  }
  EnsureHooks();
  return true;
}

namespace {
RoutineHandle StartEntry(Routine routine, const Object* owner, const Component* component) {
  EnsureHooks();
  if (!routine.valid() || routine.done()) return {};
  auto entry = std::make_shared<Entry>();
  entry->root = routine.Release();
  entry->owner = owner;
  entry->component = component;
  entry->hasOwner = owner != nullptr;
  if (owner) entry->life = owner->lifeToken();
  // Listed before it first runs, so code in its body that stops its owner's routines finds it too.
  S().entries.push_back(entry);
  RoutineHandle handle{std::weak_ptr<void>(entry)};
  Resume(*entry, entry->root);  // runs up to its first wait, as callers expect
  return handle;
}
}  // namespace

RoutineHandle Scheduler::Start(Routine routine, const Object* owner) {
  if (owner && owner->destroyRequested()) return {};
  return StartEntry(std::move(routine), owner, nullptr);
}

void Scheduler::Stop(RoutineHandle& handle) {
  if (auto entry = handle.m_entry.lock()) StopEntry(*static_cast<Entry*>(entry.get()));
  handle.Reset();
}

void Scheduler::StopAllOf(const Object* owner) {
  if (owner) StopOwnedBy(owner);
}

void Scheduler::Tick() {
  State& s = S();
  if (s.ticking) {
    log::Warn("Scheduler::Tick called from inside a pass; ignored");
    return;
  }
  s.ticking = true;
  // Raised before the walk, so waits left from earlier ticks become eligible while those begun in
  // this pass do not.
  ++s.tick;
  const size_t count = s.entries.size();  // routines started in this pass already ran up to their wait
  for (size_t i = 0; i < count; ++i) {
    // The copy keeps the entry alive while its code runs, even if the vector reallocates.
    std::shared_ptr<Entry> e = s.entries[i];
    if (e->dead) continue;
    // The hooks report components only; the end of any other owner is noticed here.
    if (!OwnerAlive(*e)) {
      StopEntry(*e);
      continue;
    }
    Routine::Handle leaf = Leaf(e->root);
    if (Ready(leaf.promise().wait, s.tick)) Resume(*e, leaf);
  }
  Compact();
  // Still under the ticking flag, so a timer action that calls Tick gets the warning, not a nested
  // pass.
  detail::RunTimers();
  detail::RunTweens();
  s.ticking = false;
}

void Scheduler::Advance(float dt) {
  Time::unscaledDeltaTime = dt;
  Time::unscaledTime += dt;
  // With dt 0.1 and timeScale 0.5, game time moves 0.05 and unscaled time 0.1.
  Time::deltaTime = dt * Time::timeScale;
  Time::time += Time::deltaTime;
  World& world = World::Get();
  world.RunUpdate();
  Tick();
  world.RunLateUpdate();
  world.FlushDestroyed();
  ++Time::frameCount;
}

void Scheduler::Clear() {
  State& s = S();
  // Destroying frames runs destructors that could start routines; a few rounds settle it.
  for (int round = 0; round < 8 && !s.entries.empty(); ++round) {
    // Moved out first, so routines started by destructors land in the emptied list and are stopped
    // in the next round.
    auto entries = std::move(s.entries);
    s.entries.clear();
    for (auto& e : entries) StopEntry(*e);
  }
  s.entries.clear();
  detail::ClearTimers();
  detail::ClearTweens();
}

int Scheduler::RoutineCount() {
  int n = 0;
  // Stopped entries can linger until the next pass erases them, so the list's size would count too
  // many.
  for (auto& e : S().entries) n += !e->dead;
  return n;
}

int Scheduler::TimerCount() { return detail::TimerCount(); }

uint64_t Scheduler::tick() { return S().tick; }

// Component's routine members live here, beside the scheduler they talk to.
RoutineHandle Component::StartRoutine(Routine routine) {
  // A refused routine never runs; its frame is destroyed along with the argument.
  if (destroyRequested()) return {};
  if (!gameObject() || !gameObject()->activeInHierarchy()) {
    log::Warn("routine not started: '%s' is inactive", name().c_str());
    return {};
  }
  return StartEntry(std::move(routine), this, this);
}

void Component::StopRoutine(RoutineHandle& handle) {
  auto entry = handle.m_entry.lock();
  // On a mismatch the handle is left as it was, so the component that started the routine can
  // still stop it.
  if (entry && static_cast<Entry*>(entry.get())->owner != this) {
    log::Warn("'%s' cannot stop a routine another component started", name().c_str());
    return;
  }
  Scheduler::Stop(handle);
}

// Matches by owner, so routines given to Scheduler::Start with this component as owner stop too.
void Component::StopAllRoutines() { StopOwnedBy(this); }

}  // namespace bg

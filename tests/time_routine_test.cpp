/*
 * Checks coroutine routines by stepping fixed frames and comparing what their bodies recorded.
 * Calling a coroutine lambda makes a Routine, which goes to Scheduler::Start or to a Walker's
 * StartRoutine; Frames then moves it from one wait to the next. The clock, the scheduler and the
 * world are global, so the base fixture resets them around each test. Bodies report through
 * references to counters, flags or the fixture's log, and these must stay alive for as long as a
 * routine can still be resumed.
 */
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "platform/log/log.h"
#include "platform/time/routine.h"
#include "time_fixture.h"

namespace {

using bg::GameObject;
using bg::NextFrame;
using bg::Routine;
using bg::RoutineHandle;
using bg::Scheduler;
using bg::Time;
using bg::Wait;
using bg::WaitUntil;
using bg::WaitWhile;

struct Walker : bg::Component {
  std::vector<std::string>* log = nullptr;
};

// Records its destruction, to see that a stopped routine's locals are really released.
struct Guard {
  // Not owned. The destructor writes through it, so the vector must outlive the coroutine frame
  // that holds the Guard.
  std::vector<std::string>* log;
  std::string name;
  ~Guard() { log->push_back(name + " released"); }
};

class Routines : public SchedulerTest {
 protected:
  // As a fixture member it is still alive when TearDown clears the world and the scheduler, after
  // the test's own locals are gone.
  std::vector<std::string> log;
  Walker* MakeWalker() {
    auto* w = GameObject::Create("walker")->AddComponent<Walker>();
    w->log = &log;
    return w;
  }
  // Stamps the frame in which the body runs. Code that runs at the start and code resumed by the
  // first pass both read 0, because the count rises after the pass.
  std::string At(const std::string& what) { return what + "@" + std::to_string(Time::frameCount); }
};

TEST_F(Routines, RunAtOnceUpToTheFirstWaitThenResumeWhenEachWaitEnds) {
  bool open = false;
  int busy = 2;
  // The lambda is a named local because a coroutine frame refers to its closure for the captures
  // and does not copy them. The closure has to live until the last resume.
  auto body = [&]() -> Routine {
    log.push_back(At("start"));
    co_await Wait(0.3f);  // 0.1 s frames: over on the third frame
    log.push_back(At("waited"));
    co_await NextFrame();
    log.push_back(At("next"));
    co_await WaitUntil([&] { return open; });
    log.push_back(At("open"));
    // The condition is first tried in the pass after the wait begins: pass 6 takes busy from 2 to
    // 1 and keeps waiting, pass 7 takes it to 0, hence idle@7.
    co_await WaitWhile([&] { return --busy > 0; });
    log.push_back(At("idle"));
  };
  RoutineHandle h = MakeWalker()->StartRoutine(body());
  EXPECT_EQ(log, (std::vector<std::string>{"start@0"}));
  Frames(5);
  // Passes 0 to 4 have run and the body has been held since pass 3, so pass 5 is the first to see
  // the open flag.
  open = true;
  Frames(3);
  // Advance counts the frame after the pass, so a pass in frame N records N.
  EXPECT_EQ(log, (std::vector<std::string>{"start@0", "waited@2", "next@3", "open@5", "idle@7"}));
  EXPECT_FALSE(h.running());
  EXPECT_EQ(Scheduler::RoutineCount(), 0);
}

TEST_F(Routines, WaitUntilAlreadyTrueAndZeroWaitStillYieldAFrame) {
  int steps = 0;
  auto body = [&]() -> Routine {
    co_await WaitUntil([] { return true; });
    ++steps;
    co_await Wait(0);
    ++steps;
  };
  Scheduler::Start(body());
  // Even a condition that is already true gives up control first, so nothing past the first wait
  // has run inside Start.
  EXPECT_EQ(steps, 0);
  Frames(1);
  EXPECT_EQ(steps, 1);
  Frames(1);
  EXPECT_EQ(steps, 2);
}

TEST_F(Routines, GameTimeWaitsHoldWhilePausedAndUnscaledOnesDoNot) {
  bool scaled = false, unscaled = false;
  auto a = [&]() -> Routine { co_await Wait(0.2f); scaled = true; };
  auto b = [&]() -> Routine { co_await bg::WaitUnscaled(0.2f); unscaled = true; };
  Scheduler::Start(a());
  Scheduler::Start(b());
  Time::timeScale = 0;
  Frames(5);
  EXPECT_FALSE(scaled);
  EXPECT_TRUE(unscaled);
  Time::timeScale = 1;
  // None of the paused time counts: the scaled wait still needs its whole 0.2 s, which is two
  // frames.
  Frames(2);
  EXPECT_TRUE(scaled);
}

TEST_F(Routines, AwaitedRoutineRunsInsideTheParentWhichGoesOnAfterIt) {
  auto child = [&](std::string name) -> Routine {
    log.push_back(At(name + " begins"));
    co_await Wait(0.2f);
    log.push_back(At(name + " ends"));
  };
  auto instant = [&]() -> Routine {
    log.push_back(At("instant"));
    co_return;
  };
  auto parent = [&]() -> Routine {
    co_await child("a");
    co_await instant();  // finishes without waiting: the parent goes on in the same pass
    log.push_back(At("parent after a"));
    // A named Routine can be awaited just like a temporary. This child begins in pass 1, so its
    // 0.2 s ends in pass 3.
    Routine b = child("b");
    co_await b;
    log.push_back(At("parent done"));
  };
  RoutineHandle h = MakeWalker()->StartRoutine(parent());
  Frames(6);
  EXPECT_EQ(log, (std::vector<std::string>{"a begins@0", "a ends@1", "instant@1", "parent after a@1",
                                           "b begins@1", "b ends@3", "parent done@3"}));
  EXPECT_FALSE(h.running());
}

TEST_F(Routines, StoppingAParentStopsTheChildItAwaitsAndReleasesBoth) {
  auto child = [&]() -> Routine {
    Guard g{&log, "child"};
    co_await Wait(1);
    log.push_back("child resumed");
  };
  auto parent = [&]() -> Routine {
    Guard g{&log, "parent"};
    co_await child();
    log.push_back("parent resumed");
  };
  Walker* w = MakeWalker();
  RoutineHandle h = w->StartRoutine(parent());
  Frames(2);
  w->StopRoutine(h);
  EXPECT_FALSE(h.running());
  // Checked before another frame runs: stopping releases the locals at once, the inner routine's
  // before the outer's.
  EXPECT_EQ(log, (std::vector<std::string>{"child released", "parent released"}));
  Frames(20);
  EXPECT_EQ(log.size(), 2u);
}

TEST_F(Routines, StopAllRoutinesStopsOnlyThatComponentsRoutines) {
  int a = 0, b = 0;
  // The counter is a reference parameter, so one lambda without captures serves both walkers.
  auto counter = [](int& n) -> Routine {
    for (;;) {
      ++n;
      co_await NextFrame();
    }
  };
  Walker* first = MakeWalker();
  Walker* second = MakeWalker();
  first->StartRoutine(counter(a));
  second->StartRoutine(counter(b));
  Frames(2);
  first->StopAllRoutines();
  Frames(3);
  // One count at the start plus one per frame: 1 + 2 for the stopped walker, 1 + 2 + 3 for the
  // other.
  EXPECT_EQ(a, 3);
  EXPECT_EQ(b, 6);
}

struct Case {
  const char* name;
  void (*end)(Walker*);
};

TEST_F(Routines, RoutinesOfADestroyedOrDeactivatedObjectNeverRunAgain) {
  const Case cases[] = {
      {"destroyed", [](Walker* w) { bg::Destroy(w->gameObject()); }},
      {"component destroyed", [](Walker* w) { bg::Destroy(w); }},
      {"deactivated and reactivated", [](Walker* w) {
         // Switching the object back on must not bring its routines back.
         w->gameObject()->SetActive(false);
         w->gameObject()->SetActive(true);
       }},
      {"parent deactivated", [](Walker* w) {
         auto* root = GameObject::Create("root");
         w->transform()->SetParent(root->transform());
         root->SetActive(false);
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    int ticks = 0;
    bool released = false;
    auto body = [&]() -> Routine {
      // The deleter runs when the coroutine frame is destroyed, so the flag tells a released
      // routine from one that is merely never resumed.
      std::shared_ptr<int> held(new int(0), [&](int* p) {
        released = true;
        delete p;
      });
      for (;;) {
        ++ticks;
        co_await NextFrame();
      }
    };
    Walker* w = MakeWalker();
    RoutineHandle h = w->StartRoutine(body());
    Frames(2);
    // The walker may be deleted from here on, so only the handle and the locals are read
    // afterwards.
    c.end(w);
    const int before = ticks;
    Frames(4);
    EXPECT_EQ(ticks, before);
    EXPECT_TRUE(released);
    EXPECT_FALSE(h.running());
    // Empties the world here because TearDown runs only after the last case.
    bg::World::Get().Clear();
  }
}

TEST_F(Routines, ARoutineMayStopOrDeactivateItsOwnObjectFromInside) {
  Walker* w = MakeWalker();
  int after = 0;
  auto selfStop = [&]() -> Routine {
    co_await NextFrame();
    w->StopAllRoutines();
    ++after;  // runs on to its next wait, then is gone
    co_await NextFrame();
    ++after;
  };
  auto selfHide = [&]() -> Routine {
    co_await NextFrame();
    // Unlike a destroyed walker, this one stays valid, and the body runs on to its next wait
    // before it is dropped.
    w->gameObject()->SetActive(false);
    co_await NextFrame();
    ++after;
  };
  w->StartRoutine(selfStop());
  Frames(3);
  EXPECT_EQ(after, 1);
  w->StartRoutine(selfHide());
  Frames(3);
  EXPECT_EQ(after, 1);
  EXPECT_EQ(Scheduler::RoutineCount(), 0);
}

TEST_F(Routines, MakeRoutineKeepsALambdasCapturesAliveAcrossWaits) {
  Walker* w = MakeWalker();
  // The lambda is a temporary: without MakeRoutine its captures would be gone after the first wait.
  w->StartRoutine(bg::MakeRoutine([w, label = std::string("gate opened")]() -> Routine {
    co_await NextFrame();
    w->log->push_back(label);
  }));
  Frames(2);
  EXPECT_EQ(log, std::vector<std::string>{"gate opened"});
}

TEST_F(Routines, StartingOnAnInactiveObjectIsRefused) {
  Walker* w = MakeWalker();
  w->gameObject()->SetActive(false);
  bg::log::SetQuiet(true);
  bool ran = false;
  auto body = [&]() -> Routine {
    ran = true;
    co_return;
  };
  RoutineHandle h = w->StartRoutine(body());
  bg::log::SetQuiet(false);
  // Calling the lambda only creates the coroutine. Its body would first run inside StartRoutine,
  // which turns it down here.
  EXPECT_FALSE(ran);
  EXPECT_FALSE(h.running());
}

TEST_F(Routines, AwaitingAHandleWaitsForThatRoutine) {
  bool done = false;
  auto slow = []() -> Routine { co_await Wait(0.3f); };
  RoutineHandle slowHandle = Scheduler::Start(slow());
  auto watcher = [&]() -> Routine {
    co_await slowHandle;
    done = true;
  };
  Scheduler::Start(watcher());
  // The awaited routine ends on the third frame. Two frames are too few, and the fourth leaves
  // room for the watcher to resume.
  Frames(2);
  EXPECT_FALSE(done);
  Frames(2);
  EXPECT_TRUE(done);
}

TEST_F(Routines, AnExceptionInAChildReachesTheParentAndAnUncaughtOneOnlyStopsTheRoutine) {
  auto thrower = []() -> Routine {
    co_await NextFrame();
    throw std::runtime_error("boom");
  };
  std::string caught;
  auto parent = [&]() -> Routine {
    try {
      co_await thrower();
    } catch (const std::exception& ex) {
      caught = ex.what();
    }
  };
  Scheduler::Start(parent());
  bg::log::SetQuiet(true);
  bg::log::BeginCapture();
  // Nobody awaits this second run, so its exception has no parent to go to and ends up in the log.
  Scheduler::Start(thrower());
  Frames(2);
  auto lines = bg::log::EndCapture();
  bg::log::SetQuiet(false);
  EXPECT_EQ(caught, "boom");
  // One line, not two: the exception the parent caught is not logged. The assertion also guards
  // the index below.
  ASSERT_EQ(lines.size(), 1u);
  EXPECT_NE(lines[0].find("boom"), std::string::npos);
  EXPECT_EQ(Scheduler::RoutineCount(), 0);
}

}  // namespace

#include <gtest/gtest.h>

#include "platform/scene/object.h"
#include "platform/time/routine.h"
#include "time_fixture.h"

namespace {

struct Target : bg::Component {
  bool arrived = false;
};

struct Mover : bg::Component {
  int done = 0;
  bg::Routine WaitFor(bg::Ref<Target> target) {
    auto ready = [target] { return !target || target->arrived; };
    co_await bg::WaitUntil(ready);
    ++done;
  }
};

class RoutineRefs : public SchedulerTest {};

// A predicate that holds a weak reference to another object keeps working while that object
// lives, and reads null (not freed memory) once it is gone. Run under ASan this also guards the
// named-lambda rule of routine.h.
TEST_F(RoutineRefs, PredicateHoldingARefSeesItsTargetArriveOrDie) {
  auto* mover = bg::GameObject::Create("mover")->AddComponent<Mover>();
  auto* a = bg::GameObject::Create("a")->AddComponent<Target>();
  auto* b = bg::GameObject::Create("b")->AddComponent<Target>();
  mover->StartRoutine(mover->WaitFor(a));
  mover->StartRoutine(mover->WaitFor(b));
  Frames(3);
  EXPECT_EQ(mover->done, 0);
  a->arrived = true;
  Frames(2);
  EXPECT_EQ(mover->done, 1);
  bg::Destroy(b->gameObject());
  bg::World::Get().FlushDestroyed();
  Frames(2);
  EXPECT_EQ(mover->done, 2);
}

}  // namespace

/*
 * Checks delayed calls and tweens against the scheduler's clock, mostly in 0.1 s frames. A test
 * starts a timer or a tween, keeps the returned handle if it needs to cancel, kill or query it,
 * and steps frames to move time on. Callbacks write to the test's locals by reference, and those
 * show both when something ran and how often. Timers, tweens and scene objects live in global
 * state that SchedulerTest clears before and after each test.
 */
#include <string>
#include <vector>

#include <glm/gtc/quaternion.hpp>

#include "platform/time/timers.h"
#include "platform/time/tween.h"
#include "time_fixture.h"

namespace {

using bg::DelayCall;
using bg::GameObject;
using bg::Scheduler;
using bg::Time;
using bg::Tween;
using bg::Tweens;

// Slack for values read partway, where 0.1f steps add up with rounding. Many end values are
// compared exactly instead, because a finished tween must land on its target.
constexpr float kEps = 1e-4f;

using Timers = SchedulerTest;

TEST_F(Timers, RunOnceWhenDueAndCancelKeepsThemFromRunning) {
  int fired = 0, cancelled = 0;
  bg::TimerHandle a = DelayCall(0.35f, [&] { ++fired; });
  bg::TimerHandle b = DelayCall(0.2f, [&] { ++cancelled; });
  EXPECT_TRUE(a.active());
  Frames(1);
  b.Cancel();
  EXPECT_FALSE(b.active());
  // Three frames make 0.3 s, still short of 0.35 s; the fourth reaches 0.4 s and fires.
  Frames(2);
  EXPECT_EQ(fired, 0);
  Frames(1);
  EXPECT_EQ(fired, 1);
  EXPECT_FALSE(a.active());
  a.Cancel();  // after it ran: harmless
  Frames(5);
  EXPECT_EQ(fired, 1);
  EXPECT_EQ(cancelled, 0);
  EXPECT_EQ(Scheduler::TimerCount(), 0);
}

TEST_F(Timers, ATimerOfADestroyedOwnerNeverRuns) {
  auto* owner = GameObject::Create("owner");
  auto* doomedSameFrame = GameObject::Create("doomed");
  int fired = 0;
  bg::TimerHandle h = DelayCall(0.1f, [&] { ++fired; }, owner);
  // Due in the second frame, which is the first one to run after this owner's destruction is
  // requested below.
  DelayCall(0.2f, [&] { ++fired; }, doomedSameFrame);
  bg::Destroy(owner);
  Frames(1);  // owner deleted at the end of this frame, before its timer is due
  EXPECT_FALSE(h.active());
  bg::Destroy(doomedSameFrame);  // destroy asked, not yet deleted, while the timer comes due
  Frames(3);
  // One counter serves both timers, so zero means that neither ran.
  EXPECT_EQ(fired, 0);
}

TEST_F(Timers, AnActionCancellingALaterOneAndZeroDelayChainsWaitForTheNextPass) {
  std::vector<std::string> order;
  // Declared before the first action, which captures it by reference, and assigned only
  // afterwards. By the time that action runs, it refers to the real timer.
  bg::TimerHandle second;
  DelayCall(0.1f, [&] {
    order.push_back("first");
    second.Cancel();
    DelayCall(0, [&] { order.push_back("chained"); });
  });
  // Due in the same pass as the first timer. Timers due together run in the order they were made,
  // so the cancel arrives in time.
  second = DelayCall(0.1f, [&] { order.push_back("second"); });
  Frames(1);
  EXPECT_EQ(order, std::vector<std::string>{"first"});
  // The zero-delay call was made during the previous pass and had to wait for this one. Otherwise
  // a chain of such calls could keep one pass going forever.
  Frames(1);
  EXPECT_EQ(order, (std::vector<std::string>{"first", "chained"}));
}

TEST_F(Timers, UnscaledTimersRunWhileTheGameIsPaused) {
  int scaled = 0, unscaled = 0;
  DelayCall(0.1f, [&] { ++scaled; });
  bg::DelayCallUnscaled(0.1f, [&] { ++unscaled; });
  Time::timeScale = 0;
  Frames(3);
  EXPECT_EQ(scaled, 0);
  // Three frames have passed, yet the count is one: a timer does not repeat.
  EXPECT_EQ(unscaled, 1);
}

class Tweening : public SchedulerTest {
 protected:
  bg::Transform* MakeBox() { return GameObject::Create("box")->transform(); }
};

TEST_F(Tweening, MoveReachesTheEndExactlyAndCompletesOnce) {
  bg::Transform* box = MakeBox();
  int completed = 0;
  Tween t = Tweens::Move(box, {10, 0, 0}, 1.0f).OnComplete([&] { ++completed; });
  Frames(5);
  EXPECT_NEAR(box->position().x, 5.0f, kEps);
  EXPECT_TRUE(t.active());
  Frames(5);
  EXPECT_EQ(box->position(), glm::vec3(10, 0, 0));
  EXPECT_EQ(completed, 1);
  EXPECT_FALSE(t.active());
  Frames(3);
  EXPECT_EQ(completed, 1);
}

TEST_F(Tweening, EachKindDrivesItsOwnProperty) {
  bg::Transform* parent = MakeBox();
  parent->SetPosition({0, 0, 5});
  bg::Transform* box = MakeBox();
  box->SetParent(parent, false);
  // A quarter turn about the y axis.
  const glm::quat turned = glm::angleAxis(glm::radians(90.0f), glm::vec3(0, 1, 0));
  Tweens::LocalMove(box, {1, 0, 0}, 0.5f);
  Tweens::LocalRotate(box, turned, 0.5f);
  Tweens::Scale(box, {2, 2, 2}, 0.5f);
  float fov = 60;
  // With no target object, nothing but its duration or a kill ends this tween.
  Tweens::Float(nullptr, 60, 40, 0.5f, [&](float v) { fov = v; });
  Frames(6);
  // The local end (1, 0, 0) under a parent at z = 5 gives (1, 0, 5) in the world.
  EXPECT_NEAR(glm::distance(box->position(), glm::vec3(1, 0, 5)), 0, kEps);
  EXPECT_NEAR(glm::dot(box->localRotation(), turned), 1.0f, kEps);
  EXPECT_EQ(box->localScale(), glm::vec3(2));
  EXPECT_EQ(fov, 40);

  // The quaternion takes w first, so this is the identity: the box turns back to no rotation.
  Tweens::Rotate(box, glm::quat(1, 0, 0, 0), 0.5f).SetEase(bg::Ease::InOutSine);
  Frames(6);
  // A quaternion and its negative are the same rotation, so the sign of the dot product is
  // dropped.
  EXPECT_NEAR(std::abs(glm::dot(box->rotation(), glm::quat(1, 0, 0, 0))), 1.0f, kEps);
}

TEST_F(Tweening, DelayHoldsTheValueAndTakesTheStartWhenItBegins) {
  bg::Transform* box = MakeBox();
  float alpha = 1;
  bool done = false;
  Tweens::Float(nullptr, 1, 0, 0.4f, [&](float v) { alpha = v; }).SetDelay(0.3f).OnComplete([&] { done = true; });
  Tweens::Move(box, {4, 0, 0}, 0.4f).SetDelay(0.3f);
  Frames(2);
  box->SetPosition({2, 0, 0});  // moved by something else while the tween waits
  EXPECT_EQ(alpha, 1);
  Frames(1);  // 0.3 s: the delay is over, no time has run yet
  EXPECT_NEAR(alpha, 1.0f, kEps);
  Frames(2);
  EXPECT_NEAR(alpha, 0.5f, kEps);
  // From x = 2 to 4, half the way is 3. Had the start been taken when the tween was made, at x =
  // 0, this would read 2.
  EXPECT_NEAR(box->position().x, 3.0f, kEps);  // halfway from where it was when it began
  EXPECT_FALSE(done);
  Frames(2);
  EXPECT_TRUE(done);
  EXPECT_EQ(alpha, 0);
}

TEST_F(Tweening, KillWithOrWithoutCompleting) {
  bg::Transform* a = MakeBox();
  bg::Transform* b = MakeBox();
  int doneA = 0, doneB = 0;
  Tween ta = Tweens::Move(a, {10, 0, 0}, 1).OnComplete([&] { ++doneA; });
  Tween tb = Tweens::Move(b, {10, 0, 0}, 1).OnComplete([&] { ++doneB; });
  Frames(3);
  ta.Kill();
  // Passing true jumps to the end value and runs the completion callback before Kill returns.
  tb.Kill(true);
  // Three tenths of the way after 0.3 of 1 s: without SetEase the motion is linear.
  EXPECT_NEAR(a->position().x, 3, kEps);
  EXPECT_EQ(b->position().x, 10);
  EXPECT_EQ(doneA, 0);
  EXPECT_EQ(doneB, 1);
  tb.Kill(true);  // already over: nothing more happens
  EXPECT_EQ(doneB, 1);
  Frames(10);
  EXPECT_NEAR(a->position().x, 3, kEps);

  // A tween killed with completion before its delay ran still lands on its end value.
  Tween late = Tweens::Scale(a, {3, 3, 3}, 1).SetDelay(5);
  late.Kill(true);
  EXPECT_EQ(a->localScale(), glm::vec3(3));
}

TEST_F(Tweening, KillAllStopsEveryTweenOfThatTargetOnly) {
  bg::Transform* a = MakeBox();
  bg::Transform* b = MakeBox();
  Tweens::Move(a, {1, 0, 0}, 1);
  Tweens::Scale(a, {2, 2, 2}, 1);
  Tweens::Move(b, {1, 0, 0}, 1);
  // Tweens made on a transform are found through its game object. True completes them, so both end
  // values are in place at once.
  Tweens::KillAll(a->gameObject(), true);
  EXPECT_EQ(a->position().x, 1);
  EXPECT_EQ(a->localScale(), glm::vec3(2));
  EXPECT_EQ(Tweens::ActiveCount(), 1);
}

TEST_F(Tweening, ADeadTargetStopsItsTweenSilently) {
  bg::Transform* box = MakeBox();
  auto* fader = GameObject::Create("fader");
  int done = 0;
  float alpha = 0;
  Tween move = Tweens::Move(box, {1, 0, 0}, 1).OnComplete([&] { ++done; });
  Tweens::Float(fader, 0, 1, 1, [&](float v) { alpha = v; }).OnComplete([&] { ++done; });
  Frames(2);
  bg::Destroy(box->gameObject());
  bg::Destroy(fader);
  // Well past the 1 s duration, so a tween that had outlived its target would have finished and
  // called back by now.
  Frames(20);
  EXPECT_EQ(done, 0);
  EXPECT_FALSE(move.active());
  move.Kill(true);  // on a dead target: no callback, no touch of freed memory
  EXPECT_EQ(done, 0);
  // Two frames brought it to about 0.2. It would be 1 if the tween had gone on.
  EXPECT_LT(alpha, 0.5f);
  EXPECT_EQ(Tweens::ActiveCount(), 0);
}

TEST_F(Tweening, JumpHopsTheGivenHeightAndCountAndLands) {
  bg::Transform* box = MakeBox();
  // Two hops in 1 s take 0.5 s each, so the tops lie at 0.25 s and 0.75 s.
  Tweens::Jump(box, {4, 0, 0}, 2.0f, 2, 1.0f);
  Frames(5, 0.05f);  // 0.25 s: the top of the first hop
  EXPECT_NEAR(box->position().y, 2.0f, 1e-3f);
  Frames(5, 0.05f);  // 0.5 s: between the hops, on the line
  EXPECT_NEAR(box->position().y, 0.0f, 1e-3f);
  EXPECT_NEAR(box->position().x, 2.0f, 1e-3f);
  Frames(5);
  EXPECT_EQ(box->position(), glm::vec3(4, 0, 0));
}

TEST_F(Tweening, LoopsRepeatOrSwingBackAndCompleteAfterTheLastPass) {
  float v = -1;
  int done = 0;
  // Three passes that swing back: 0 to 1, 1 to 0, 0 to 1. An odd count therefore ends on the end
  // value, and completion comes only after 3 s.
  Tweens::Float(nullptr, 0, 1, 1, [&](float x) { v = x; }).SetLoops(3, true).OnComplete([&] { ++done; });
  const float expected[] = {0.5f, 1.0f, 0.5f, 0.0f, 0.5f};  // every half second
  for (float e : expected) {
    Frames(5);
    EXPECT_NEAR(v, e, kEps);
  }
  EXPECT_EQ(done, 0);
  Frames(5);
  EXPECT_EQ(v, 1);
  EXPECT_EQ(done, 1);

  bg::Transform* box = MakeBox();
  // A negative count repeats without end, and without the swing each pass starts again from the
  // original scale.
  Tween pulse = Tweens::Scale(box, {2, 2, 2}, 0.5f).SetLoops(-1);
  Frames(102);  // 10.2 s: still pulsing, 0.2 s into a pass
  EXPECT_TRUE(pulse.active());
  // Twenty passes of 0.5 s fill 10 s. The remaining 0.2 s is 0.4 of a pass, so the scale from 1 to
  // 2 reads 1.4.
  EXPECT_NEAR(box->localScale().x, 1.4f, kEps);
  pulse.Kill();
  EXPECT_EQ(Tweens::ActiveCount(), 0);
}

// At a quarter of the time, InSine is 1 - cos(pi/8), OutSine is sin(pi/8) and InOutSine is (1 -
// cos(pi/4)) / 2. Both ends are compared exactly.
TEST_F(Tweening, EasesStartAtZeroEndAtOneAndBendAsNamed) {
  struct Row {
    bg::Ease ease;
    float atQuarter;
  } rows[] = {{bg::Ease::Linear, 0.25f},
              {bg::Ease::InSine, 0.0761205f},
              {bg::Ease::OutSine, 0.3826834f},
              {bg::Ease::InOutSine, 0.1464466f}};
  for (const Row& r : rows) {
    SCOPED_TRACE(static_cast<int>(r.ease));
    EXPECT_EQ(bg::Evaluate(r.ease, 0), 0);
    EXPECT_EQ(bg::Evaluate(r.ease, 1), 1);
    EXPECT_NEAR(bg::Evaluate(r.ease, 0.25f), r.atQuarter, 1e-5f);
  }
}

}  // namespace

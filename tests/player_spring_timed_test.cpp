// The camera's damped spring and the timed action it paces recoil and weapon snaps with.
#include <gtest/gtest.h>

#include "platform/time/time.h"
#include "player/Spring.h"
#include "player/TimedAction.h"

namespace {

using KT::Spring;
using KT::TimedAction;

TEST(PlayerSpring, SettlesBackToRestAndNeverLeavesItsClamp) {
  Spring s(150, 10, glm::vec3(-0.1f), glm::vec3(0.1f), 8);
  s.AddVelocity({5, -5, 0.5f});
  float maxAbs = 0;
  for (int i = 0; i < 200; ++i) {
    s.Update(0.02f);
    for (int a = 0; a < 3; ++a) maxAbs = std::max(maxAbs, std::fabs(s.position[a]));
  }
  EXPECT_LE(maxAbs, 0.1f + 1e-6f);
  EXPECT_GT(maxAbs, 0.09f);  // the push was strong enough to reach the clamp
  EXPECT_NEAR(glm::length(s.position), 0.0f, 1e-3f);
  EXPECT_NEAR(glm::length(s.velocity), 0.0f, 1e-2f);
}

TEST(PlayerSpring, OneUpdateFollowsTheSubStepFormula) {
  Spring s(70, 6, glm::vec3(-15), glm::vec3(15), 2);
  s.position = {1, 0, 0};
  s.Update(0.1f);
  // Two sub-steps of h = 0.05: v -= h (x k + v d); x += h v.
  float x = 1, v = 0;
  for (int i = 0; i < 2; ++i) {
    v -= 0.05f * (x * 70 + v * 6);
    x += 0.05f * v;
  }
  EXPECT_NEAR(s.position.x, x, 1e-5f);
  EXPECT_NEAR(s.velocity.x, v, 1e-5f);
}

class TimedActionTest : public ::testing::Test {
 protected:
  void SetUp() override { bg::Time::Reset(); }
  void TearDown() override { bg::Time::Reset(); }
};

TEST_F(TimedActionTest, NewActionCountsAsFinished) {
  TimedAction a(0.5f);
  EXPECT_TRUE(a.TrueDone());
  EXPECT_TRUE(a.Done());
  EXPECT_FLOAT_EQ(a.Ratio(), 1.0f);
}

TEST_F(TimedActionTest, RunsItsLifetimeAndReportsTheEndOnceAsNotDone) {
  bg::Time::time = 10;
  TimedAction a(0.5f);
  a.Start();
  EXPECT_FALSE(a.Done());
  bg::Time::time = 10.25;
  EXPECT_NEAR(a.Ratio(), 0.5f, 1e-5f);
  EXPECT_NEAR(a.Elapsed(), 0.25, 1e-9);
  EXPECT_NEAR(a.Remaining(), 0.25, 1e-9);
  EXPECT_FALSE(a.Done());
  bg::Time::time = 11;
  EXPECT_TRUE(a.TrueDone());
  EXPECT_FLOAT_EQ(a.Ratio(), 1.0f);
  EXPECT_FALSE(a.Done());  // the first call after the end
  EXPECT_TRUE(a.Done());
  EXPECT_TRUE(a.Done());
}

TEST_F(TimedActionTest, StopEndsAtOnceAndStartLifetimeRestarts) {
  TimedAction a(1.0f);
  a.Start();
  a.Stop();
  EXPECT_TRUE(a.TrueDone());
  EXPECT_TRUE(a.Done());
  a.StartLifetime(2.0f);
  EXPECT_FLOAT_EQ(a.lifetime, 2.0f);
  bg::Time::time = 1.0;
  EXPECT_NEAR(a.Ratio(), 0.5f, 1e-5f);
}

TEST_F(TimedActionTest, UnscaledActionIgnoresTheGameClock) {
  TimedAction a(1.0f, true);
  a.Start();
  bg::Time::time = 100;  // a long game-time jump (slow motion, pause...) changes nothing
  EXPECT_FALSE(a.TrueDone());
  bg::Time::unscaledTime = 1.5;
  EXPECT_TRUE(a.TrueDone());
}

TEST_F(TimedActionTest, ZeroLifetimeIsFinishedRatherThanNotANumber) {
  TimedAction a(0.0f);
  a.Start();
  EXPECT_FLOAT_EQ(a.Ratio(), 1.0f);
  EXPECT_TRUE(a.TrueDone());
}

}  // namespace

/*
 * Walks agents over small floors and walls made of box colliders, then checks where they stop, how
 * fast they get there and what path state they report. A test lays its colliders, places agents,
 * hands out destinations and steps the crowd with Frames; agents advance only inside those steps.
 * The navmesh is built on demand from the colliders present, so the layout has to stand before the
 * first path is asked for. Distances are measured flat, ignoring height, and time limits are
 * written as 30 frames to the second.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "nav_fixture.h"

namespace {

using namespace nav_test;
using bg::Navigation;
using bg::NavPathStatus;

class NavAgentTest : public NavFixture {};

TEST_F(NavAgentTest, CrossesTheNavmeshAndStopsWithinItsStoppingDistance) {
  Floor({0, 0, 0}, 40, 40);
  // The wall spans x -15 to 15 on a floor from -20 to 20, leaving 5 m open at each end. The
  // straight line from start to target crosses z = 0 at x = 0, so it is blocked.
  Box("wall", {0, 1, 0}, {30, 2, 1}, "Wall");  // in the way: the path goes round its end
  bg::NavAgent* a = Agent({-5, 0, -10}, 0.5f);
  const glm::vec3 target(5, 0, 10);
  ASSERT_TRUE(a->SetDestination(target));
  EXPECT_TRUE(a->hasPath());

  bool turned = false;
  // Gives up after 1200 frames, which is 40 s of walking, so a stuck agent fails the checks below
  // instead of hanging the test.
  for (int i = 0; i < 30 * 40 && a->remainingDistance() > 0.0f; ++i) {
    Frames(1);
    const glm::vec3 v = a->velocity();
    // The speed test comes first because a near-zero vector has no usable direction. A dot product
    // above 0.9 means the body faces within about 26 degrees of its motion.
    if (glm::length(v) > 1.0f && glm::dot(glm::normalize(v), a->transform()->forward()) > 0.9f) turned = true;
    if (!a->pathPending() && Flat(a->transform()->position(), target) <= a->stoppingDistance) break;
  }
  Frames(30);  // let it come to rest
  const glm::vec3 p = a->transform()->position();
  EXPECT_LE(Flat(p, target), a->stoppingDistance + 0.05f);
  EXPECT_GT(Flat(p, target), 0.2f) << "stops at the stopping distance, not on the point";
  EXPECT_LT(glm::length(a->velocity()), 0.2f);
  EXPECT_NEAR(p.y, 0.0f, 0.2f);
  EXPECT_TRUE(turned) << "the Transform faces where it walks";
  // Arriving does not drop the path: it stays, complete, with the remaining distance within the
  // stopping distance.
  EXPECT_TRUE(a->hasPath());
  EXPECT_EQ(a->pathStatus(), NavPathStatus::Complete);
  EXPECT_LE(a->remainingDistance(), a->stoppingDistance + 0.05f);
}

TEST_F(NavAgentTest, TurningTheBodyEveryFrameDoesNotDisturbTheWalk) {
  Floor({0, 0, 0}, 30, 30);
  bg::NavAgent* a = Agent({-10, 0, 0}, 0.3f);
  // Leaves the rotation to the loop below, which writes it each frame while the agent goes on
  // moving the position.
  a->updateRotation = false;
  ASSERT_TRUE(a->SetDestination({10, 0, 0}));
  int frames = 0;
  // The loop allows 600 frames but the final check only 240, so a walk slowed by the turning still
  // ends and then fails with its frame count.
  while (Flat(a->transform()->position(), {10, 0, 0}) > a->stoppingDistance && frames < 30 * 20) {
    // As a survivor's walk does: turn toward the velocity by slerp each frame.
    const glm::vec3 v = a->velocity();
    if (glm::length(v) > 0.01f) {
      const glm::quat want = glm::quatLookAtLH(glm::normalize(glm::vec3(v.x, 0, v.z)), glm::vec3(0, 1, 0));
      // Covers a sixth of the remaining turn per frame, so the body lags behind the velocity and
      // the Transform changes on many frames in a row.
      a->transform()->SetRotation(glm::slerp(a->transform()->rotation(), want, 5.0f / 30.0f));
    }
    Frames(1);
    ++frames;
  }
  EXPECT_LT(frames, 30 * 8) << "20 m at 3.5 m/s takes under 6 s";
}

TEST_F(NavAgentTest, ChasingATargetSetEveryFrameThroughAMazeCatchesIt) {
  Floor({0, 0, 0}, 120, 60);
  for (int i = 0; i < 9; ++i) {  // a serpentine: long walls across with the gap on alternate ends
    const float z = -24.0f + i * 6.0f;
    // Even walls cover x -60 to 54 and odd ones -54 to 60, so each leaves a 6 m gap, first in the
    // east, then in the west. The agent has to cross nearly the full width between one wall and
    // the next.
    Box("wall", {i % 2 ? 3.0f : -3.0f, 1, z}, {114, 2, 0.5f}, "Wall");
  }
  std::vector<glm::vec3> corners;
  ASSERT_TRUE(Navigation::CalculatePath({0, 0, -28}, {0, 0, 28}, corners));
  float length = 0;
  for (size_t i = 1; i < corners.size(); ++i) length += Flat(corners[i - 1], corners[i]);
  bg::NavAgent* a = Agent({0, 0, -28}, 1.0f, false);
  a->speed = 6;
  float t = 0;
  // Allows one and a half times the ideal walking time: a 600 m path at 6 m/s takes 100 s, which
  // gives 4500 frames.
  const int frames = static_cast<int>(length / a->speed * 1.5f * 30);
  for (int i = 0; i < frames; ++i) {
    t += 1.0f / 30.0f;
    // The target moves sideways at up to 2 m/s, so each call is a new request. A walk that
    // restarted from rest on every request would run out of frames.
    a->SetDestination({2.0f * std::sin(t), 0, 28});  // a truck swaying at the far end
    Frames(1);
  }
  EXPECT_LT(Flat(a->transform()->position(), {2.0f * std::sin(t), 0, 28}), 2.5f) << "path of " << length << " m";
}

TEST_F(NavAgentTest, ZeroStoppingDistanceEndsExactlyOnTheDestination) {
  Floor({0, 0, 0}, 20, 20);
  bg::NavAgent* a = Agent({-5, 0, 0}, 0.0f);
  ASSERT_TRUE(a->SetDestination({5, 0, 2}));
  Frames(30 * 10);
  // Compares with the destination the agent holds, which is the point on the navmesh, rather than
  // with the literal asked for.
  EXPECT_LT(Flat(a->transform()->position(), a->destination()), 1e-3f)
      << "a walk that waits for distance <= 0 must end";
}

TEST_F(NavAgentTest, DisablingMovingAndEnablingWarpsTheAgent) {
  Floor({0, 0, 0}, 30, 30);
  bg::NavAgent* a = Agent({-10, 0, 0});
  Frames(2);
  ASSERT_TRUE(a->isOnNavMesh());
  a->SetEnabled(false);
  EXPECT_FALSE(a->isOnNavMesh());
  // Disabling takes the agent out of the crowd at once, with no frame in between.
  EXPECT_EQ(Navigation::agentsInCrowd(), 0);
  a->transform()->SetPosition({8, 0, 6});
  a->SetEnabled(true);
  Frames(5);
  EXPECT_LT(Flat(a->transform()->position(), {8, 0, 6}), 0.01f);

  ASSERT_TRUE(a->SetDestination({8, 0, -6}));
  // A third of a second is enough to be under way but far from arriving, so there is a live walk
  // to drop.
  Frames(10);
  a->gameObject()->SetActive(false);  // the zombie set-up: off, moved, on again
  a->transform()->SetPosition({-8, 0, -8});
  a->gameObject()->SetActive(true);
  EXPECT_FALSE(a->hasPath()) << "switching off drops the old walk";
  // One second would show any leftover walk: the old destination lies about 16 m to the east.
  Frames(30);
  EXPECT_LT(Flat(a->transform()->position(), {-8, 0, -8}), 0.01f) << "and it does not drift back";

  a->transform()->SetPosition({0, 0, 4});  // moved by game code while on: followed too
  Frames(3);
  EXPECT_LT(Flat(a->transform()->position(), {0, 0, 4}), 0.01f);
  EXPECT_TRUE(a->Warp({3, 0, 3}));
  Frames(1);
  EXPECT_LT(Flat(a->transform()->position(), {3, 0, 3}), 0.01f);
}

TEST_F(NavAgentTest, UnreachableDestinationLeadsToTheClosestReachablePoint) {
  Floor({-6, 0, 0}, 10, 10);  // x from -11 to -1
  Floor({8, 0, 0}, 10, 10);   // x from 3 to 13, across a 4 m gap
  bg::NavAgent* a = Agent({-8, 0, 0}, 0.1f);
  ASSERT_TRUE(a->SetDestination({8, 0, 0}));
  EXPECT_NEAR(a->destination().x, 8.0f, 0.1f) << "the destination is the point asked for, on the navmesh";
  Frames(30 * 10);
  const glm::vec3 p = a->transform()->position();
  // The walkable area ends one agent radius short of the floor's edge at x = -1; a radius of 0.5
  // would put it at -1.5.
  const float edge = -1.0f - Navigation::settings().agentRadius;
  EXPECT_NEAR(p.x, edge, 0.35f) << "at the near edge of its island";
  EXPECT_NEAR(p.z, 0.0f, 0.35f);
  EXPECT_EQ(a->pathStatus(), NavPathStatus::Partial);
  EXPECT_GT(Flat(p, a->destination()), 4.0f);

  std::vector<glm::vec3> corners;
  // A partial path returns false yet still fills the corners up to the closest reachable point, so
  // callers must not take false to mean an empty list.
  EXPECT_FALSE(Navigation::CalculatePath({-8, 0, 0}, {8, 0, 0}, corners));
  ASSERT_FALSE(corners.empty());
  EXPECT_NEAR(corners.back().x, edge, 0.35f);

  EXPECT_FALSE(a->SetDestination({500, 0, 0})) << "nowhere near any navmesh";
}

TEST_F(NavAgentTest, FiveHundredAgentsWithoutAvoidanceAllReachTheirTargets) {
  Floor({0, 0, 0}, 120, 60);
  std::vector<bg::NavAgent*> agents;
  std::vector<glm::vec3> targets;
  for (int i = 0; i < 500; ++i) {
    // A dense block on the west side, each walking to its mirror place in the east.
    const glm::vec3 start(-50.0f + (i % 20) * 0.5f, 0, -12.5f + (i / 20) * 1.0f);
    bg::NavAgent* a = Agent(start, 0.3f, false);
    a->speed = 4.0f;
    agents.push_back(a);
    // Starts run from x = -50 to -40.5, so mirroring gives walks of 81 to 100 m, or 20 to 25 s at
    // 4 m/s, inside the 40 s limit.
    targets.push_back({-start.x, 0, start.z});
  }
  Frames(1);
  for (size_t i = 0; i < agents.size(); ++i) ASSERT_TRUE(agents[i]->SetDestination(targets[i]));

  // The huge first value makes the first second count as progress for every agent.
  std::vector<float> previous(agents.size(), 1e9f);
  for (int second = 0; second < 40; ++second) {
    Frames(30);
    int stuck = 0, arrived = 0;
    for (size_t i = 0; i < agents.size(); ++i) {
      const float d = Flat(agents[i]->transform()->position(), targets[i]);
      // The last 2 m are exempt because agents brake there, and so are the first three seconds,
      // while the block gets moving.
      if (d <= agents[i]->stoppingDistance + 0.1f)
        ++arrived;
      else if (d > 2.0f && d > previous[i] - 1.0f && second > 2)
        ++stuck;  // under way, yet less than a metre of progress in a second
      previous[i] = d;
    }
    ASSERT_EQ(stuck, 0) << "after " << second + 1 << " s";
    if (arrived == static_cast<int>(agents.size())) break;
  }
  // Needed as well as the loop, which also ends when its 40 s run out.
  for (size_t i = 0; i < agents.size(); ++i)
    EXPECT_LE(Flat(agents[i]->transform()->position(), targets[i]), agents[i]->stoppingDistance + 0.1f) << i;
}

TEST_F(NavAgentTest, AvoidanceOffAgentsDoNotShoveEachOther) {
  Floor({0, 0, 0}, 20, 20);
  bg::NavAgent* a = Agent({0, 0, 0}, 0.2f, false);
  // The agents stand 0.1 m apart with a radius of 0.3 m, so they overlap deeply; pushing them
  // clear would take 0.6 m.
  bg::NavAgent* b = Agent({0.1f, 0, 0}, 0.2f, false);
  Frames(30);
  EXPECT_LT(Flat(a->transform()->position(), b->transform()->position()), 0.2f);
}

}  // namespace

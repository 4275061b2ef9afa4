/*
 * Moves a capsule controller by direct Move calls and checks where it ends up, which collision
 * flags it reports and whether it is grounded. Each test lays out boxes, places the capsule with
 * Player and drives it with Walk. Walk runs no simulation step, so the tests with a rigid body or
 * a trigger call Steps as well.
 */
#include <gtest/gtest.h>

#include <array>
#include <cmath>

#include "physics_fixture.h"

namespace {

using namespace physics_test;
using bg::CharacterController;
using bg::CollisionFlags::Above;
using bg::CollisionFlags::Below;
using bg::CollisionFlags::Sides;

class CharacterControllerTest : public PhysicsFixture {
 protected:
  void SetUp() override {
    // Has to run first: it clears the world, and a floor made before it would be gone.
    PhysicsFixture::SetUp();
    // Centred at -0.5 and 1 high, so its top is at y = 0 and foot heights read as heights above
    // the ground.
    Box("floor", {0, -0.5f, 0}, {40, 1, 40}, "Ground");
  }
  // The player's capsule: 1.5 high, centre 0.75 above the feet.
  CharacterController* Player(glm::vec3 feet) {
    bg::GameObject* go = bg::GameObject::Create("player");
    go->layer = Layer("Player");
    go->transform()->SetPosition(feet);
    auto* cc = go->AddComponent<CharacterController>();
    cc->radius = 0.3f;
    cc->height = 1.5f;
    // Half the height, so the capsule's bottom is at the transform's position, which Feet relies
    // on.
    cc->center = {0, 0.75f, 0};
    return cc;
  }
  // Walks like the movement code: a horizontal speed with a downward stick force, per fixed step.
  static void Walk(CharacterController* cc, glm::vec3 speed, int steps) {
    // One step asks for 10 * 0.02 = 0.2 m down besides the horizontal part; the pull stays
    // constant instead of building up as gravity would.
    for (int i = 0; i < steps; ++i) cc->Move((speed + glm::vec3(0, -10, 0)) * 0.02f);
  }
  static float Feet(CharacterController* cc) { return cc->transform()->position().y; }
};

TEST_F(CharacterControllerTest, StandsGroundedOnTheFloorAtItsSkinWidth) {
  auto* cc = Player({0, 0.5f, 0});
  Walk(cc, {0, 0, 0}, 30);
  EXPECT_TRUE(cc->isGrounded());
  EXPECT_NEAR(Feet(cc), cc->skinWidth, 0.02f);
  EXPECT_EQ(cc->collisionFlags() & Sides, 0u);

  cc->Move({0, 1.0f, 0});  // a jump leaves the ground
  EXPECT_FALSE(cc->isGrounded());
}

TEST_F(CharacterControllerTest, ClimbsStepsBelowTheStepOffsetOnly) {
  struct Case {
    float stepHeight;
    bool climbs;
  };
  const std::array<Case, 4> cases{{{0.1f, true}, {0.25f, true}, {0.45f, false}, {1.0f, false}}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.stepHeight);
    bg::GameObject* step = Box("step", {0, c.stepHeight / 2, 5}, {4, c.stepHeight, 6});  // from z = 2 to 8
    auto* cc = Player({0, 0.1f, 0});
    cc->stepOffset = 0.3f;
    Walk(cc, {0, 0, 3}, 90);  // 1.8 s at 3 m/s would reach z = 5.4 unhindered
    const glm::vec3 p = cc->transform()->position();
    if (c.climbs) {
      EXPECT_NEAR(Feet(cc), c.stepHeight + cc->skinWidth, 0.03f);
      EXPECT_GT(p.z, 3.0f);
      EXPECT_TRUE(cc->isGrounded());
    } else {
      EXPECT_LT(Feet(cc), 0.15f);
      // The centre has to stay a radius short of the face: 2.0 - 0.3 = 1.7. The lower bound below
      // rules out stopping too early.
      EXPECT_LT(p.z, 2.0f - cc->radius + 0.01f) << "stopped in front of the step";
      EXPECT_GT(p.z, 1.5f);
      EXPECT_TRUE(cc->collisionFlags() & Sides);
    }
    bg::Destroy(step);
    bg::Destroy(cc->gameObject());
    // Flushed before the next case, which puts its own step and player in the same places.
    bg::World::Get().FlushDestroyed();
  }
}

TEST_F(CharacterControllerTest, SlidesAlongAWallAndStopsAtIt) {
  Box("wall", {0, 1.5f, 3}, {20, 3, 0.5f}, "Wall");  // its face is at z = 2.75
  auto* cc = Player({0, 0.1f, 0});
  Walk(cc, {2, 0, 2}, 100);  // diagonally into the wall
  const glm::vec3 p = cc->transform()->position();
  EXPECT_LE(p.z, 2.75f - cc->radius + 1e-3f) << "never through the wall";
  EXPECT_GT(p.z, 2.75f - cc->radius - cc->skinWidth - 0.02f) << "right up against it";
  EXPECT_GT(p.x, 3.5f) << "slid sideways along the wall";
  EXPECT_TRUE(cc->isGrounded());

  const float x = p.x;
  Walk(cc, {0, 0, 3}, 20);  // straight into the wall: no progress at all
  EXPECT_NEAR(cc->transform()->position().x, x, 1e-3f);
  EXPECT_LE(cc->transform()->position().z, 2.75f - cc->radius + 1e-3f);
  EXPECT_TRUE(cc->collisionFlags() & Sides);
}

TEST_F(CharacterControllerTest, DynamicBodiesBlockItToo) {
  bg::GameObject* crate = Box("crate", {0, 0.5f, 3}, {2, 1, 1}, "Prop");  // taller than a step
  crate->AddComponent<bg::Rigidbody>()->mass = 500;
  Steps(50);  // let it settle on the floor
  auto* cc = Player({0, 0.1f, 0});
  Walk(cc, {0, 0, 3}, 60);
  EXPECT_LT(cc->transform()->position().z, 2.5f - cc->radius + 0.01f);
  EXPECT_TRUE(cc->collisionFlags() & Sides);
}

TEST_F(CharacterControllerTest, HitsTheCeilingAndWalksSlopesUpToItsLimit) {
  Box("ceiling", {0, 2.5f, 0}, {4, 0.2f, 4});
  auto* cc = Player({0, 0.1f, 0});
  const uint32_t flags = cc->Move({0, 2.0f, 0});
  EXPECT_TRUE(flags & Above);
  // The ceiling's underside is at 2.5 - 0.1 = 2.4 and the head starts at 1.6, so the 2 m move has
  // to be cut short.
  EXPECT_LT(Feet(cc) + 1.5f, 2.4f + 1e-3f);

  struct Case {
    float degrees;
    bool climbs;
  };
  for (const Case& c : {Case{25, true}, Case{40, true}, Case{60, false}}) {
    SCOPED_TRACE(c.degrees);
    // A ramp rising toward +Z from the floor at z = 4.
    const float len = 8, rad = glm::radians(c.degrees);
    // The centre lies half the length up the slope, which puts the low end of the box's middle
    // line at y = 0, z = 4. At 25 degrees the centre is at about y = 1.69, z = 7.63.
    bg::GameObject* ramp = Box("ramp", {0, std::sin(rad) * len / 2, 4 + std::cos(rad) * len / 2}, {4, 0.2f, len});
    ramp->transform()->SetEulerAngles({-c.degrees, 0, 0});
    auto* climber = Player({0, 0.1f, 2});
    Walk(climber, {0, 0, 3}, 120);
    if (c.climbs)
      EXPECT_GT(Feet(climber), 1.5f) << "walked up";
    else
      EXPECT_LT(Feet(climber), 0.8f) << "over the 45 degree limit";
    bg::Destroy(ramp);
    bg::Destroy(climber->gameObject());
    bg::World::Get().FlushDestroyed();
  }
}

TEST_F(CharacterControllerTest, HeightAndCentreChangeForCrouching) {
  Box("low beam", {0, 1.3f, 3}, {4, 0.4f, 1});  // bottom at 1.1: too low to walk under standing
  auto* cc = Player({0, 0.1f, 0});
  Walk(cc, {0, 0, 3}, 60);
  EXPECT_LT(cc->transform()->position().z, 2.5f - cc->radius + 0.01f);
  cc->height = 0.8f;
  // Set to half the new height, so the feet stay at the transform's position. The 0.8 m capsule
  // then fits under the beam.
  cc->center = {0, 0.4f, 0};
  Walk(cc, {0, 0, 3}, 60);
  EXPECT_GT(cc->transform()->position().z, 4.0f) << "crouched under the beam";
}

TEST_F(CharacterControllerTest, CapsuleIsSeenByRaysAndTriggersAndDisabledMovesNothing) {
  auto* log = Trigger("checkpoint", {0, 1, 5}, {3, 2, 3})->AddComponent<TriggerLog>();
  auto* cc = Player({0, 0.1f, 0});
  bg::RaycastHit hit;
  ASSERT_TRUE(bg::Physics::Raycast({0, 0.75f, -5}, {0, 0, 1}, hit, 20.0f));
  EXPECT_EQ(hit.collider, cc);
  Walk(cc, {0, 0, 3}, 60);
  // The walk asks for 3.6 m, which puts the capsule inside the trigger that starts at z = 3.5; the
  // enter is counted after this step.
  Steps(1);
  EXPECT_EQ(log->enters(), 1);
  cc->SetEnabled(false);
  // No step runs in between, so disabling the controller has to bring about the exit itself.
  EXPECT_EQ(log->exits(), 1);
  const glm::vec3 before = cc->transform()->position();
  EXPECT_EQ(cc->Move({0, 0, 1}), 0u);
  EXPECT_EQ(cc->transform()->position(), before);
}

TEST_F(CharacterControllerTest, VelocityIsTheDistanceTravelledPerFrame) {
  Box("wall", {0, 1.5f, 1}, {20, 3, 0.5f});
  auto* cc = Player({0, 0.1f, -2});
  Walk(cc, {0, 0, 3}, 5);
  // Only 0.3 m has been walked, well short of the wall, so the speed asked for is also the speed
  // reached. After 60 more steps the same request has to read as zero, because velocity follows
  // the real travel.
  EXPECT_NEAR(cc->velocity().z, 3.0f, 0.05f);
  Walk(cc, {0, 0, 3}, 60);
  EXPECT_NEAR(cc->velocity().z, 0.0f, 0.05f) << "blocked by the wall";
}

}  // namespace

/*
 * Runs bodies and trigger volumes through fixed physics steps and checks where they end up and
 * which enter and exit events are heard. Tests place objects with the fixture's Box, Ball and
 * Trigger, attach a TriggerLog where events matter and advance the simulation with Steps. Expected
 * values assume a step of 0.02 s, so 50 steps make a second. A moved Transform is taken up at the
 * next step, whereas switching a collider off reports its exit at once.
 */
#include <gtest/gtest.h>

#include "physics_fixture.h"

namespace {

using namespace physics_test;
using bg::Collider;
using bg::Physics;
using bg::Rigidbody;

class PhysicsBodies : public PhysicsFixture {};

TEST_F(PhysicsBodies, TriggerReportsEnterThenExitOnceToBothSidesAsABodyPassesThrough) {
  bg::GameObject* area = Trigger("area", {0, 0, 0}, {2, 2, 2});
  auto* areaLog = area->AddComponent<TriggerLog>();
  bg::GameObject* ball = Ball("ball", {-4, 0, 0}, 0.25f);
  auto* ballLog = ball->AddComponent<TriggerLog>();
  auto* rb = ball->GetComponent<Rigidbody>();
  // Without gravity the ball keeps to a straight line through the middle of the area.
  rb->useGravity = false;
  rb->SetVelocity({4, 0, 0});

  Steps(150);  // 3 s at 4 m/s: from x = -4 through the area to x = 8
  ASSERT_GT(ball->transform()->position().x, 3.0f);
  // Exactly two entries rule out repeats during the steps in which the ball is inside, which last
  // from about x = -1.25 to 1.25.
  ASSERT_EQ(areaLog->entries.size(), 2u);
  EXPECT_TRUE(areaLog->entries[0].enter);
  EXPECT_FALSE(areaLog->entries[1].enter);
  EXPECT_EQ(areaLog->entries[0].other, ball->GetComponent<Collider>());
  EXPECT_EQ(areaLog->entries[1].other, ball->GetComponent<Collider>());
  ASSERT_EQ(ballLog->entries.size(), 2u);
  EXPECT_TRUE(ballLog->entries[0].enter);
  EXPECT_EQ(ballLog->entries[0].other, area->GetComponent<Collider>());
  EXPECT_EQ(Physics::activeTriggerPairs(), 0);
}

TEST_F(PhysicsBodies, ATriggerCarriedByItsTransformMeetsAStaticTrigger) {
  bg::GameObject* door = Trigger("door sensor", {0, 1, 0}, {2, 2, 1});
  door->tag = "AutoDoor";
  auto* doorLog = door->AddComponent<TriggerLog>();
  bg::GameObject* survivor = Trigger("survivor sensor", {0, 1, -5}, {0.6f, 1.8f, 0.6f}, "Survivor");
  auto* survivorLog = survivor->AddComponent<TriggerLog>();
  for (int i = 0; i < 100; ++i) {  // walks through the doorway as its agent carries it
    // Goes from z = -5 to 4.9 in 0.1 m moves. The sensors are 1 m and 0.6 m deep, so they overlap
    // while z is within 0.8 of the door, which is many steps and not a single lucky one.
    survivor->transform()->SetPosition({0, 1, -5 + i * 0.1f});
    Steps(1);
  }
  ASSERT_EQ(survivorLog->entries.size(), 2u);
  EXPECT_TRUE(survivorLog->entries[0].enter);
  EXPECT_TRUE(survivorLog->entries[0].other->gameObject()->CompareTag("AutoDoor"));
  EXPECT_FALSE(survivorLog->entries[1].enter);
  EXPECT_EQ(doorLog->enters(), 1);
  EXPECT_EQ(doorLog->exits(), 1);
}

TEST_F(PhysicsBodies, StaticCollidersInsideATriggerAreNotReported) {
  auto* log = Trigger("area", {0, 0, 0}, {4, 4, 4})->AddComponent<TriggerLog>();
  // With no Rigidbody the table counts as static, so it raises no event although it sits inside
  // the area from the first step.
  Box("table", {0, 0, 0}, {1, 1, 1});
  Steps(5);
  EXPECT_TRUE(log->entries.empty());
}

TEST_F(PhysicsBodies, BodyDroppedIntoAnAreaRestsThereWithoutFlicker) {
  Box("ground", {0, -0.5f, 0}, {20, 1, 20}, "Ground");
  // The area reaches from y = 0 to 2, so the can enters from above and comes to rest inside it.
  bg::GameObject* area = Trigger("drop area", {0, 1, 0}, {3, 2, 3});
  auto* areaLog = area->AddComponent<TriggerLog>();
  bg::GameObject* can = Box("fuel can", {0.3f, 4, 0}, {0.4f, 0.6f, 0.3f}, "Item");
  can->AddComponent<Rigidbody>()->mass = 5;

  Steps(400);  // 8 s: falls, settles, goes to sleep
  const glm::vec3 p = can->transform()->position();
  // The can is 0.6 m high, so its centre rests 0.3 m above the ground.
  EXPECT_NEAR(p.y, 0.3f, 0.05f);
  EXPECT_TRUE(can->GetComponent<Rigidbody>()->IsSleeping());
  ASSERT_EQ(areaLog->enters(), 1);
  EXPECT_EQ(areaLog->exits(), 0);
  // Four more seconds asleep: a sleeping body must neither leave the area nor enter it again, and
  // its pair stays counted as active.
  Steps(200);
  EXPECT_EQ(areaLog->enters(), 1);
  EXPECT_EQ(areaLog->exits(), 0);
  EXPECT_EQ(Physics::activeTriggerPairs(), 1);
}

TEST_F(PhysicsBodies, DisablingOrDestroyingAColliderInsideATriggerReportsExitOnce) {
  bg::GameObject* area = Trigger("area", {0, 0, 0}, {3, 3, 3});
  auto* areaLog = area->AddComponent<TriggerLog>();
  bg::GameObject* item = Ball("item", {0, 0, 0}, 0.3f);
  // A kinematic ball stays where it is put, so every exit below comes from switching or destroying
  // and not from falling out.
  item->GetComponent<Rigidbody>()->isKinematic = true;
  auto* itemLog = item->AddComponent<TriggerLog>();
  auto* itemCollider = item->GetComponent<Collider>();

  Steps(2);
  ASSERT_EQ(areaLog->enters(), 1);

  itemCollider->SetEnabled(false);
  EXPECT_EQ(areaLog->exits(), 1) << "exit reported when the collider is switched off";
  EXPECT_EQ(itemLog->exits(), 1) << "and to the switched-off side's other components";
  // Further steps must not report the same exit a second time.
  Steps(3);
  EXPECT_EQ(areaLog->exits(), 1);
  EXPECT_EQ(areaLog->enters(), 1);

  itemCollider->SetEnabled(true);
  // Leaving is reported at once, but entering again is found by the overlap test of the next step.
  Steps(1);
  EXPECT_EQ(areaLog->enters(), 2);

  item->SetActive(false);
  EXPECT_EQ(areaLog->exits(), 2) << "deactivating the object";
  item->SetActive(true);
  Steps(1);
  EXPECT_EQ(areaLog->enters(), 3);

  bg::Destroy(item);
  // The exit is expected once the destruction is carried out here, before any further step.
  bg::World::Get().FlushDestroyed();
  EXPECT_EQ(areaLog->exits(), 3) << "destroying the object";
  // Compares addresses only. The collider is destroyed by now, so the pointer must not be
  // followed.
  EXPECT_EQ(areaLog->entries.back().other, itemCollider);
  Steps(3);
  EXPECT_EQ(areaLog->exits(), 3);
  EXPECT_EQ(Physics::activeTriggerPairs(), 0);
}

TEST_F(PhysicsBodies, DestroyingTheTriggerFromItsOwnEnterHandlerIsSafe) {
  // A struct declared inside a function cannot use that function's ordinary locals, so the counter
  // is static. It is set to zero below because a static keeps its value if the test is repeated in
  // one process.
  static int enters = 0;
  enters = 0;
  struct SelfDestruct : bg::Component {
    void OnTriggerEnter(Collider*) override {
      ++enters;
      // Runs while the step is still handing out events, with the second ball's enter possibly
      // still to come.
      bg::Destroy(gameObject());
    }
  };
  auto* area = Trigger("mine", {0, 0, 0}, {2, 2, 2});
  area->AddComponent<SelfDestruct>();
  Ball("a", {0, 0, 0}, 0.3f)->GetComponent<Rigidbody>()->isKinematic = true;
  auto* bLog = Ball("b", {0.2f, 0, 0}, 0.3f)->AddComponent<TriggerLog>();
  bLog->gameObject()->GetComponent<Rigidbody>()->isKinematic = true;
  // Both balls overlap the trigger in this one step, so two enters are due; the count of 1 shows
  // that the second is withheld.
  Steps(1);
  EXPECT_EQ(enters, 1) << "a component of a dying object hears nothing more";
  Steps(2);  // the trigger is gone: each body is told once
  // The surviving side still gets a matched pair, one enter and one exit, although the trigger
  // died in the step that reported the enter.
  EXPECT_EQ(bLog->enters(), 1);
  EXPECT_EQ(bLog->exits(), 1);
}

TEST_F(PhysicsBodies, FallingBodyLandsAndIgnoredLayersPassThrough) {
  Box("floor", {0, -0.5f, 0}, {10, 1, 10}, "Ground");
  Box("player floor", {5, -0.5f, 0}, {2, 1, 2}, "Player");  // Player and Item do not collide
  bg::GameObject* a = Ball("lands", {0, 3, 0}, 0.25f);
  bg::GameObject* b = Ball("falls through", {5, 3, 0}, 0.25f);
  // Three seconds are plenty: the 2.75 m drop to the floor takes about 0.75 s, and the rest lets
  // the ball settle.
  Steps(150);
  EXPECT_NEAR(a->transform()->position().y, 0.25f, 0.03f);
  EXPECT_LT(b->transform()->position().y, -1.0f);
}

TEST_F(PhysicsBodies, KinematicBodiesFollowTheirTransformUntilReleased) {
  Box("floor", {0, -0.5f, 0}, {10, 1, 10}, "Ground");
  bg::GameObject* item = Ball("medkit", {0, 3, 0}, 0.25f);
  auto* rb = item->GetComponent<Rigidbody>();
  rb->isKinematic = true;  // frozen while it glides into the cart
  Steps(20);
  EXPECT_NEAR(item->transform()->position().y, 3.0f, 1e-4f) << "no gravity on a kinematic body";
  item->transform()->SetPosition({1, 2, 0});
  Steps(1);
  // One step brings the body to the Transform's new place, so the fall after release starts from
  // there and not from the old height.
  EXPECT_NEAR(glm::distance(rb->position(), glm::vec3(1, 2, 0)), 0.0f, 1e-4f);
  rb->isKinematic = false;  // released: falls into place
  // The 1.75 m fall takes about 0.6 s of these 2 s. The x check below shows that the body kept no
  // sideways speed from being moved.
  Steps(100);
  EXPECT_NEAR(item->transform()->position().y, 0.25f, 0.03f);
  EXPECT_NEAR(item->transform()->position().x, 1.0f, 0.05f);
}

TEST_F(PhysicsBodies, AMovingColliderWakesAndPushesASleepingBody) {
  Box("floor", {0, -0.5f, 0}, {20, 1, 20}, "Ground");
  bg::GameObject* crate = Box("crate", {0, 0.25f, 0}, {0.5f, 0.5f, 0.5f}, "Item");
  crate->AddComponent<Rigidbody>()->mass = 2;
  Steps(200);
  // The crate has to be asleep first, or the push would not show that a moving collider wakes it.
  ASSERT_TRUE(crate->GetComponent<Rigidbody>()->IsSleeping());
  bg::GameObject* door = Box("door leaf", {-2, 1, 0}, {0.2f, 2, 2}, "Default");
  for (int i = 0; i < 60; ++i) {  // slides 3 m through where the crate sleeps
    // The leaf has no Rigidbody and is moved only through its Transform, 0.05 m a step or 2.5 m/s.
    // It meets the crate's near face at x = -0.25 about halfway and ends at x = 0.95, so a crate
    // pushed ahead of it must be beyond 0.9.
    door->transform()->SetPosition({-2 + i * 0.05f, 1, 0});
    Steps(1);
  }
  EXPECT_GT(crate->transform()->position().x, 0.9f) << "pushed ahead of the leaf, not passed through";
}

TEST_F(PhysicsBodies, ForcesImpulsesAndGravitySwitch) {
  bg::GameObject* go = Ball("ball", {0, 10, 0}, 0.25f);
  auto* rb = go->GetComponent<Rigidbody>();
  rb->mass = 2;
  rb->useGravity = false;
  rb->AddForce({4, 0, 0}, bg::ForceMode::Impulse);  // 4 N·s on 2 kg: 2 m/s
  Steps(50);
  EXPECT_NEAR(rb->velocity().x, 2.0f, 1e-3f);
  // Fifty steps are one second, so 2 m/s gives 2 m.
  EXPECT_NEAR(go->transform()->position().x, 2.0f, 0.01f);
  EXPECT_NEAR(go->transform()->position().y, 10.0f, 1e-4f) << "no gravity";
  // The impulse points along z but acts 0.25 m out along x, on the ball's surface, so it turns the
  // ball about the vertical axis as well as pushing it.
  rb->AddForceAtPosition({0, 0, 1}, go->transform()->position() + glm::vec3(0.25f, 0, 0), bg::ForceMode::Impulse);
  Steps(1);
  EXPECT_GT(glm::length(rb->angularVelocity()), 0.1f) << "off-centre impulse spins it";
  rb->useGravity = true;
  Steps(50);
  // One second of gravity adds about -9.8 m/s, so -8 leaves some slack.
  EXPECT_LT(rb->velocity().y, -8.0f);
}

TEST_F(PhysicsBodies, InterpolationBlendsBetweenTheLastTwoSteps) {
  bg::GameObject* go = Ball("ball", {0, 0, 0}, 0.25f);
  auto* rb = go->GetComponent<Rigidbody>();
  rb->useGravity = false;
  rb->interpolation = bg::RigidbodyInterpolation::Interpolate;
  rb->SetVelocity({1, 0, 0});
  // Blending needs an earlier pose and a current one, hence two steps.
  Steps(2);
  const float last = rb->position().x;
  Physics::Interpolate(0.5f);
  // At 1 m/s a step covers 0.02 m, so halfway between the poses lies 0.01 m behind the latest.
  EXPECT_NEAR(go->transform()->position().x, last - 0.01f, 1e-4f);
  Steps(1);  // the blended pose written to the Transform is not taken for a teleport
  // The step continues from the body's own pose. Had it started from the blended Transform, the
  // result would be only 0.01 m past last.
  EXPECT_NEAR(rb->position().x, last + 0.02f, 1e-4f);
}

TEST_F(PhysicsBodies, MovingATransformTeleportsTheBody) {
  bg::GameObject* go = Ball("ball", {0, 0, 0}, 0.25f);
  // With gravity off, any difference from the new place comes from the move itself and not from
  // falling.
  go->GetComponent<Rigidbody>()->useGravity = false;
  Steps(1);
  go->transform()->SetPosition({3, 4, 5});
  Steps(1);
  EXPECT_NEAR(glm::length(go->GetComponent<Rigidbody>()->position() - glm::vec3(3, 4, 5)), 0.0f, 1e-4f);
}

}  // namespace

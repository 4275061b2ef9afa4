/*
 * Checks layer names and masks, the collision matrix, rays, sphere overlaps, collider bounds and
 * material look-up. The layer tests need no world and use the static tables directly. The others
 * build a few objects and query them without running Steps, so new, moved and disabled colliders
 * have to show up without a simulation step. Expected ray distances are the target's centre minus
 * its half depth or radius.
 */
#include <gtest/gtest.h>

#include <array>

#include "physics_fixture.h"
#include "platform/log/log.h"
#include "platform/physics/layers.h"

namespace {

using namespace physics_test;
using bg::Collider;
using bg::LayerMask;
using bg::Physics;
using bg::RaycastHit;

TEST(PhysicsLayers, NamesMasksAndMatrixComeFromContent) {
  EXPECT_EQ(LayerMask::NameToLayer("Default"), 0);
  EXPECT_EQ(LayerMask::NameToLayer("Zombie"), 11);  // zombie range queries use layer 11
  EXPECT_EQ(LayerMask::NameToLayer("NoSuchLayer"), -1);
  EXPECT_EQ(LayerMask::NameToLayer(""), -1);
  EXPECT_EQ(LayerMask::LayerToName(11), "Zombie");
  // 40 lies beyond the 32 bits of a mask and gives an empty name.
  EXPECT_EQ(LayerMask::LayerToName(40), "");
  EXPECT_EQ(LayerMask::GetMask("Default", "Zombie"), (1u << 0) | (1u << 11));
  // The unknown name adds no bit, although its layer number is -1; what remains is 1 << 11 = 2048.
  EXPECT_EQ(LayerMask::GetMask("Zombie", "NoSuchLayer"), 1u << 11);
  EXPECT_FALSE(bg::CollisionMatrix::Collides(LayerMask::NameToLayer("Player"), LayerMask::NameToLayer("Item")));
  EXPECT_TRUE(bg::CollisionMatrix::Collides(LayerMask::NameToLayer("Item"), LayerMask::NameToLayer("Ground")));
}

TEST(PhysicsLayers, ABadMatrixFileLeavesTheMatrixInUse) {
  const int player = LayerMask::NameToLayer("Player"), item = LayerMask::NameToLayer("Item");
  // The pair has to be off beforehand. Otherwise a failed load that reset the matrix to let them
  // collide could not be told from one that left it alone.
  ASSERT_FALSE(bg::CollisionMatrix::Collides(player, item));
  bg::log::SetQuiet(true);
  EXPECT_FALSE(bg::CollisionMatrix::Load("/nonexistent/matrix.json"));
  // Turned back at once, since the setting is global and would silence later tests too.
  bg::log::SetQuiet(false);
  EXPECT_FALSE(bg::CollisionMatrix::Collides(player, item));
}

class PhysicsQueries : public PhysicsFixture {};

TEST_F(PhysicsQueries, RayHitsOnlyMaskedLayersAndTriggersWhenAsked) {
  // Along +Z: a trigger at 3, a wall at 6, a zombie at 10.
  Collider* trigger = Trigger("sensor", {0, 0, 3}, {2, 2, 0.5f})->GetComponent<Collider>();
  Collider* wall = Box("wall", {0, 0, 6}, {2, 2, 0.5f}, "Wall")->GetComponent<Collider>();
  Collider* zombie = Box("zombie", {0, 0, 10}, {1, 2, 1}, "Zombie")->GetComponent<Collider>();

  struct Case {
    const char* label;
    uint32_t mask;
    bool triggers;
    Collider* expected;
    float distance;
  };
  // Near faces: the sensor at 3 - 0.25 = 2.75, the wall at 6 - 0.25 = 5.75, the zombie at 10 - 0.5
  // = 9.5. Asking for triggers does not widen the mask, so the zombies-only ray still passes the
  // sensor.
  const std::array<Case, 6> cases{{
      {"everything", LayerMask::kEverything, false, wall, 5.75f},
      {"everything with triggers", LayerMask::kEverything, true, trigger, 2.75f},
      {"zombies only", LayerMask::GetMask("Zombie"), false, zombie, 9.5f},
      {"zombies, triggers asked", LayerMask::GetMask("Zombie"), true, zombie, 9.5f},
      {"walls and zombies", LayerMask::GetMask("Wall", "Zombie"), false, wall, 5.75f},
      {"nothing there", LayerMask::GetMask("Water"), true, nullptr, 0},
  }};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    RaycastHit hit;
    const bool got = Physics::Raycast({0, 0, 0}, {0, 0, 1}, 50.0f, c.mask, hit, c.triggers);
    ASSERT_EQ(got, c.expected != nullptr);
    if (!got) continue;
    EXPECT_EQ(hit.collider, c.expected);
    EXPECT_NEAR(hit.distance, c.distance, 1e-3f);
    // The ray starts at the origin and runs along +Z with length 1, so the point's z equals the
    // distance.
    EXPECT_NEAR(hit.point.z, c.distance, 1e-3f);
    EXPECT_NEAR(hit.normal.z, -1.0f, 1e-3f);
  }

  RaycastHit hit;
  // The sensor at 2.75 is within reach, but triggers are not asked for here, and the wall at 5.75
  // is too far.
  EXPECT_FALSE(Physics::Raycast({0, 0, 0}, {0, 0, 1}, 5.0f, LayerMask::kEverything, hit)) << "beyond maxDistance";
  EXPECT_FALSE(Physics::Raycast({0, 0, 0}, {0, 0, 0}, 50.0f, LayerMask::kEverything, hit)) << "no direction";

  const auto all = Physics::RaycastAll({0, 0, 0}, {0, 0, 1}, 50.0f, LayerMask::kEverything, true);
  // All three are returned, nearest first, where Raycast would stop at the sensor.
  ASSERT_EQ(all.size(), 3u);
  EXPECT_EQ(all[0].collider, trigger);
  EXPECT_EQ(all[1].collider, wall);
  EXPECT_EQ(all[2].collider, zombie);
}

TEST_F(PhysicsQueries, RaySeesMovedAndDisabledCollidersAtOnce) {
  bg::GameObject* wall = Box("wall", {0, 0, 6}, {2, 2, 0.5f});
  RaycastHit hit;
  ASSERT_TRUE(Physics::Raycast({0, 0, 0}, {0, 0, 1}, hit, 50.0f));
  wall->transform()->SetPosition({0, 0, 8});
  ASSERT_TRUE(Physics::Raycast({0, 0, 0}, {0, 0, 1}, hit, 50.0f));
  // The move is seen without a sync call: 8 - 0.25 = 7.75.
  EXPECT_NEAR(hit.distance, 7.75f, 1e-3f);
  wall->GetComponent<bg::BoxCollider>()->size = {2, 2, 2};
  Physics::SyncTransforms();
  ASSERT_TRUE(Physics::Raycast({0, 0, 0}, {0, 0, 1}, hit, 50.0f));
  // The box is now 2 deep, so its near face is at 8 - 1 = 7.
  EXPECT_NEAR(hit.distance, 7.0f, 1e-3f);
  wall->GetComponent<bg::BoxCollider>()->SetEnabled(false);
  EXPECT_FALSE(Physics::Raycast({0, 0, 0}, {0, 0, 1}, hit, 50.0f));
  // Switched on again so that the next miss can only come from the inactive object.
  wall->GetComponent<bg::BoxCollider>()->SetEnabled(true);
  wall->SetActive(false);
  EXPECT_FALSE(Physics::Raycast({0, 0, 0}, {0, 0, 1}, hit, 50.0f));
}

TEST_F(PhysicsQueries, RayOnARigidbodyReportsTheHitColliderAndItsBody) {
  bg::GameObject* crate = Ball("crate", {0, 0, 5}, 0.5f);
  crate->GetComponent<bg::Rigidbody>()->useGravity = false;
  RaycastHit hit;
  ASSERT_TRUE(Physics::Raycast({0, 0, 0}, {0, 0, 1}, hit, 50.0f));
  EXPECT_EQ(hit.collider, crate->GetComponent<Collider>());
  EXPECT_EQ(hit.rigidbody(), crate->GetComponent<bg::Rigidbody>());
  EXPECT_NEAR(hit.distance, 4.5f, 1e-3f);
}

TEST_F(PhysicsQueries, OverlapSphereFillsAFixedBufferByLayer) {
  // Centres at x = 0 to 5 with a half width of 0.25. A radius of 3.1 reaches the one at 3, whose
  // near side is at 2.75, but not the one at 4, at 3.75; that makes 4.
  for (int i = 0; i < 6; ++i) Box("zombie" + std::to_string(i), {i * 1.0f, 0, 0}, {0.5f, 2, 0.5f}, "Zombie");
  Box("wall", {0, 0, 1}, {4, 2, 0.2f}, "Wall");
  Trigger("area", {0, 0, 0}, {3, 3, 3});
  Box("far zombie", {30, 0, 0}, {0.5f, 2, 0.5f}, "Zombie");

  std::array<Collider*, 32> buffer{};
  EXPECT_EQ(Physics::OverlapSphere({0, 0, 0}, 3.1f, buffer, LayerMask::GetMask("Zombie")), 4);
  // The return is the number written, not the number found, so a result equal to the capacity may
  // mean there were more.
  EXPECT_EQ(Physics::OverlapSphere({0, 0, 0}, 3.1f, buffer.data(), 2, LayerMask::GetMask("Zombie")), 2)
      << "never writes past capacity";
  EXPECT_EQ(Physics::OverlapSphere({0, 0, 0}, 3.1f, buffer, LayerMask::kEverything), 5) << "4 zombies and the wall";
  EXPECT_EQ(Physics::OverlapSphere({0, 0, 0}, 3.1f, buffer, LayerMask::kEverything, true), 6) << "with the trigger";
  // A zero radius finds nothing, even though the point lies inside the first zombie's box.
  EXPECT_EQ(Physics::OverlapSphere({0, 0, 0}, 0.0f, buffer, LayerMask::kEverything), 0);
  const int n = Physics::OverlapSphere({30, 0, 0}, 1.0f, buffer, LayerMask::GetMask("Zombie"));
  ASSERT_EQ(n, 1);
  // The buffer is reused between calls, so only the first n entries belong to this one.
  EXPECT_EQ(buffer[0]->name(), "far zombie");
}

TEST_F(PhysicsQueries, BoundsFollowTheObject) {
  bg::GameObject* area = Trigger("area", {4, 1, -2}, {2, 2, 4});
  area->transform()->SetLocalScale({2, 1, 1});
  const bg::Bounds b = area->GetComponent<Collider>()->bounds();
  // The scale doubles the width to 4, so x runs from 4 - 2 = 2 to 6; y and z keep their size.
  EXPECT_NEAR(glm::distance(b.min, glm::vec3(2, 0, -4)), 0.0f, 1e-3f);
  EXPECT_NEAR(glm::distance(b.max, glm::vec3(6, 2, 0)), 0.0f, 1e-3f);
  EXPECT_TRUE(b.Contains({5, 1, -1}));
  area->transform()->SetPosition({0, 1, 0});
  // Asked for again because b is a copy and does not follow the move.
  EXPECT_NEAR(area->GetComponent<Collider>()->bounds().center().x, 0.0f, 1e-3f);
}

TEST_F(PhysicsQueries, MaterialNameIsKeptEvenWhenUnknown) {
  auto* c = Box("crate", {0, 0, 0}, {1, 1, 1})->GetComponent<Collider>();
  c->material = "Dirt";
  RaycastHit hit;
  ASSERT_TRUE(Physics::Raycast({0, 5, 0}, {0, -1, 0}, hit, 10.0f));
  EXPECT_EQ(hit.collider->material, "Dirt");
  EXPECT_NEAR(Physics::FindMaterial("Metal").friction, 0.45f, 1e-6f);
  EXPECT_EQ(Physics::FindMaterial("Dirt").friction, Physics::FindMaterial("").friction);
}

}  // namespace

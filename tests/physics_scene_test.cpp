// Physics and navigation components authored in a scene file, and the navmesh built on load.
#include <gtest/gtest.h>

#include <filesystem>

#include "platform/app/app.h"
#include "platform/nav/nav_agent.h"
#include "platform/nav/navigation.h"
#include "platform/physics/character_controller.h"
#include "platform/physics/collider.h"
#include "platform/physics/physics.h"
#include "platform/physics/rigidbody.h"
#include "scene_test_support.h"

namespace {

using scene_test::TempContent;

class PhysicsScene : public scene_test::SceneTest {};

// Goes from the authored JSON to component fields and then to behaviour, so a value that is parsed
// but never reaches physics or navigation can show up too.
TEST_F(PhysicsScene, ScenesAuthorCollidersBodiesAgentsAndGetANavmeshOnLoad) {
  TempContent content;
  // copy_file does not create parent folders, so this one has to exist first.
  std::filesystem::create_directories(std::filesystem::path(content.root()) / "physics");
  for (const char* f : {"physics/collision_matrix.json", "physics/materials.json", "physics/navigation.json"})
    std::filesystem::copy_file(std::string(BG_SOURCE_DIR "/content/") + f, std::filesystem::path(content.root()) / f);
  // The ground's top is at y = 0 and it spans -15 to 15 in x and z, which leaves room for the
  // zombie's walk from one corner area to the opposite one.
  content.Write("scenes/Yard.json", R"({"objects": [
    {"name": "Ground", "layer": "Ground", "transform": {"position": [0, -0.5, 0]},
     "components": [{"type": "BoxCollider", "size": [30, 1, 30], "material": "Concrete"}]},
    {"name": "Drop Area", "tag": "BaseArea", "layer": "Trigger", "transform": {"position": [4, 1, 0]},
     "components": [{"type": "BoxCollider", "size": [2, 2, 2], "isTrigger": true}]},
    {"name": "Crate", "layer": "Item", "transform": {"position": [-4, 2, 0]},
     "components": [{"type": "BoxCollider", "size": [0.5, 0.5, 0.5], "material": "Wood"},
                    {"type": "Rigidbody", "mass": 3, "interpolation": "Interpolate"}]},
    {"name": "Player", "layer": "Player", "transform": {"position": [0, 0.1, -5]},
     "components": [{"type": "CharacterController", "radius": 0.3, "height": 1.5, "center": [0, 0.75, 0],
                     "stepOffset": 0.25}]},
    {"name": "Zombie", "layer": "Zombie", "transform": {"position": [-8, 0, 8]},
     "components": [{"type": "NavAgent", "speed": 5, "stoppingDistance": 0.4, "obstacleAvoidance": false},
                    {"type": "CapsuleCollider", "radius": 0.3, "height": 1.8, "center": [0, 0.9, 0]}]}
  ]})");
  bg::SceneManager::SetContentRoot(content.root());
  bg::Navigation::SetCacheFolder("");
  // Drops any mesh left by an earlier test, so the isBuilt check below speaks for this load.
  bg::Navigation::Clear();

  bg::App app(bg::AppOptions{});
  bg::Navigation navigation;
  // Initialised by hand and before the load, since the mesh is to be built as the scene loads. The
  // app's loop never runs here, so Update and Shutdown are called by hand as well.
  ASSERT_TRUE(navigation.Init(app));
  ASSERT_TRUE(bg::SceneManager::LoadSceneNow("Yard")) << Logged();
  EXPECT_TRUE(bg::Navigation::isBuilt()) << "built when the scene loaded";

  auto* area = bg::World::Get().Find("Drop Area")->GetComponent<bg::BoxCollider>();
  EXPECT_TRUE(area->isTrigger);
  EXPECT_EQ(area->size, glm::vec3(2));
  auto* crate = bg::World::Get().Find("Crate");
  EXPECT_EQ(crate->GetComponent<bg::Collider>()->material, "Wood");
  EXPECT_EQ(crate->GetComponent<bg::Rigidbody>()->mass, 3.0f);
  EXPECT_EQ(crate->GetComponent<bg::Rigidbody>()->interpolation, bg::RigidbodyInterpolation::Interpolate);
  auto* cc = bg::World::Get().Find("Player")->GetComponent<bg::CharacterController>();
  // An exact comparison works because 0.25 has an exact binary form, as do the other numbers
  // compared this way.
  EXPECT_EQ(cc->stepOffset, 0.25f);
  auto* zombie = bg::World::Get().Find("Zombie")->GetComponent<bg::NavAgent>();
  EXPECT_EQ(zombie->speed, 5.0f);
  EXPECT_FALSE(zombie->obstacleAvoidance);

  bg::RaycastHit hit;
  // x = 0, z = 3 is clear of the other objects, so the ray meets the ground after 5 of its 10 m.
  ASSERT_TRUE(bg::Physics::Raycast({0, 5, 3}, {0, -1, 0}, hit, 10.0f));
  EXPECT_EQ(hit.collider->name(), "Ground");
  EXPECT_EQ(hit.collider->material, "Concrete");

  ASSERT_TRUE(zombie->SetDestination({8, 0, -8}));
  // 240 updates make 8 s, enough for 40 m at speed 5; the straight line is about 22.6 m. The 0.5 m
  // tolerance below leaves a little over the stopping distance of 0.4.
  for (int i = 0; i < 30 * 8; ++i) bg::Navigation::Update(1.0f / 30.0f);
  EXPECT_LT(glm::distance(zombie->transform()->position(), glm::vec3(8, 0, -8)), 0.5f);
  bg::RaycastHit zombieHit;
  // Starts 4 m before the goal at a height of 1, within the 1.8 m capsule. Physics::Step is not
  // called after the walk, so the query itself has to see the moved collider.
  ASSERT_TRUE(bg::Physics::Raycast({8, 1, -12}, {0, 0, 1}, 10.0f, bg::LayerMask::GetMask("Zombie"), zombieHit));
  EXPECT_EQ(zombieHit.collider->name(), "Zombie") << "its collider walked with it";
  navigation.Shutdown();
}

}  // namespace

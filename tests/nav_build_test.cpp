/*
 * Follows the navmesh from its input to its use: which colliders feed it, whether paths and
 * samples respect it, and when a build is written to or read from the cache folder. Tests lay
 * colliders, usually call Navigation::Build themselves and then read Navigation::lastBuild, which
 * describes the latest build only. Settings belong to Navigation as a whole, so a test may change
 * the cache threshold in place and rely on the fixture to reload it for the next one.
 */
#include <gtest/gtest.h>

#include <array>
#include <fstream>
#include <vector>

#include "nav_fixture.h"
#include "platform/log/log.h"
#include "platform/nav/nav_mesh_source.h"
#include "platform/physics/rigidbody.h"

namespace {

using namespace nav_test;
using bg::Navigation;

class NavBuild : public NavFixture {};

TEST_F(NavBuild, SourcesAreStaticSolidCollidersOnChosenLayers) {
  struct Case {
    const char* label;
    const char* layer;
    bool trigger, rigidbody, exclude, include;
    // A box that counts gives 12 triangles, two for each of its six faces; one that is left out
    // gives 0.
    int triangles;
  };
  const std::array<Case, 7> cases{{
      {"wall", "Wall", false, false, false, false, 12},
      {"trigger volume", "Ground", true, false, false, false, 0},
      {"loose crate", "Ground", false, true, false, false, 0},
      {"zombie layer", "Zombie", false, false, false, false, 0},
      {"marked out", "Ground", false, false, true, false, 0},
      {"marked in", "Zombie", false, false, false, true, 12},
      {"crate marked in", "Item", false, true, false, true, 12},
  }};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    bg::GameObject* go = Box(c.label, {0, 0, 0}, {1, 1, 1}, c.layer);
    go->GetComponent<bg::BoxCollider>()->isTrigger = c.trigger;
    if (c.rigidbody) go->AddComponent<bg::Rigidbody>();
    // With neither flag set no NavMeshSource is added, and the layer, trigger and Rigidbody rules
    // decide alone. With one, its include value overrides the layer and the Rigidbody, as the last
    // three rows show.
    if (c.exclude) go->AddComponent<bg::NavMeshSource>()->include = false;
    if (c.include) go->AddComponent<bg::NavMeshSource>()->include = true;
    // The list holds three entries per triangle, so one box comes to 36 / 3 = 12.
    EXPECT_EQ(Navigation::CollectSceneGeometry().triangles.size() / 3, static_cast<size_t>(c.triangles));
    // Empties the world so that the next row counts its own box alone.
    bg::World::Get().Clear();
  }
  auto* mesh = bg::GameObject::Create("ramp")->AddComponent<bg::MeshCollider>();
  // Nine indices make three triangles over four vertices. The last names vertex 9, which does not
  // exist, so that whole triangle goes and two remain.
  mesh->SetMesh({{0, 0, 0}, {1, 0, 0}, {0, 0, 1}, {1, 1, 1}}, {0, 1, 2, 1, 3, 2, 0, 9, 1});
  EXPECT_EQ(Navigation::CollectSceneGeometry().triangles.size() / 3, 2u) << "bad indices are dropped";
}

TEST_F(NavBuild, PathsGoAroundWallsAndSamplesSnapToTheMesh) {
  Floor({0, 0, 0}, 20, 20);
  // The wall runs from x = -10, flush with the floor's west edge, to x = 6, which leaves 4 m open
  // in the east.
  Box("wall", {-2, 1, 0}, {16, 2, 0.5f}, "Wall");  // open only at the east end
  ASSERT_TRUE(Navigation::Build());
  EXPECT_GT(Navigation::lastBuild().polygons, 0);

  std::vector<glm::vec3> corners;
  ASSERT_TRUE(Navigation::CalculatePath({-5, 0, -5}, {-5, 0, 5}, corners));
  // Three corners are the least a detour can have: the start, one turn and the end.
  ASSERT_GE(corners.size(), 3u);
  float length = 0;
  for (size_t i = 1; i < corners.size(); ++i) length += glm::distance(corners[i - 1], corners[i]);
  // The direct way is 10 m. Going by the wall's end at (6, 0) takes two legs of about 12.1 m, so
  // even the tightest detour passes 20.
  EXPECT_GT(length, 20.0f) << "round the wall's end, not through it";
  EXPECT_NEAR(glm::distance(corners.back(), glm::vec3(-5, 0, 5)), 0.0f, 0.2f);
  for (const glm::vec3& c : corners) EXPECT_FALSE(c.x < 5.5f && std::abs(c.z) < 0.25f) << "a corner inside the wall";

  glm::vec3 out;
  EXPECT_TRUE(Navigation::SamplePosition({3, 1.5f, 3}, 2.0f, out));
  EXPECT_NEAR(out.y, 0.0f, 0.2f);
  EXPECT_FALSE(Navigation::SamplePosition({3, 10, 3}, 2.0f, out)) << "too far above";
  // The point is 0.25 m from the nearest wall face, so a 0.1 m search cannot reach the floor
  // outside.
  EXPECT_FALSE(Navigation::SamplePosition({-2, 1, 0}, 0.1f, out)) << "inside the wall";
}

TEST_F(NavBuild, NothingWalkableIsAFailureNotACrash) {
  // The build is expected to fail here, so logging is silenced for this one call and restored
  // straight after.
  bg::log::SetQuiet(true);
  EXPECT_FALSE(Navigation::Build());
  bg::log::SetQuiet(false);
  EXPECT_FALSE(Navigation::isBuilt());
  std::vector<glm::vec3> corners;
  EXPECT_FALSE(Navigation::CalculatePath({0, 0, 0}, {1, 0, 1}, corners));
  glm::vec3 out;
  EXPECT_FALSE(Navigation::SamplePosition({0, 0, 0}, 5.0f, out));
  bg::NavAgent* a = Agent({0, 0, 0});
  EXPECT_FALSE(a->SetDestination({1, 0, 1}));
  // Updating a crowd whose agent has no navmesh only has to come back; there is no result to
  // check.
  Frames(3);
}

TEST_F(NavBuild, SlowBuildsAreCachedByGeometryAndDamagedCachesAreRebuilt) {
  Navigation::settings().cacheMinBuildMilliseconds = 0;  // cache every build here
  Floor({0, 0, 0}, 20, 20);
  Box("hut", {3, 1, 3}, {2, 2, 2}, "Building");
  ASSERT_TRUE(Navigation::Build());
  // Kept as a copy because later builds replace what lastBuild reports, and the key is compared
  // again at the end.
  const auto first = Navigation::lastBuild();
  EXPECT_FALSE(first.fromCache);
  EXPECT_TRUE(first.wroteCache);

  ASSERT_TRUE(Navigation::Build());
  EXPECT_TRUE(Navigation::lastBuild().fromCache);
  EXPECT_EQ(Navigation::lastBuild().key, first.key);
  EXPECT_EQ(Navigation::lastBuild().polygons, first.polygons);
  std::vector<glm::vec3> corners;
  EXPECT_TRUE(Navigation::CalculatePath({-5, 0, -5}, {5, 0, 5}, corners)) << "the loaded navmesh works";

  // Flip bytes in the middle of the cached file: it must be ignored and rebuilt.
  std::filesystem::path file;
  // SetUp emptied this folder, so the file found here is the one the first build wrote.
  for (auto& e : std::filesystem::directory_iterator(m_cache)) file = e.path();
  ASSERT_FALSE(file.empty());
  {
    // Opening for both reading and writing keeps the contents; opening for writing alone would
    // truncate the file. Overwriting four bytes also keeps its length, so the damage cannot be
    // noticed from the size.
    std::fstream f(file, std::ios::in | std::ios::out | std::ios::binary);
    f.seekp(static_cast<std::streamoff>(std::filesystem::file_size(file) / 2));
    f.write("\xde\xad\xbe\xef", 4);
  }
  bg::log::SetQuiet(true);
  // The geometry has not changed, so neither has the key, and this build meets the damaged file
  // before it falls back to building afresh.
  ASSERT_TRUE(Navigation::Build());
  bg::log::SetQuiet(false);
  EXPECT_FALSE(Navigation::lastBuild().fromCache);
  EXPECT_TRUE(Navigation::CalculatePath({-5, 0, -5}, {5, 0, 5}, corners));
  ASSERT_TRUE(Navigation::Build());
  EXPECT_TRUE(Navigation::lastBuild().fromCache) << "the rebuild replaced the damaged file";

  // Only the position changes, not the size or the number of boxes, so the key must depend on
  // where geometry stands.
  bg::World::Get().Find("hut")->transform()->SetPosition({-3, 1, -3});
  ASSERT_TRUE(Navigation::Build());
  EXPECT_NE(Navigation::lastBuild().key, first.key) << "moved geometry is a new navmesh";
  EXPECT_FALSE(Navigation::lastBuild().fromCache);
}

TEST_F(NavBuild, FastBuildsAreNotCached) {
  // A threshold of 1e9 ms is more than eleven days, which no build here reaches.
  Navigation::settings().cacheMinBuildMilliseconds = 1e9;
  Floor({0, 0, 0}, 10, 10);
  ASSERT_TRUE(Navigation::Build());
  EXPECT_FALSE(Navigation::lastBuild().wroteCache);
  // SetUp only names the folder, so its absence shows that nothing was created for a build that
  // was not worth caching.
  EXPECT_FALSE(std::filesystem::exists(m_cache));
}

TEST_F(NavBuild, AgentsWaitingForANavmeshJoinAfterTheBuild) {
  // The agent is created before there is any floor, so it has to wait off the navmesh until one
  // exists.
  bg::NavAgent* a = Agent({0, 0, 0});
  EXPECT_FALSE(a->isOnNavMesh());
  Floor({0, 0, 0}, 10, 10);
  Frames(1);  // the first update builds on demand
  EXPECT_TRUE(Navigation::isBuilt());
  EXPECT_TRUE(a->isOnNavMesh());
  ASSERT_TRUE(a->SetDestination({3, 0, 3}));
  // The crate stands on the far side of the start from the destination, so it changes the geometry
  // without blocking the walk.
  Box("crate", {-3, 0.5f, -3}, {1, 1, 1}, "Prop");
  ASSERT_TRUE(Navigation::Build());  // a rebuild keeps the agent and its walk
  EXPECT_TRUE(a->isOnNavMesh());
  // The walk is about 4.2 m, so five seconds are ample, provided the destination outlived the
  // rebuild.
  Frames(30 * 5);
  EXPECT_LT(Flat(a->transform()->position(), {3, 0, 3}), a->stoppingDistance + 0.05f);
}

}  // namespace

/*
 * Gives navigation tests an empty world, freshly loaded settings and a cache folder of their own,
 * with helpers to fill that world and step it. World, Time and Navigation are shared by the whole
 * process, so SetUp clears what an earlier test left and TearDown clears up again. Tests lay
 * colliders with Floor and Box, add an Agent and then call Frames.
 */
#pragma once
// Small walkable layouts for the navigation tests, and a loop that walks the crowd.
#include <gtest/gtest.h>

#include <filesystem>
#include <unistd.h>
#include <string>

#include "platform/nav/nav_agent.h"
#include "platform/nav/navigation.h"
#include "platform/physics/collider.h"
#include "platform/physics/layers.h"
#include "platform/scene/scene_manager.h"
#include "platform/scene/world.h"
#include "platform/time/time.h"

namespace nav_test {

class NavFixture : public ::testing::Test {
 protected:
  void SetUp() override {
    bg::World::Get().Clear();
    bg::Time::Reset();
    bg::Navigation::Clear();
    // Reloaded for each test because tests change the settings in place.
    bg::Navigation::LoadSettings(bg::SceneManager::ContentRoot() + "/physics/navigation.json");
    // The process id and test name keep test processes running side by side out of each other's
    // cache.
    m_cache = std::filesystem::path(::testing::TempDir()) /
              ("navcache-" + std::to_string(getpid()) + "-" +
               std::string(::testing::UnitTest::GetInstance()->current_test_info()->name()));
    std::filesystem::remove_all(m_cache);
    bg::Navigation::SetCacheFolder(m_cache.string());
  }
  void TearDown() override {
    bg::World::Get().Clear();
    bg::Navigation::Clear();
    std::filesystem::remove_all(m_cache);
  }

  // The position is the centre and the size is the full extent: height 2 at y = 1 stands on y = 0.
  static bg::GameObject* Box(const std::string& name, glm::vec3 pos, glm::vec3 size, const char* layer = "Ground") {
    bg::GameObject* go = bg::GameObject::Create(name);
    go->layer = bg::LayerMask::NameToLayer(layer);
    go->transform()->SetPosition(pos);
    go->AddComponent<bg::BoxCollider>()->size = size;
    return go;
  }
  // A flat floor with its top at y = 0.
  static bg::GameObject* Floor(glm::vec3 centre, float sizeX, float sizeZ) {
    return Box("floor", centre - glm::vec3(0, 0.5f, 0), {sizeX, 1, sizeZ});
  }
  static bg::NavAgent* Agent(glm::vec3 pos, float stoppingDistance = 0.2f, bool avoidance = true) {
    bg::GameObject* go = bg::GameObject::Create("agent");
    go->layer = bg::LayerMask::NameToLayer("Survivor");
    // Placed before the component is added, so the agent starts life at this point.
    go->transform()->SetPosition(pos);
    auto* a = go->AddComponent<bg::NavAgent>();
    a->radius = 0.3f;
    a->stoppingDistance = stoppingDistance;
    a->obstacleAvoidance = avoidance;
    return a;
  }
  // Walks the crowd at 30 frames per second.
  static void Frames(int n, float dt = 1.0f / 30.0f) {
    for (int i = 0; i < n; ++i) {
      // Nothing else advances the clock here, so it is set to match the step handed to the crowd.
      bg::Time::deltaTime = dt;
      bg::Navigation::Update(dt);
    }
  }
  static float Flat(glm::vec3 a, glm::vec3 b) { return glm::distance(glm::vec2(a.x, a.z), glm::vec2(b.x, b.z)); }

  std::filesystem::path m_cache;
};

}  // namespace nav_test

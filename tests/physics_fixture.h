/*
 * Gives each physics test an emptied world with known gravity, builds boxes, triggers and balls in
 * one call, and advances the simulation by hand. Objects live in the shared world, so pointers
 * from the builders are good until TearDown clears it. A TriggerLog added to an object collects
 * its trigger events while Steps or other calls run, and the test counts them afterwards.
 */
#pragma once
// Small scene builders for the physics tests: objects with colliders, stepping, trigger logs.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/physics/character_controller.h"
#include "platform/physics/collider.h"
#include "platform/physics/physics.h"
#include "platform/physics/rigidbody.h"
#include "platform/scene/world.h"
#include "platform/time/time.h"

namespace physics_test {

// Logs every trigger event its object receives, with the other collider.
struct TriggerLog : bg::Component {
  struct Entry {
    bool enter;
    bg::Collider* other;
  };
  std::vector<Entry> entries;
  void OnTriggerEnter(bg::Collider* other) override { entries.push_back({true, other}); }
  void OnTriggerExit(bg::Collider* other) override { entries.push_back({false, other}); }
  int enters() const {
    int n = 0;
    for (auto& e : entries) n += e.enter;
    return n;
  }
  // An entry is either an enter or an exit, so the rest are exits: 3 entries with 2 enters give 1.
  int exits() const { return static_cast<int>(entries.size()) - enters(); }
};

class PhysicsFixture : public ::testing::Test {
 protected:
  void SetUp() override {
    bg::World::Get().Clear();
    bg::Time::Reset();
    // No app loop sets this here, so code reading deltaTime between steps sees the fixed step.
    bg::Time::deltaTime = bg::Time::fixedDeltaTime;
    bg::Physics::SetGravity({0, -9.81f, 0});
  }
  void TearDown() override { bg::World::Get().Clear(); }

  // An unknown name gives -1, so the builders need a layer that the content defines.
  static int Layer(const char* name) { return bg::LayerMask::NameToLayer(name); }

  bg::GameObject* Box(const std::string& name, glm::vec3 pos, glm::vec3 size, const char* layer = "Default") {
    bg::GameObject* go = bg::GameObject::Create(name);
    go->layer = Layer(layer);
    go->transform()->SetPosition(pos);
    go->AddComponent<bg::BoxCollider>()->size = size;
    return go;
  }
  bg::GameObject* Trigger(const std::string& name, glm::vec3 pos, glm::vec3 size, const char* layer = "Trigger") {
    bg::GameObject* go = Box(name, pos, size, layer);
    go->GetComponent<bg::BoxCollider>()->isTrigger = true;
    return go;
  }
  bg::GameObject* Ball(const std::string& name, glm::vec3 pos, float radius, const char* layer = "Item") {
    bg::GameObject* go = bg::GameObject::Create(name);
    go->layer = Layer(layer);
    go->transform()->SetPosition(pos);
    go->AddComponent<bg::SphereCollider>()->radius = radius;
    // Of the builders only this one adds a body; a box gets one when the test adds it.
    go->AddComponent<bg::Rigidbody>();
    return go;
  }
  // Steps the simulation as the fixed-step loop does: FixedUpdate then the physics step.
  static void Steps(int n) {
    for (int i = 0; i < n; ++i) {
      bg::World::Get().RunFixedUpdate();
      bg::Physics::Step(bg::Time::fixedDeltaTime);
      bg::Time::fixedTime += bg::Time::fixedDeltaTime;
      // Last, so that objects destroyed during the step stay until the step is over.
      bg::World::Get().FlushDestroyed();
    }
  }
};

}  // namespace physics_test

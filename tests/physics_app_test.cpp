// Physics and navigation driven by the real main loop: fixed steps, interpolation, crowd updates.
#include <gtest/gtest.h>

#include <memory>

#include "platform/app/app.h"
#include "platform/nav/nav_agent.h"
#include "platform/nav/navigation.h"
#include "platform/physics/collider.h"
#include "platform/physics/physics.h"
#include "platform/physics/rigidbody.h"
#include "platform/scene/world.h"

namespace {

TEST(PhysicsInTheLoop, BodiesFallSmoothlyAndAgentsWalkFrameByFrame) {
  bg::World::Get().Clear();
  bg::AppOptions options;
  options.headless = true;
  // At 0.02 s a step and 90 frames a second there are 1.8 frames to a step, so some frames run no
  // physics step at all.
  options.dt = 1.0 / 90.0;  // frames shorter than the 0.02 s step: most frames interpolate
  bg::App app(options);
  app.AddSubsystem(std::make_unique<bg::Physics>());
  app.AddSubsystem(std::make_unique<bg::Navigation>());
  ASSERT_TRUE(app.Init());
  bg::Navigation::SetCacheFolder("");

  bg::GameObject* floor = bg::GameObject::Create("floor");
  floor->transform()->SetPosition({0, -0.5f, 0});
  floor->AddComponent<bg::BoxCollider>()->size = {30, 1, 30};
  bg::GameObject* ball = bg::GameObject::Create("ball");
  ball->layer = bg::LayerMask::NameToLayer("Item");
  ball->transform()->SetPosition({3, 5, 3});
  ball->AddComponent<bg::SphereCollider>()->radius = 0.25f;
  ball->AddComponent<bg::Rigidbody>()->interpolation = bg::RigidbodyInterpolation::Interpolate;
  bg::GameObject* walker = bg::GameObject::Create("walker");
  walker->transform()->SetPosition({-8, 0, -8});
  auto* agent = walker->AddComponent<bg::NavAgent>();
  agent->stoppingDistance = 0.3f;
  // The floor has to exist by now, since the request needs a navmesh and no frame has run yet.
  ASSERT_TRUE(agent->SetDestination({8, 0, 8}));

  // While falling, the shown height moves every frame (interpolated), never jumping back up.
  float last = ball->transform()->position().y;
  int still = 0;
  // These 45 frames last half a second, in which the ball falls about 1.2 m from y = 5, so it is
  // still in the air.
  for (int i = 0; i < 45; ++i) {
    app.Step();
    const float y = ball->transform()->position().y;
    EXPECT_LE(y, last + 1e-4f) << "frame " << i;
    // Without blending, the 45 frames would share about 25 step poses and some 20 would repeat the
    // height before.
    still += y == last;
    last = y;
  }
  EXPECT_LT(still, 5) << "a pose per frame, not one per physics step";
  // Eight more seconds cover both the landing and the walk of about 22.6 m.
  for (int i = 0; i < 90 * 8; ++i) app.Step();
  // A ball at rest has its centre one radius, 0.25 m, above the floor's top at y = 0.
  EXPECT_NEAR(ball->transform()->position().y, 0.25f, 0.03f);
  EXPECT_LT(glm::distance(walker->transform()->position(), glm::vec3(8, 0, 8)), 0.35f);
  app.Shutdown();
}

}  // namespace

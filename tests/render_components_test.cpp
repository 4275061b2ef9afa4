/*
 * Tests the render components' own logic with no window or GL context: a headless renderer's blank
 * images, quality levels, per-renderer material copies, dissolve, trails, skinning and camera
 * projection. Objects sit in one global World and time in one static clock, so the fixture resets
 * both after each test. Where time matters, a test sets up its objects, calls Frame with a chosen
 * step and then reads the component's state. The headless test steps a real App instead.
 */
#include <gtest/gtest.h>

#include "platform/app/app.h"
#include "platform/render/camera.h"
#include "platform/render/dissolve_controller.h"
#include "platform/render/mesh_builder.h"
#include "platform/render/mesh_renderer.h"
#include "platform/render/renderer.h"
#include "platform/render/skinned_mesh_renderer.h"
#include "platform/render/humanoid_builder.h"
#include "platform/render/trail_renderer.h"
#include "platform/render/window.h"
#include "platform/scene/world.h"
#include "platform/time/time.h"

namespace {

using namespace bg;

class RenderComponents : public ::testing::Test {
 protected:
  // The World and the clock outlive a test, so anything left here would turn up in the next one; a
  // leftover camera, for example, could be the one Camera::Main() returns.
  void TearDown() override {
    World::Get().Clear();
    World::Get().SetRunning(false);
    Time::Reset();
  }
  // One frame by hand. The clock moves first, so the start and update passes see the new deltaTime
  // and time; the flush comes last, so an object handed to Destroy before or during the frame is
  // cleared out when it ends.
  static void Frame(float dt) {
    Time::deltaTime = dt;
    Time::time += dt;
    World::Get().RunStarts();
    World::Get().RunUpdate();
    World::Get().RunLateUpdate();
    World::Get().FlushDestroyed();
  }
};

TEST_F(RenderComponents, HeadlessRendererDrawsNothingAndReadsBackBlank) {
  AppOptions o;
  o.headless = true;
  o.frames = 3;
  o.quality = "low";
  App app(o);
  app.AddSubsystem(std::make_unique<Renderer>());
  ASSERT_TRUE(app.Init());
  ASSERT_NE(Renderer::Current(), nullptr);
  EXPECT_EQ(Window::Current(), nullptr);
  EXPECT_TRUE(Renderer::Current()->headless());
  EXPECT_EQ(Renderer::Current()->quality(), QualityLevel::Low);

  GameObject* go = GameObject::Create("Photo Camera");
  Camera* cam = go->AddComponent<Camera>();
  GameObject::Create("Thing")->AddComponent<MeshRenderer>(MeshBuilder::Box(), std::make_shared<Material>());
  // Step returns false once the three frames are used up. The renderer stays current until
  // Shutdown, so images can still be asked for after the loop.
  while (app.Step()) {
  }
  EXPECT_EQ(Renderer::Current()->drawCalls(), 0);
  // The image keeps the size asked for, 64x32 giving 64 * 32 * 4 = 8192 bytes; with {0, 5} both
  // sides come back 0 and the buffer is empty.
  for (auto [w, h] : {std::pair{512, 512}, std::pair{64, 32}, std::pair{0, 5}}) {
    const Image img = cam->RenderToImage(w, h);
    EXPECT_EQ(img.width, w);
    EXPECT_EQ(img.height, w > 0 ? h : 0) << "an empty size gives an empty image";
    ASSERT_EQ(img.pixels.size(), size_t(img.width) * img.height * 4);
    // Four bytes a pixel, RGBA: blank means black but opaque, not transparent.
    for (size_t i = 0; i < img.pixels.size(); i += 4) {
      ASSERT_EQ(img.pixels[i] + img.pixels[i + 1] + img.pixels[i + 2], 0);
      ASSERT_EQ(img.pixels[i + 3], 255);
    }
  }
  app.Shutdown();
  EXPECT_EQ(Renderer::Current(), nullptr);
}

TEST_F(RenderComponents, QualityLevelsClampAndDiffer) {
  Renderer r;
  // Levels run from 0 to 2, and a number outside goes to the nearest end.
  r.SetQualityLevel(7);
  EXPECT_EQ(r.qualityLevel(), 2);
  r.SetQualityLevel(-3);
  EXPECT_EQ(r.qualityLevel(), 0);
  const QualityPreset& low = Renderer::Preset(QualityLevel::Low);
  const QualityPreset& high = Renderer::Preset(QualityLevel::High);
  EXPECT_LT(low.shadowMapSize, high.shadowMapSize);
  EXPECT_LT(low.msaa, high.msaa);
  // Two presets may share a render scale, so low only has to be no higher than high, while shadow
  // size and multisampling must really differ.
  EXPECT_LE(low.renderScale, high.renderScale);
  r.SetRenderScale(0.5f);
  EXPECT_FLOAT_EQ(r.renderScale(), 0.5f);
}

TEST_F(RenderComponents, RendererMaterialMakesAnOwnCopyOnce) {
  auto shared = std::make_shared<Material>();
  GameObject* a = GameObject::Create("a");
  GameObject* b = GameObject::Create("b");
  auto* ra = a->AddComponent<MeshRenderer>(MeshBuilder::Box(), shared);
  auto* rb = b->AddComponent<MeshRenderer>(MeshBuilder::Box(), shared);
  // The first call to material() swaps the slot to a private copy, which keeps a colour change on
  // one object from reaching others that share the material.
  MaterialPtr own = ra->material(0);
  own->SetColor("_BaseColor", {0, 1, 0, 1});
  EXPECT_EQ(ra->material(0), own) << "the same copy the second time";
  EXPECT_NE(own, shared);
  EXPECT_EQ(rb->sharedMaterial(0), shared);
  // A new Material is white; still reading white here shows that the green went into the copy
  // alone.
  EXPECT_EQ(shared->GetColor("_BaseColor"), glm::vec4(1));
  EXPECT_EQ(ra->material(5), nullptr);
}

TEST_F(RenderComponents, DissolveFollowsItsStateAndLetsGoOfMaterials) {
  GameObject* body = GameObject::Create("survivor");
  GameObject* coat = GameObject::Create("coat", body->transform());
  auto coatMat = std::make_shared<Material>();
  coat->AddComponent<MeshRenderer>(MeshBuilder::Box(), coatMat);
  GameObject* shirt = GameObject::Create("shirt", body->transform());
  auto shirtMat = std::make_shared<Material>();
  shirt->AddComponent<MeshRenderer>(MeshBuilder::Box(), shirtMat);
  auto* d = GameObject::Create("scanner")->AddComponent<DissolveController>();
  d->speed = 2.0f;
  d->AddMaterial(coat);
  d->AddMaterial(coat);  // twice: still one entry
  d->AddMaterial(shirt);
  EXPECT_EQ(d->materialCount(), 2u);

  d->SetState(DissolveState::Enabled);
  // The amount moves by speed * dt, here 2 * 0.25 = 0.5. The next step would add 2 more and reach
  // 2.5 without the clamp at 1.
  Frame(0.25f);
  EXPECT_NEAR(d->amount(), 0.5f, 1e-5f);
  EXPECT_TRUE(coatMat->IsKeywordEnabled("_DISSOLVE"));
  EXPECT_NEAR(shirtMat->GetFloat("_DissolveAmount"), 0.5f, 1e-5f);
  Frame(1.0f);
  EXPECT_FLOAT_EQ(d->amount(), 1.0f) << "never past fully dissolved";

  // The controller writes into the material itself, so removal has to undo the keyword and the
  // amount; later frames no longer reach a material that is off the list.
  d->RemoveMaterial(shirt);
  EXPECT_FALSE(shirtMat->IsKeywordEnabled("_DISSOLVE")) << "a withdrawn piece is whole again";
  EXPECT_FLOAT_EQ(shirtMat->GetFloat("_DissolveAmount"), 0.0f);

  d->SetState(DissolveState::Disabled);
  // Falling by 2 * 1 from 1 would give -1, so this shows the clamp at 0, where the keyword goes
  // off as well.
  Frame(1.0f);
  EXPECT_FLOAT_EQ(d->amount(), 0.0f);
  EXPECT_FALSE(coatMat->IsKeywordEnabled("_DISSOLVE"));

  Destroy(coat);
  Frame(0.1f);
  EXPECT_EQ(d->materialCount(), 0u) << "a destroyed piece drops out on its own";
}

TEST_F(RenderComponents, TrailDropsPointsOlderThanItsTime) {
  GameObject* bullet = GameObject::Create("bullet");
  auto* trail = bullet->AddComponent<TrailRenderer>();
  trail->time = 0.5f;
  trail->minVertexDistance = 0.01f;
  // Point i is laid at time 0.1 * (i + 1), and the loop ends at time 1. With a lifetime of 0.5 the
  // points from x = 4 (age 0.5) to x = 9 (age 0) can remain, hence at most six.
  for (int i = 0; i < 10; ++i) {
    bullet->transform()->SetPosition({float(i), 0, 0});
    Frame(0.1f);
  }
  ASSERT_FALSE(trail->points().empty());
  for (const auto& p : trail->points()) EXPECT_LE(trail->Age(p), 0.5f + 1e-4f);
  EXPECT_EQ(trail->points().back().position, glm::vec3(9, 0, 0));
  EXPECT_LE(trail->points().size(), 6u);
  bullet->SetActive(false);
  bullet->SetActive(true);
  EXPECT_TRUE(trail->points().empty()) << "a recycled bullet starts without a tail";
}

TEST_F(RenderComponents, SkinnedRendererRestsUntilPosedAndBendsOnlyTheLimb) {
  const HumanoidMeshes h = BuildHumanoid({0.5f, 0.9f, false});
  auto* r = GameObject::Create("survivor")->AddComponent<SkinnedMeshRenderer>();
  r->mesh = h.body;
  r->SetSkeleton(h.skeleton);
  auto isIdentity = [](const glm::mat4& m) {
    for (int c = 0; c < 4; ++c)
      for (int k = 0; k < 4; ++k)
        if (std::abs(m[c][k] - (c == k ? 1.0f : 0.0f)) > 1e-4f) return false;
    return true;
  };
  // A palette matrix takes a vertex from its place in the built mesh to its posed place, so an
  // unmoved bone has the identity.
  for (const glm::mat4& m : r->palette()) EXPECT_TRUE(isIdentity(m)) << "the rest pose leaves the mesh as built";
  Pose pose = r->skeleton().rest;
  // A quarter turn about +Z takes a limb hanging along -Y out to +X.
  pose[int(HumanBone::RightUpperArm)].rotation = glm::angleAxis(glm::radians(90.0f), glm::vec3(0, 0, 1));
  r->SetPose(pose);
  EXPECT_FALSE(isIdentity(r->palette()[int(HumanBone::RightUpperArm)]));
  EXPECT_FALSE(isIdentity(r->palette()[int(HumanBone::RightHand)])) << "children follow";
  EXPECT_TRUE(isIdentity(r->palette()[int(HumanBone::LeftHand)]));
  EXPECT_TRUE(isIdentity(r->palette()[int(HumanBone::Head)]));
  // The raised arm's hand is now out to the side at shoulder height, and inside the culling box.
  const int handBone = int(HumanBone::RightHand);
  // The inverse bind matrix undone gives the bone's rest transform, and its last column is the
  // joint's rest position. Sending that point through the palette gives the posed hand.
  const glm::vec3 restHand = glm::vec3(glm::inverse(h.skeleton.inverseBind[handBone])[3]);
  const glm::vec3 hand = glm::vec3(r->palette()[handBone] * glm::vec4(restHand, 1));
  EXPECT_GT(hand.x, 0.5f);
  // The bounds must follow the pose: a box kept from the rest pose could cull the figure while its
  // raised arm is still in view.
  const Bounds b = r->worldBounds();
  EXPECT_GE(b.max.x, hand.x);
  r->ClearPose();
  EXPECT_TRUE(isIdentity(r->palette()[int(HumanBone::RightHand)]));
}

TEST_F(RenderComponents, CameraIsLeftHandedAndRaysGoThroughPixels) {
  GameObject* go = GameObject::Create("cam");
  Camera* cam = go->AddComponent<Camera>();
  go->transform()->SetPosition({0, 1, -5});
  // With no window the screen counts as 1280x720, so a point straight ahead lands on 640, 360. The
  // z is the distance along the view, 5 - (-5) = 10.
  const glm::vec3 centre = cam->WorldToScreenPoint({0, 1, 5});
  EXPECT_NEAR(centre.x, 640, 0.5f);
  EXPECT_NEAR(centre.y, 360, 0.5f);
  EXPECT_NEAR(centre.z, 10, 1e-4f);
  EXPECT_GT(cam->WorldToScreenPoint({2, 1, 5}).x, 640) << "+X is to the right";
  EXPECT_GT(cam->WorldToScreenPoint({0, 3, 5}).y, 360) << "+Y is up";
  const Ray r = cam->ScreenPointToRay({640, 360});
  EXPECT_NEAR(r.direction.z, 1.0f, 1e-4f);
  const glm::vec3 p(1.5f, 0.2f, 3.0f);
  const Ray through = cam->ScreenPointToRay(glm::vec2(cam->WorldToScreenPoint(p)));
  // The point on the ray nearest to p, which holds only for a unit-length direction. Projecting p
  // and casting back through that pixel must pass within a millimetre of it.
  const glm::vec3 closest = through.origin + through.direction * glm::dot(p - through.origin, through.direction);
  EXPECT_LT(glm::distance(closest, p), 1e-3f);
  EXPECT_EQ(Camera::Main(), cam);
}

}  // namespace

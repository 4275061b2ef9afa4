// The player prefab driven by the on-screen controls alone, as on a phone: the stick walks, the
// look pad turns, the sprint button toggles and lights up.
#include <gtest/gtest.h>

#include "platform/audio/audio_clip.h"
#include "platform/physics/collider.h"
#include "platform/physics/physics.h"
#include "platform/scene/fields.h"
#include "platform/scene/prefab.h"
#include "platform/time/time.h"
#include "player/KT_CharacterMovement.h"
#include "player/KT_MoveControls.h"
#include "ui/KT_ControllerPanel.h"
#include "ui_harness.h"

namespace {

using KT::KT_CharacterMovement;

class PlayerTouch : public ::testing::Test {
 protected:
  void SetUp() override {
    static const bool clips = [] {
      bg::LoadClipsFromFolder(bg::SoundsFolder());
      return true;
    }();
    (void)clips;
    bg::World::Get().Clear();
    bg::Time::Reset();
    h = std::make_unique<uitest::Harness>();
    bg::Physics::SetGravity({0, -9.81f, 0});

    bg::GameObject* floor = bg::GameObject::Create("Floor");
    floor->transform()->SetPosition({0, -0.5f, 0});
    floor->AddComponent<bg::BoxCollider>()->size = {60, 1, 60};

    bg::PrefabRef prefab = bg::Prefabs::Get("Player");
    ASSERT_TRUE(prefab);
    bg::GameObject* player = bg::Instantiate(prefab);
    ASSERT_NE(player, nullptr);
    player->transform()->SetPosition({0, 0.05f, 0});
    body = player->GetComponent<KT_CharacterMovement>();
    ASSERT_NE(body, nullptr);

    hud = bg::GameObject::Create("Panel")->AddComponent<KT::KT_ControllerPanel>();
    // Fields first, then Awake, the way a scene file builds it.
    bg::World::Get().BeginBatch();
    auto* kit = bg::GameObject::Create("HUD")->AddComponent<KT::KT_MoveControls>();
    kit->m_Buttons = {{"Jump", "Jump", {-70, 170}, 150}, {"Sprint", "Sprint", {-400, 60}, 120}};
    bg::World::Get().EndBatch();
    h->Frame(30);  // lands and lays out
  }
  void TearDown() override {
    h.reset();
    bg::World::Get().Clear();
    bg::Time::Reset();
  }

  std::unique_ptr<uitest::Harness> h;
  KT_CharacterMovement* body = nullptr;
  KT::KT_ControllerPanel* hud = nullptr;
  // Screen points of the controls at 1920x1080: the stick's centre (its 300-point area placed at
  // 80, 40 from the bottom left) and the sprint button's.
  const glm::vec2 stick{230, 190};
  const glm::vec2 sprint{1920 - 400 - 60, 60 + 60};
};

TEST_F(PlayerTouch, TheStickWalksTheBodyAndTheSprintButtonTogglesAndLightsUp) {
  const float z0 = body->transform()->position().z;
  h->Down(1, stick);
  h->Frame();
  h->Move(1, stick + glm::vec2(0, 140));  // full deflection up
  h->Frame(60);
  // Straight ahead: a drag straight up from the stick's centre gives no sideways drift.
  const float ahead = body->transform()->position().z - z0;
  EXPECT_GT(ahead, 1.5f);
  EXPECT_LT(std::fabs(body->transform()->position().x), 0.02f * ahead);

  EXPECT_FALSE(body->IsSprint());
  h->Tap(sprint, 2);
  EXPECT_TRUE(body->IsSprint());
  EXPECT_TRUE(hud->BtnHL(KT::ETCButtonType::Sprint));
  h->Frame(40);
  EXPECT_GT(body->Velocity().z, 4.5f);
  h->Up(1, stick + glm::vec2(0, 140));
  h->Frame(5);
  EXPECT_LT(glm::length(body->MoveVelocity() * glm::vec3(1, 0, 1)), 0.01f);
}

TEST_F(PlayerTouch, DraggingOnTheLookPadTurnsTheBody) {
  const float yaw0 = body->transform()->eulerAngles().y;
  const glm::vec2 pad{1300, 600};
  h->Down(3, pad);
  h->Frame();
  for (int i = 1; i <= 20; ++i) {
    h->Move(3, pad + glm::vec2(10.0f * i, 0));
    h->Frame();
  }
  h->Up(3, pad + glm::vec2(200, 0));
  h->Frame();
  const float turned = body->transform()->eulerAngles().y - yaw0;
  EXPECT_GT(std::fabs(turned), 1.0f);
}

}  // namespace

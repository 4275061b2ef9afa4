// The first-person camera's own motion: the walk bob, the kick, recoil on the springs and the
// scripted look at a console's viewpoint.
#include "player_fixture.h"
#include "ui/KT_ControllerPanel.h"
#include "ui/KT_InfoPanel.h"

namespace {

using namespace player_test;
using bg::Input;

// The panels are created first so the scripted look has something to hide and show again. SetUp
// then runs frames until the body stands, so each test measures the camera from a body at rest,
// not from one still dropping the 0.05 to the floor.
class PlayerCamera : public PlayerFixture {
 protected:
  void SetUp() override {
    PlayerFixture::SetUp();
    Box("floor", {0, -0.5f, 0}, {60, 1, 60});
    hud = bg::GameObject::Create("HUD")->AddComponent<KT::KT_ControllerPanel>();
    info = bg::GameObject::Create("Info")->AddComponent<KT::KT_InfoPanel>();
    body = MakePlayer({0, 0.05f, 0});
    Settle(body);
  }
  bg::Transform* Shoulder() const { return m_fp->shoulderParent.get(); }
  KT::KT_CharacterMovement* body = nullptr;
  KT::KT_ControllerPanel* hud = nullptr;
  KT::KT_InfoPanel* info = nullptr;
};

TEST_F(PlayerCamera, WalkingBobsTheShoulderAndStandingStillSettlesIt) {
  const glm::vec3 origin = Shoulder()->localPosition();
  Input::SetAxisOverride("Vertical", 1);
  float maxOffset = 0;
  // The largest offset over 4 s is kept, because a bob swings back through the origin and the last
  // frame alone could read almost zero.
  for (int i = 0; i < 240; ++i) {
    Frame();
    maxOffset = std::max(maxOffset, glm::distance(Shoulder()->localPosition(), origin));
  }
  EXPECT_GT(maxOffset, 0.001f);
  EXPECT_LT(maxOffset, 0.2f);  // the springs are clamped to a tenth each way, the bob is smaller
  Input::ClearAxisOverride("Vertical");
  Frames(600);
  EXPECT_LT(glm::distance(Shoulder()->localPosition(), origin), 0.01f);
}

TEST_F(PlayerCamera, AKickTiltsTheCameraParentAndIsGoneWhenItsTimeIsUp) {
  bg::Transform* kick = m_fp->fpCameraParent.get();
  m_fp->KickCamera({10, 0, 0});
  // A kick of 10 is stored as 7, a factor of 0.7, and the length check below compares against the
  // stored amount.
  EXPECT_FLOAT_EQ(m_fp->kickEuler.x, 7.0f);
  Frames(6);  // 0.1 s, half of the kick
  glm::vec3 e = kick->localEulerAngles();
  // Euler angles can come back as 0 to 360, so an upward tilt of 7 may read as 353; this folds it
  // to -7.
  const float pitch = e.x > 180 ? e.x - 360 : e.x;
  EXPECT_GT(pitch, 5.0f);
  EXPECT_NEAR(glm::length(m_fp->GetKickLocalEuler()), 7.0f, 0.6f);
  // With the 6 frames above this makes 26 frames, about 0.43 s, well past the 0.2 s the kick
  // lasts.
  Frames(20);
  e = kick->localEulerAngles();
  EXPECT_NEAR(glm::length(glm::vec3(e.x > 180 ? e.x - 360 : e.x, 0, 0)), 0.0f, 1e-3f);
}

TEST_F(PlayerCamera, RecoilPushesTheSpringsAndTheyComeBack) {
  m_fp->ApplyRecoil({0.02f, 0, -0.05f}, true);
  EXPECT_GT(glm::length(m_fp->positionSpring.velocity), 0.0f);
  EXPECT_GT(glm::length(m_fp->rotationSpring.velocity), 0.0f);
  EXPECT_FALSE(m_fp->fpKickAction.TrueDone());
  Frames(3);
  EXPECT_GT(glm::length(m_fp->rotationSpring.position), 0.01f);
  // The limits hold per axis, so a spring's length may exceed them while each component still
  // passes.
  for (int a = 0; a < 3; ++a) {
    EXPECT_LE(std::fabs(m_fp->positionSpring.position[a]), 0.1f + 1e-6f);
    EXPECT_LE(std::fabs(m_fp->rotationSpring.position[a]), 15.0f + 1e-4f);
  }
  Frames(300);
  EXPECT_LT(glm::length(m_fp->rotationSpring.position), 0.05f);
}

TEST_F(PlayerCamera, LookAtFliesToTheViewpointHidesTheHudAndResumeBringsItBack) {
  bg::GameObject* view = bg::GameObject::Create("Console View");
  view->transform()->SetPositionAndRotation({4, 2, 6}, bg::EulerDegrees({20, 90, 0}));
  bg::Transform* cam = m_camera->transform();

  m_fp->LookAtTrans(view->transform());
  EXPECT_TRUE(m_fp->IsLookAt);
  EXPECT_FALSE(hud->isShown());
  EXPECT_FALSE(info->isShown());
  Frames(40);
  EXPECT_NEAR(glm::distance(cam->position(), glm::vec3(4, 2, 6)), 0.0f, 1e-3f);
  // A quaternion and its negative are the same rotation, so the dot product may be 1 or -1.
  EXPECT_NEAR(std::fabs(glm::dot(cam->rotation(), view->transform()->rotation())), 1.0f, 1e-4f);

  // Walking input during the scripted look leaves the shoulder alone.
  const glm::vec3 shoulder = Shoulder()->localPosition();
  Input::SetAxisOverride("Vertical", 1);
  Frames(10);
  Input::ClearAxisOverride("Vertical");
  EXPECT_EQ(Shoulder()->localPosition(), shoulder);

  m_fp->Resume();
  // 10 frames are 0.17 s, too short for the return; the panels and the flag are checked after 40
  // frames, 0.67 s.
  Frames(10);
  EXPECT_TRUE(m_fp->IsLookAt);  // still on its way back
  Frames(30);
  EXPECT_FALSE(m_fp->IsLookAt);
  EXPECT_TRUE(hud->isShown());
  EXPECT_TRUE(info->isShown());
  // The camera is a child of the kick transform, so a zero local position means it sits in its rig
  // again.
  EXPECT_NEAR(glm::length(cam->localPosition()), 0.0f, 1e-3f);
}

TEST_F(PlayerCamera, AWeaponSnapDipsTheShoulderForItsDurationOnly) {
  m_fp->ApplyWeaponSnap(0.5f, 0.5f, 5.0f);
  Frames(1);
  // Starting from zero, the minimum records negative pitch and ignores any tilt the other way.
  float lowest = 0;
  for (int i = 0; i < 20; ++i) {
    Frame();
    glm::vec3 e = Shoulder()->localEulerAngles();
    lowest = std::min(lowest, e.x > 180 ? e.x - 360 : e.x);
  }
  EXPECT_LT(lowest, -1.0f);  // the snap tilts the shoulder down (negative pitch)
  Frames(120);
  glm::vec3 e = Shoulder()->localEulerAngles();
  EXPECT_NEAR(e.x > 180 ? e.x - 360 : e.x, 0.0f, 0.2f);
}

}  // namespace

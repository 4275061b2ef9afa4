// The player on foot: walking, sprint and crouch, jumps and landings, edges, footsteps, the look,
// the zoom and the drone flight, on a real character controller.
#include <cmath>

#include "core/KT_GameHelper.h"
#include "player_fixture.h"
#include "ui/KT_ControllerPanel.h"

namespace {

using namespace player_test;
using bg::Input;
using KT::KT_CharacterMovement;

// Every test here starts on a wide floor with a body that already stands. The assertion in SetUp
// is fatal, so a body that failed to land skips the test instead of producing misleading speeds.
class PlayerMovement : public PlayerFixture {
 protected:
  void SetUp() override {
    PlayerFixture::SetUp();
    Box("floor", {0, -0.5f, 0}, {60, 1, 60});
    body = MakePlayer({0, 0.05f, 0});
    Settle(body);
    ASSERT_TRUE(body->IsGrounded());
  }
  float Feet() const { return body->transform()->position().y; }
  float Pitch() const {
    const float x = body->FPTRans()->localEulerAngles().x;
    // Turns 290 into -70, so pitch can be compared with a range that lies on both sides of zero.
    return x > 180 ? x - 360 : x;
  }
  KT_CharacterMovement* body = nullptr;
};

TEST_F(PlayerMovement, WalksAtMoveSpeedAndSprintsAtSprintSpeedAlongTheBodysForward) {
  Input::SetAxisOverride("Vertical", 1);
  Frames(60);
  const glm::vec3 walk = body->Velocity();
  EXPECT_NEAR(walk.z, 3.0f, 0.1f);
  EXPECT_NEAR(walk.x, 0.0f, 0.01f);

  // The tap releases the button again, yet the sprint goes on for the next second: a press
  // switches it on and it need not be held.
  Tap("Sprint");
  EXPECT_TRUE(body->IsSprint());
  Frames(60);
  EXPECT_NEAR(body->Velocity().z, 6.0f, 0.15f);

  // Turned a quarter to the right, forward is +X.
  body->transform()->SetEulerAngles({0, 90, 0});
  Frames(30);
  EXPECT_NEAR(body->Velocity().x, 6.0f, 0.15f);
  EXPECT_NEAR(body->Velocity().z, 0.0f, 0.15f);

  Input::ClearAxisOverride("Vertical");
  // Two frames are enough for the horizontal speed to reach zero, so stopping is almost immediate
  // and does not glide out.
  Frames(2);
  EXPECT_NEAR(glm::length(glm::vec2(body->MoveVelocity().x, body->MoveVelocity().z)), 0.0f, 1e-4f);
}

TEST_F(PlayerMovement, SprintCannotStartWhileCrouchedAndCrouchingStopsIt) {
  // The highlights are read from this panel, and the check on Instance makes sure it is the one
  // the body will reach.
  auto* hud = bg::GameObject::Create("HUD")->AddComponent<KT::KT_ControllerPanel>();
  ASSERT_EQ(KT::KT_ControllerPanel::Instance(), hud);
  Tap("Sprint");
  ASSERT_TRUE(body->IsSprint());
  EXPECT_TRUE(hud->BtnHL(KT::ETCButtonType::Sprint));

  Tap("Crouch");
  EXPECT_TRUE(body->IsCrouch());
  EXPECT_FALSE(body->IsSprint());
  EXPECT_FALSE(hud->BtnHL(KT::ETCButtonType::Sprint));
  EXPECT_TRUE(hud->BtnHL(KT::ETCButtonType::Crouch));

  // A refused sprint is not remembered: the body has to stand up and sprint has to be pressed
  // again.
  Tap("Sprint");
  EXPECT_FALSE(body->IsSprint());

  // Crouched: half speed, low capsule, low eyes.
  Input::SetAxisOverride("Vertical", 1);
  Frames(60);
  EXPECT_NEAR(body->Velocity().z, 1.5f, 0.1f);
  EXPECT_FLOAT_EQ(body->Controller()->height, 0.8f);
  EXPECT_FLOAT_EQ(body->Controller()->center.y, 0.4f);
  EXPECT_NEAR(body->FPTRans()->localPosition().y, 0.8f, 1e-4f);
  auto* capsule = body->gameObject()->GetComponent<bg::CapsuleCollider>();
  EXPECT_FLOAT_EQ(capsule->height, 0.8f);

  Tap("Crouch");
  // The eyes travel back up over time, so 20 frames, a third of a second, pass before the height
  // is read.
  Frames(20);
  EXPECT_FALSE(body->IsCrouch());
  // Controller and capsule share a height of 0.8 when crouched but stand at 1.5 and 1.6. Each has
  // to return to its own value, not to a common one.
  EXPECT_FLOAT_EQ(body->Controller()->height, 1.5f);
  EXPECT_FLOAT_EQ(capsule->height, 1.6f);
  EXPECT_FLOAT_EQ(capsule->center.y, 0.75f);
  EXPECT_NEAR(body->FPTRans()->localPosition().y, 1.5f, 1e-4f);
}

TEST_F(PlayerMovement, JumpGivesJumpPowerForAtLeastAFifteenthAndTheStickDoesNotSteerInTheAir) {
  Input::SetAxisOverride("Vertical", 1);
  Frames(40);
  Input::PressButton("Jump");
  double takeOff = -1;
  // Holds the latest time after take-off at which the upward speed was still near the jump speed.
  // The limit is 4 - 9.81 * 0.02, about 3.80, less a small tolerance.
  float upTime = 0;
  glm::vec3 takeOffVelocity{0};
  for (int i = 0; i < 20; ++i) {
    Frame();
    // Runs once, in the first frame of the jump. Releasing the button here means the measured time
    // is the minimum push and not the length of the press.
    if (body->IsJump() && takeOff < 0) {
      takeOff = bg::Time::time;
      takeOffVelocity = body->MoveVelocity();
      Input::ReleaseButton("Jump");
      Input::SetAxisOverride("Vertical", 0);
      Input::SetAxisOverride("Horizontal", 1);  // steering in the air
    }
    // Each step sets the jump speed, then gravity of that one step acts on it.
    if (takeOff >= 0 && body->MoveVelocity().y >= 4.0f - 9.81f * 0.02f - 1e-3f)
      upTime = static_cast<float>(bg::Time::time - takeOff);
    // The stick now points sideways, so any steering in the air would show in x at once. Both
    // horizontal parts must keep the values from take-off.
    if (takeOff >= 0) {
      EXPECT_FLOAT_EQ(body->MoveVelocity().x, takeOffVelocity.x);
      EXPECT_FLOAT_EQ(body->MoveVelocity().z, takeOffVelocity.z);
    }
  }
  ASSERT_GE(takeOff, 0);
  EXPECT_NEAR(takeOffVelocity.z, 3.0f, 0.1f);
  // Time is sampled once per frame, so the push of 0.15 s may be measured up to one frame short.
  EXPECT_GE(upTime, 0.15f - 1.0f / 60.0f);
  EXPECT_FALSE(body->IsGrounded());
  EXPECT_GT(Feet(), 0.3f);
}

TEST_F(PlayerMovement, HeldJumpWaitsATenthAfterEachLandingAndACrouchedBodyNeverJumps) {
  Input::PressButton("Jump");
  std::vector<double> landings, takeOffs;
  bool wasJump = false, wasGrounded = true;
  for (int i = 0; i < 240; ++i) {
    Frame();
    // Comparing with the previous frame records the moment of change, not every frame spent in the
    // air or on the ground.
    if (body->IsJump() && !wasJump) takeOffs.push_back(bg::Time::fixedTime);
    if (body->IsGrounded() && !wasGrounded) landings.push_back(bg::Time::fixedTime);
    wasJump = body->IsJump();
    wasGrounded = body->IsGrounded();
  }
  ASSERT_GE(takeOffs.size(), 3u);
  ASSERT_GE(landings.size(), 2u);
  // The take-offs are in time order, so the first one later than a landing is the jump that
  // followed it, and the break leaves the rest out. A last landing without a jump after it is not
  // checked.
  for (size_t i = 0; i < landings.size(); ++i)
    for (double t : takeOffs)
      if (t > landings[i]) {
        EXPECT_GE(t - landings[i], 0.1 - 1e-6);
        break;
      }

  Input::ReleaseButton("Jump");
  // The body may still be in the air from the held jump, so it is allowed to land before the
  // crouch is tested.
  Settle(body);
  Tap("Crouch");
  Input::PressButton("Jump");
  Frames(60);
  EXPECT_FALSE(body->IsJump());
  EXPECT_LT(Feet(), 0.2f);
}

TEST_F(PlayerMovement, LandingPlaysOneFootstepApartFromTheStepCycle) {
  Input::PressButton("Jump");
  Frames(3);
  Input::ReleaseButton("Jump");
  ASSERT_TRUE(body->IsJump());
  const int before = body->FootstepsPlayed();
  // Waits for the landing, at most 2 s, because the jump flag is cleared when the body comes down.
  for (int i = 0; i < 120 && body->IsJump(); ++i) Frame();
  ASSERT_FALSE(body->IsJump());
  // The stick was never moved, so the step cycle adds nothing and the one new footstep comes from
  // the landing.
  EXPECT_EQ(body->FootstepsPlayed(), before + 1);
}

TEST_F(PlayerMovement, WalkingPlaysFootstepsAtTheStepInterval) {
  const int before = body->FootstepsPlayed();
  Frames(60);
  EXPECT_EQ(body->FootstepsPlayed(), before);  // standing still is silent
  Input::SetAxisOverride("Vertical", 1);
  Frames(300);  // 5 s at 3 u/s: the cycle grows about 6 per second, a step every 2.5
  const int steps = body->FootstepsPlayed() - before;
  // 6 per second for 5 s is 30, and 30 / 2.5 gives about 12 steps. The bounds leave room for the
  // start-up and for how the cycle is rounded.
  EXPECT_GE(steps, 9);
  EXPECT_LE(steps, 14);
  EXPECT_GE(body->StepCycle(), 0.0f);
}

TEST_F(PlayerMovement, PitchStaysWithinTheRangeWhileYawTurnsWithoutLimit) {
  Input::SetAxisOverride("Mouse Y", 50);
  Frames(120);
  EXPECT_NEAR(Pitch(), -70.0f, 1e-3f);
  Input::SetAxisOverride("Mouse Y", -50);
  Frames(240);
  EXPECT_NEAR(Pitch(), 70.0f, 1e-3f);
  Input::ClearAxisOverride("Mouse Y");

  // 20 degrees per second per unit: 30 units for 2 s is 1200 degrees, more than three turns.
  Input::SetAxisOverride("Mouse X", 30);
  float turned = 0, last = body->transform()->eulerAngles().y;
  for (int i = 0; i < 120; ++i) {
    Frame();
    const float y = body->transform()->eulerAngles().y;
    // Gives the shortest signed turn across the wrap at 360. From 350 to 10 it is -340 + 540 =
    // 200, less 180, so 20. The body turns 10 degrees per frame here, far below the 180 at which
    // the direction would become ambiguous.
    float d = std::fmod(y - last + 540.0f, 360.0f) - 180.0f;
    turned += d;
    last = y;
  }
  EXPECT_NEAR(turned, 1200.0f, 2.0f);
}

TEST_F(PlayerMovement, ExactlyZeroLookDoesNothingAndATinyLookStillTurns) {
  // The pitch starts at 10 and not at zero, so a look that quietly recentred the view would be
  // caught.
  body->FPTRans()->SetLocalEulerAngles({10, 0, 0});
  const glm::quat yaw = body->transform()->rotation();
  Input::SetAxisOverride("Mouse X", 0);
  Input::SetAxisOverride("Mouse Y", 0);
  Frames(30);
  EXPECT_NEAR(Pitch(), 10.0f, 1e-4f);
  EXPECT_FLOAT_EQ(glm::dot(yaw, body->transform()->rotation()), 1.0f);

  // 0.01 at 20 degrees per second for half a second is a turn of about 0.1 degrees: small, but it
  // must not be swallowed by a dead zone.
  Input::SetAxisOverride("Mouse X", 0.01f);
  Frames(30);
  EXPECT_GT(std::fabs(glm::dot(yaw, body->transform()->rotation())), 0.0f);
  EXPECT_NE(body->transform()->eulerAngles().y, 0.0f);
}

TEST_F(PlayerMovement, ZoomHalvesTheLookAndBringsBothCamerasToTheZoomFieldOfView) {
  // Resets the yaw before each measurement, so both turns start at zero and can be compared. An
  // input of 1 for 30 frames gives about 10 degrees, and about 5 when zoomed.
  auto yawAfter = [&](float input) {
    body->transform()->SetEulerAngles({0, 0, 0});
    Input::SetAxisOverride("Mouse X", input);
    Frames(30);
    Input::ClearAxisOverride("Mouse X");
    Frame();
    return body->transform()->eulerAngles().y;
  };
  const float normal = yawAfter(1);
  Tap("Zoom");
  EXPECT_TRUE(body->IsZoom());
  // The field of view changes gradually, so half a second passes before both cameras are compared
  // with 30.
  Frames(30);
  EXPECT_NEAR(m_camera->fieldOfView, 30.0f, 1e-3f);
  EXPECT_NEAR(m_videoCamera->fieldOfView, 30.0f, 1e-3f);
  const float zoomed = yawAfter(1);
  EXPECT_NEAR(zoomed, normal / 2, 0.05f);

  Tap("Zoom");
  Frames(30);
  EXPECT_FALSE(body->IsZoom());
  EXPECT_NEAR(m_camera->fieldOfView, 60.0f, 1e-3f);
  EXPECT_NEAR(m_videoCamera->fieldOfView, 60.0f, 1e-3f);
}

TEST_F(PlayerMovement, LookSpeedFollowsTheSensitivitySetting) {
  KT::KT_GameHelper::SetSensitivity(2.0f);
  Input::SetAxisOverride("Mouse X", 1);
  Frames(30);
  // The setting is changed through a static call and does not belong to the body, so it is put
  // back by hand for the tests that follow.
  KT::KT_GameHelper::SetSensitivity(1.0f);
  // 30 frames of 1/60 s at 20 degrees per second, doubled.
  EXPECT_NEAR(body->transform()->eulerAngles().y, 20.0f, 0.3f);
}

TEST_F(PlayerMovement, FrozenBodyNeitherMovesNorLooksNorCollides) {
  body->SetCanMove(false);
  EXPECT_FALSE(body->Controller()->enabled());
  const glm::vec3 at = body->transform()->position();
  Input::SetAxisOverride("Vertical", 1);
  Input::SetAxisOverride("Mouse X", 5);
  Frames(60);
  // Exact equality is intended: gravity and the stick must both leave a frozen body where it is.
  EXPECT_EQ(body->transform()->position(), at);
  EXPECT_NEAR(body->transform()->eulerAngles().y, 0.0f, 1e-4f);

  // Init puts it at a place and lets it walk again.
  bg::GameObject* start = bg::GameObject::Create("Start");
  start->transform()->SetPositionAndRotation({5, 0.05f, 5}, bg::EulerDegrees({0, 180, 0}));
  body->Init(start->transform());
  EXPECT_TRUE(body->CanMove());
  EXPECT_TRUE(body->Controller()->enabled());
  EXPECT_NEAR(glm::distance(body->transform()->position(), glm::vec3(5, 0.05f, 5)), 0.0f, 1e-4f);
  Input::ClearAxisOverride("Mouse X");
  Frames(60);
  // Turned by 180 degrees, a second of walking at 3 units per second leads from z = 5 to about 2.
  EXPECT_LT(body->transform()->position().z, 4.0f);  // walking forward faces -Z now
}

class PlayerEdge : public PlayerFixture {};

TEST_F(PlayerEdge, WalkingOffAnEdgeStartsTheFallFromRest) {
  // The ledge ends at z = 2 with its top at 0, and the lower floor's top is at -5. At 3 units per
  // second the edge is reached in under a second, within the 120 frames allowed.
  Box("ledge", {0, -0.5f, 0}, {4, 1, 4});
  Box("below", {0, -5.5f, 0}, {60, 1, 60});
  KT_CharacterMovement* body = MakePlayer({0, 0.05f, 0});
  Settle(body);
  Input::SetAxisOverride("Vertical", 1);
  bool sawRest = false;
  // Holds the vertical speed of the frame before, because the downward speed used on the ground is
  // gone by the time the edge is noticed.
  float previousY = body->MoveVelocity().y;
  for (int i = 0; i < 120; ++i) {
    const bool wasGrounded = body->IsGrounded();
    Frame();
    if (wasGrounded && !body->IsGrounded() && !body->IsJump()) {
      EXPECT_LT(previousY, -9.0f);  // it walked with the stick-to-ground speed
      // If the ground speed were carried over, the body would leave the edge already falling at
      // more than 9 units per second.
      EXPECT_FLOAT_EQ(body->MoveVelocity().y, 0.0f);
      sawRest = true;
      break;
    }
    previousY = body->MoveVelocity().y;
  }
  // Without this check the test would pass even if the body never left the ledge.
  EXPECT_TRUE(sawRest);
  Frames(30);
  EXPECT_LT(body->MoveVelocity().y, -2.0f);  // and then gravity takes it
}

class PlayerDrone : public PlayerFixture {};

TEST_F(PlayerDrone, FliesAtFullSpeedForAnyStickAndNeverLeavesItsBox) {
  // There is no floor in these tests. The body is placed at y = 20 and ConnectDrone takes over
  // from walking.
  KT_CharacterMovement* body = MakePlayer({0, 20, 0});
  body->DroneXRange = {-10, 10};
  body->DroneYRange = {15, 25};
  body->DroneZRange = {-5, 30};
  body->ConnectDrone(true);
  EXPECT_TRUE(body->InDrone);
  EXPECT_FALSE(body->CanMove());
  EXPECT_TRUE(body->DroneCanMove());

  const float dt = 1.0f / 60.0f;
  struct Case {
    glm::vec2 stick;
    glm::vec3 direction;
  } cases[] = {{{0, 1}, {0, 0, 1}}, {{0, 0.05f}, {0, 0, 1}}, {{-0.2f, 0}, {-1, 0, 0}}, {{0.3f, 0.3f}, {0.7071f, 0, 0.7071f}}};
  for (const Case& c : cases) {
    // Each case starts again from the middle of the box, so no limit shortens the one frame that
    // is measured, 10 / 60 or about 0.167 units.
    body->transform()->SetPosition({0, 20, 0});
    Input::SetAxisOverride("DroneHorizontal", c.stick.x);
    Input::SetAxisOverride("DroneVertical", c.stick.y);
    Frame(dt);
    const glm::vec3 moved = body->transform()->position() - glm::vec3(0, 20, 0);
    EXPECT_NEAR(glm::length(moved), 10 * dt, 1e-4f) << c.stick.x << "," << c.stick.y;
    EXPECT_NEAR(glm::dot(glm::normalize(moved), c.direction), 1.0f, 1e-3f);
  }

  // Hard into every corner for a long time, climbing and diving.
  Input::SetAxisOverride("DroneHorizontal", 1);
  Input::SetAxisOverride("DroneVertical", -1);
  Input::PressButton("DroneUp");
  // At 10 units per second, 5 s is far more than any side needs, so the body spends most of the
  // loop pressed against the limits. The position is checked in every frame, since an overshoot
  // corrected later would not show at the end.
  for (int i = 0; i < 300; ++i) {
    Frame(dt);
    const glm::vec3 p = body->transform()->position();
    ASSERT_GE(p.x, -10);
    ASSERT_LE(p.x, 10);
    ASSERT_GE(p.y, 15);
    ASSERT_LE(p.y, 25);
    ASSERT_GE(p.z, -5);
    ASSERT_LE(p.z, 30);
  }
  // The body ends on the limits themselves: the upper ones in x and y, the lower one in z.
  EXPECT_NEAR(body->transform()->position().x, 10, 1e-4f);
  EXPECT_NEAR(body->transform()->position().y, 25, 1e-4f);
  EXPECT_NEAR(body->transform()->position().z, -5, 1e-4f);
}

TEST_F(PlayerDrone, AnEvacuationDroneOnlyLooks) {
  KT_CharacterMovement* body = MakePlayer({0, 20, 0});
  // The view is tilted first, so the check below shows that connecting levels it.
  body->FPTRans()->SetLocalEulerAngles({30, 0, 0});
  // The argument decides whether the drone can be steered. With false the position must stay
  // exactly the same while the look still turns the body.
  body->ConnectDrone(false);
  EXPECT_NEAR(body->FPTRans()->localEulerAngles().x, 0.0f, 1e-4f);
  const glm::vec3 at = body->transform()->position();
  Input::SetAxisOverride("DroneVertical", 1);
  Input::SetAxisOverride("DroneMouseX", 3);
  Frames(30);
  EXPECT_EQ(body->transform()->position(), at);
  EXPECT_GT(body->transform()->eulerAngles().y, 1.0f);
}

}  // namespace

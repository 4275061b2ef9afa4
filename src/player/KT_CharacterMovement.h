#pragma once
// The player's body: walking, sprinting, crouching, jumping and footsteps on the character
// controller, the look (pitch on the camera pivot, yaw on the body), the zoom, and the drone flight
// that the same body does during a battle.
#include <memory>
#include <vector>

#include <glm/glm.hpp>

#include "platform/scene/singleton.h"
#include "platform/time/tween.h"

namespace bg {
class AudioClip;
class AudioSource;
class Camera;
class CapsuleCollider;
class CharacterController;
class Transform;
}  // namespace bg

namespace KT {

class KT_CharacterMovement : public bg::Singleton<KT_CharacterMovement> {
 public:
  void VisitFields(bg::FieldVisitor& v) override;
  void Awake() override;
  void Update() override;
  void FixedUpdate() override;

  bool CanMove() const { return m_CanMove; }
  // Also switches the controller, so a frozen body does not collide with anything.
  void SetCanMove(bool canMove);
  bool IsSprint() const { return m_IsSprint; }
  void SetIsSprint(bool on);
  bool IsCrouch() const { return m_IsCrouch; }
  void SetIsCrouch(bool on);
  bool IsZoom() const { return m_IsZoom; }
  void SetIsZoom(bool on);
  bool DroneCanMove() const { return m_DroneCanMove; }
  void SetDroneCanMove(bool canMove);

  // The body is the drone.
  bool InDrone = false;
  // Trigger areas the body stands in (set by KT_CharacterCollision).
  bool InCheckPoint = false;
  bool InRechargeArea = false;
  // The box that holds the drone, (min, max) per axis.
  glm::vec2 DroneXRange{-30, 30}, DroneYRange{8, 40}, DroneZRange{-30, 30};

  bg::Transform* FPTRans() const;
  glm::vec3 Velocity() const { return m_CachedVelocity; }
  bool IsGrounded() const;
  float StepCycle() const { return m_StepInterval > 0 ? m_StepCycle / m_StepInterval : 0.0f; }
  bg::CharacterController* Controller() const;

  // Puts the body at the node's pose and lets it walk.
  void Init(bg::Transform* initTrans);
  // The body becomes the drone; it flies only in a tide.
  void ConnectDrone(bool isTide);

  void Crouch();
  void Zoom();
  void Rotate(glm::vec2 look);
  void OnLand();
  void SetCanJump() { m_CanJump = true; }
  void ProgressStepCycle(float speed);

  // For tests and the HUD: what the body does now.
  bool IsJump() const { return m_IsJump; }
  bool CanJump() const { return m_CanJump; }
  glm::vec3 MoveVelocity() const { return m_MoveVelocity; }
  int FootstepsPlayed() const { return m_FootstepsPlayed; }
  float AngleXRange() const { return m_AngleXRange; }
  float NormalFov() const { return m_NormalFov; }
  float ZoomFov() const { return m_ZoomFov; }

 private:
  void UpdateWalking();
  void UpdateDrone();
  void PlayFootStep();
  void SetCameraFov(float fov);
  float FixedNow() const;

  float m_StickToGroundForce = 10;
  float m_StepInterval = 2.5f;
  float m_RunstepLenghten = 0.5f;
  bg::Ref<bg::CharacterController> m_Controller;
  bg::Ref<bg::CapsuleCollider> m_Collider;
  bg::Ref<bg::Transform> m_FPTRans;
  bg::Ref<bg::Camera> m_Camera, m_VideoCamera;
  float m_NormalFov = 60, m_ZoomFov = 30;
  float m_MoveSpeed = 3, m_SprintSpeed = 6;
  float m_DroneSpeed = 10;
  float m_RotateSpeed = 20;
  float m_AngleXRange = 80;
  float m_JumpPower = 4;
  bg::Ref<bg::AudioSource> m_AudioSound;
  std::vector<std::shared_ptr<bg::AudioClip>> m_FootStepClips;
  // Pivot heights and capsule sizes standing and crouched.
  float m_StandEyeHeight = 1.5f, m_CrouchEyeHeight = 0.8f;
  // Made with these when the body has no controller or capsule of its own.
  float m_BodyRadius = 0.3f;
  float m_StepOffset = 0.3f;

  glm::vec2 m_MoveInput{0}, m_RotateInput{0};
  bool m_JumpInput = false;
  glm::vec3 m_MoveVelocity{0};
  bool m_CanJump = false, m_IsJump = false, m_PreviouslyGrounded = false;
  double m_JumpTime = 0;
  float m_RealSpeed = 0;
  float m_LastVelocityX = 0, m_LastVelocityZ = 0;
  bool m_CanMove = true;
  float m_StepCycle = 0, m_NextStep = 0;
  glm::vec3 m_CachedVelocity{0};
  bool m_IsSprint = false, m_IsCrouch = false, m_IsZoom = false;
  bool m_DroneCanMove = false;
  int m_FootstepsPlayed = 0;
  bg::Tween m_CrouchTween, m_ZoomTween;
};

}  // namespace KT

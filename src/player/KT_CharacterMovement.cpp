/*
 * Drives the player's body, on foot or as the drone, through the same transform. Update reads
 * input and turns the view each frame; FixedUpdate turns the stored input into velocity, jump and
 * gravity and moves the character controller. The two share m_MoveInput, m_JumpInput,
 * m_PreviouslyGrounded and m_MoveVelocity: landing and walking off an edge are detected in Update,
 * while jumps start in FixedUpdate. m_CanMove gates walking in both, and InDrone sends Update to
 * the flight code instead; ConnectDrone clears the first and sets the second.
 */
#include "player/KT_CharacterMovement.h"

#include <algorithm>
#include <cmath>

#include "core/GameEvents.h"
#include "core/KT_GameHelper.h"
#include "platform/audio/audio_clip.h"
#include "platform/audio/audio_source.h"
#include "platform/physics/character_controller.h"
#include "platform/physics/collider.h"
#include "platform/physics/physics.h"
#include "platform/render/camera.h"
#include "platform/scene/fields.h"
#include "platform/scene/registry.h"
#include "platform/time/time.h"

namespace KT {
namespace {

float MoveTowards(float current, float target, float maxDelta) {
  if (std::fabs(target - current) <= maxDelta) return target;
  return current + (target > current ? maxDelta : -maxDelta);
}

// An angle in degrees brought into (-180, 180].
float WrapAngle(float degrees) {
  // fmod leaves a value inside one turn either way, so one correction suffices: 350 becomes -10,
  // and -180 becomes 180.
  float a = std::fmod(degrees, 360.0f);
  if (a > 180.0f) a -= 360.0f;
  if (a <= -180.0f) a += 360.0f;
  return a;
}

glm::vec3 FlatRight(const glm::vec3& forward) {
  // The cross product with world up has no height, so strafing stays level even for a tilted
  // forward. Straight up or down gives no right, and the world x axis stands in.
  const glm::vec3 r = glm::cross(glm::vec3(0, 1, 0), forward);
  const float len = glm::length(r);
  return len > 1e-6f ? r / len : glm::vec3(1, 0, 0);
}

}  // namespace

void KT_CharacterMovement::VisitFields(bg::FieldVisitor& v) {
  v.Field("m_StickToGroundForce", m_StickToGroundForce);
  v.Field("m_StepInterval", m_StepInterval);
  v.Field("m_RunstepLenghten", m_RunstepLenghten);
  v.Field("m_Controller", m_Controller);
  v.Field("m_Collider", m_Collider);
  v.Field("m_FPTRans", m_FPTRans);
  v.Field("m_Camera", m_Camera);
  v.Field("m_VideoCamera", m_VideoCamera);
  v.Field("m_NormalFov", m_NormalFov);
  v.Field("m_ZoomFov", m_ZoomFov);
  v.Field("m_MoveSpeed", m_MoveSpeed);
  v.Field("m_SprintSpeed", m_SprintSpeed);
  v.Field("m_DroneSpeed", m_DroneSpeed);
  v.Field("m_RotateSpeed", m_RotateSpeed);
  v.Field("m_AngleXRange", m_AngleXRange);
  v.Field("m_JumpPower", m_JumpPower);
  v.Field("m_AudioSound", m_AudioSound);
  v.Field("m_FootStepClips", m_FootStepClips);
  v.Field("DroneXRange", DroneXRange);
  v.Field("DroneYRange", DroneYRange);
  v.Field("DroneZRange", DroneZRange);
  v.Field("m_StandEyeHeight", m_StandEyeHeight);
  v.Field("m_CrouchEyeHeight", m_CrouchEyeHeight);
  v.Field("m_BodyRadius", m_BodyRadius);
  v.Field("m_StepOffset", m_StepOffset);
}

void KT_CharacterMovement::Awake() {
  Singleton<KT_CharacterMovement>::Awake();
  if (!m_Controller) m_Controller = gameObject()->GetComponent<bg::CharacterController>();
  if (!m_Controller) {
    // The body's capsules follow the standing sizes; Crouch changes them.
    auto* c = gameObject()->AddComponent<bg::CharacterController>();
    c->radius = m_BodyRadius;
    c->height = 1.5f;
    c->center = {0, 0.75f, 0};
    c->stepOffset = m_StepOffset;
    m_Controller = c;
  }
  if (!m_Collider) m_Collider = gameObject()->GetComponent<bg::CapsuleCollider>();
  if (!m_Collider) {
    auto* capsule = gameObject()->AddComponent<bg::CapsuleCollider>();
    capsule->radius = m_BodyRadius;
    capsule->height = 1.6f;
    capsule->center = {0, 0.75f, 0};
    m_Collider = capsule;
  }
  if (!m_AudioSound) m_AudioSound = gameObject()->GetComponent<bg::AudioSource>();
  // Footsteps are effects: the effects volume setting turns them down with everything else.
  if (bg::AudioSource* source = m_AudioSound.get(); source && !source->output) source->SetOutput("SFX");
}

bg::Transform* KT_CharacterMovement::FPTRans() const { return m_FPTRans.get(); }
bg::CharacterController* KT_CharacterMovement::Controller() const { return m_Controller.get(); }

bool KT_CharacterMovement::IsGrounded() const {
  bg::CharacterController* c = m_Controller.get();
  return c && c->isGrounded();
}

// ---- properties -------------------------------------------------------------------------------

void KT_CharacterMovement::SetCanMove(bool canMove) {
  m_CanMove = canMove;
  // The controller goes with the flag, so the cart ride and drone flight can place the transform
  // without it.
  if (bg::CharacterController* c = m_Controller.get()) c->SetEnabled(canMove);
}

void KT_CharacterMovement::SetIsSprint(bool on) {
  m_IsSprint = on;
  GameEvents::Get().ButtonLit.Invoke(ETCButtonType::Sprint, on);
}

void KT_CharacterMovement::SetIsCrouch(bool on) {
  m_IsCrouch = on;
  GameEvents::Get().ButtonLit.Invoke(ETCButtonType::Crouch, on);
}

void KT_CharacterMovement::SetIsZoom(bool on) {
  m_IsZoom = on;
  GameEvents::Get().ButtonLit.Invoke(ETCButtonType::Zoom, on);
}

void KT_CharacterMovement::SetDroneCanMove(bool canMove) {
  // The drone panel reads this flag to show or hide its move stick and its up and down buttons.
  m_DroneCanMove = canMove;
}

// ---- placing ----------------------------------------------------------------------------------

void KT_CharacterMovement::Init(bg::Transform* initTrans) {
  bg::CharacterController* c = m_Controller.get();
  // The controller is off while the body is put in place, so it takes no part in the jump. With no
  // transform given the body stays where it is, but may still move again.
  if (c) c->SetEnabled(false);
  if (initTrans) transform()->SetPositionAndRotation(initTrans->position(), initTrans->rotation());
  if (c) c->SetEnabled(true);
  SetCanMove(true);
}

void KT_CharacterMovement::ConnectDrone(bool isTide) {
  // Levels the pitch, so that flight starts looking straight ahead.
  if (bg::Transform* pivot = m_FPTRans.get()) pivot->SetLocalRotation(glm::quat(1, 0, 0, 0));
  SetCanMove(false);
  InDrone = true;
  SetDroneCanMove(isTide);
}

// ---- each frame -------------------------------------------------------------------------------

void KT_CharacterMovement::Update() {
  if (InDrone)
    UpdateDrone();
  else
    UpdateWalking();
}

void KT_CharacterMovement::UpdateWalking() {
  // Riding the cart or sitting at a console clears CanMove.
  if (!m_CanMove) return;
  m_MoveInput = KT_GameHelper::GetMoveInput();
  m_RotateInput = KT_GameHelper::GetRotateInput();
  m_JumpInput = KT_GameHelper::GetJump() && !m_IsCrouch;
  if (KT_GameHelper::GetSprint() && !m_IsCrouch) SetIsSprint(!m_IsSprint);
  if (KT_GameHelper::GetCrouch()) Crouch();
  if (KT_GameHelper::GetZoom()) Zoom();
  if (m_RotateInput != glm::vec2(0)) Rotate(m_RotateInput);

  const bool grounded = IsGrounded();
  // Compares with the last frame's value, so it must run before m_PreviouslyGrounded is updated
  // below.
  if (!m_PreviouslyGrounded && grounded) OnLand();
  // Walked off an edge: the fall starts from rest instead of the stick-to-ground speed.
  if (!grounded && !m_IsJump && m_PreviouslyGrounded) m_MoveVelocity.y = 0;
  m_PreviouslyGrounded = grounded;
}

void KT_CharacterMovement::UpdateDrone() {
  const glm::vec2 look = KT_GameHelper::GetDroneRotateInput();
  if (look != glm::vec2(0)) Rotate(look);
  if (!m_DroneCanMove) return;

  const float dt = bg::Time::deltaTime;
  const glm::vec2 input = KT_GameHelper::GetDroneMoveInput();
  const glm::vec3 forward = transform()->forward();
  glm::vec3 dir = forward * input.y + FlatRight(forward) * input.x;
  dir.y = 0;
  glm::vec3 pos = transform()->position();
  // Normalised on purpose: any deflection of the stick flies at full speed.
  if (glm::length(dir) > 1e-6f) pos += glm::normalize(dir) * m_DroneSpeed * dt;
  if (KT_GameHelper::GetDroneDown()) pos.y -= m_DroneSpeed * dt;
  if (KT_GameHelper::GetDroneUp()) pos.y += m_DroneSpeed * dt;
  // min and max let a range be written with its ends in either order: (5, -5) clamps the same as
  // (-5, 5).
  pos.x = std::clamp(pos.x, std::min(DroneXRange.x, DroneXRange.y), std::max(DroneXRange.x, DroneXRange.y));
  pos.y = std::clamp(pos.y, std::min(DroneYRange.x, DroneYRange.y), std::max(DroneYRange.x, DroneYRange.y));
  pos.z = std::clamp(pos.z, std::min(DroneZRange.x, DroneZRange.y), std::max(DroneZRange.x, DroneZRange.y));
  transform()->SetPosition(pos);
}

// ---- each physics step ------------------------------------------------------------------------

float KT_CharacterMovement::FixedNow() const { return static_cast<float>(bg::Time::fixedTime); }

void KT_CharacterMovement::FixedUpdate() {
  if (!m_CanMove) return;
  const float dt = bg::Time::fixedDeltaTime;
  const float now = FixedNow();
  const glm::vec3 forward = transform()->forward();
  const glm::vec3 right = FlatRight(forward);
  const bool hasInput = m_MoveInput != glm::vec2(0);
  const float speed = m_IsSprint ? m_SprintSpeed : m_MoveSpeed;

  // m_RealSpeed is a fraction from 0 to 1, not a speed. At speed 4 it fills in a quarter of a
  // second, and letting go of the stick drops it to 0 at once.
  m_RealSpeed = hasInput ? MoveTowards(m_RealSpeed, 1.0f, dt * speed) : 0.0f;

  if (!m_IsJump) {
    const glm::vec3 h = (forward * m_MoveInput.y + right * m_MoveInput.x) * speed * m_RealSpeed *
                        (m_IsCrouch ? 0.5f : 1.0f);
    m_MoveVelocity.x = h.x;
    m_MoveVelocity.z = h.z;
  }

  // m_CanJump closes here and reopens through OnLand's delayed call, so a held button cannot
  // restart the jump in the air.
  if (m_JumpInput && m_CanJump && m_PreviouslyGrounded) {
    m_CanJump = false;
    m_IsJump = true;
    m_JumpTime = now;
  }

  if (m_IsJump) {
    // The upward speed is renewed for 0.15 s, about 8 steps of 0.02, against the gravity added
    // below; after that gravity alone shapes the arc.
    if (now - m_JumpTime < std::max(dt, 0.15f)) m_MoveVelocity.y = m_JumpPower;
    // The take-off speed is kept for the whole flight; the stick does not steer in the air.
    if (hasInput) {
      m_LastVelocityX = m_MoveVelocity.x;
      m_LastVelocityZ = m_MoveVelocity.z;
    } else {
      m_MoveVelocity.x = m_LastVelocityX;
      m_MoveVelocity.z = m_LastVelocityZ;
    }
  }

  // The first step of a jump can still find the body grounded; the downward force is then left
  // out, as it would cancel the take-off speed. On foot it keeps the body pressed to the ground.
  const bool grounded = IsGrounded();
  if (!grounded)
    m_MoveVelocity += bg::Physics::gravity() * dt;
  else if (!m_IsJump)
    m_MoveVelocity.y = -m_StickToGroundForce;

  bg::CharacterController* c = m_Controller.get();
  // Read before Move, so the step cycle works with the speed the controller already reached, not
  // the one asked for now: walking into a wall slows the steps.
  m_CachedVelocity = c ? c->velocity() : glm::vec3(0);
  if (c && c->enabled()) c->Move(m_MoveVelocity * dt);

  ProgressStepCycle(std::min(glm::length(glm::vec2(m_CachedVelocity.x, m_CachedVelocity.z)), 3.0f));
}

// ---- steps ------------------------------------------------------------------------------------

void KT_CharacterMovement::OnLand() {
  // Clearing the kept take-off speed stops an old jump's drift from returning in a later jump made
  // without stick input.
  m_LastVelocityX = m_LastVelocityZ = 0;
  m_IsJump = false;
  KT_GameHelper::DelayEvent(0.1f, [this] { SetCanJump(); }, this);
  m_MoveVelocity.y = 0;
  PlayFootStep();
}

void KT_CharacterMovement::ProgressStepCycle(float speed) {
  const float v = glm::length(m_CachedVelocity);
  if (v > 0 && m_MoveInput != glm::vec2(0)) {
    const float w = m_IsSprint ? m_RunstepLenghten : 1.0f;
    // The count grows with total speed plus the horizontal part, which the caller caps at 3 and
    // sprinting scales. Walking level at 3 adds 6 a second, so an interval of 3 would sound a step
    // every half second.
    m_StepCycle += bg::Time::fixedDeltaTime * (v + w * speed);
  }
  if (m_StepCycle <= m_NextStep) return;
  // Moved on even in the air, so landing does not release a queue of missed steps.
  m_NextStep = m_StepCycle + m_StepInterval;
  if (IsGrounded()) PlayFootStep();
}

void KT_CharacterMovement::PlayFootStep() {
  std::shared_ptr<bg::AudioClip> clip = KT_GameHelper::Random(m_FootStepClips);
  if (!clip) return;
  ++m_FootstepsPlayed;
  if (bg::AudioSource* source = m_AudioSound.get()) source->PlayOneShot(clip);
}

void KT_CharacterMovement::Rotate(glm::vec2 look) {
  const float k = bg::Time::deltaTime * m_RotateSpeed * KT_GameHelper::Sensitivity() * (m_IsZoom ? 0.5f : 1.0f);
  if (bg::Transform* pivot = m_FPTRans.get()) {
    const glm::vec3 e = pivot->localEulerAngles();
    // Angles may be read back as 0 to 360, so 10 degrees up can come as 350. Wrapped it is -10;
    // clamped as 350 it would throw the view to the opposite limit.
    const float pitch = std::clamp(WrapAngle(e.x - look.y * k), -m_AngleXRange, m_AngleXRange);
    pivot->SetLocalEulerAngles(glm::vec3(pitch, e.y, 0));
  }
  transform()->Rotate(glm::vec3(0, look.x * k, 0));
}

void KT_CharacterMovement::Crouch() {
  // Sprint is dropped first, since UpdateWalking ignores the sprint button while crouched and it
  // could not be switched off there.
  SetIsSprint(false);
  SetIsCrouch(!m_IsCrouch);
  const bool low = m_IsCrouch;
  if (bg::Transform* pivot = m_FPTRans.get()) {
    m_CrouchTween.Kill();
    glm::vec3 target = pivot->localPosition();
    target.y = low ? m_CrouchEyeHeight : m_StandEyeHeight;
    m_CrouchTween = bg::Tweens::LocalMove(pivot, target, 0.2f);
  }
  if (bg::CharacterController* c = m_Controller.get()) {
    // The centre is half the height in both poses, 0.4 for 0.8 and 0.75 for 1.5, so the feet stay
    // at the body's origin.
    c->height = low ? 0.8f : 1.5f;
    c->center.y = low ? 0.4f : 0.75f;
  }
  if (bg::CapsuleCollider* capsule = m_Collider.get()) {
    capsule->height = low ? 0.8f : 1.6f;
    capsule->center.y = low ? 0.4f : 0.75f;
  }
}

void KT_CharacterMovement::SetCameraFov(float fov) {
  if (bg::Camera* cam = m_Camera.get()) cam->fieldOfView = fov;
  if (bg::Camera* cam = m_VideoCamera.get()) cam->fieldOfView = fov;
}

void KT_CharacterMovement::Zoom() {
  SetIsZoom(!m_IsZoom);
  const float target = m_IsZoom ? m_ZoomFov : m_NormalFov;
  // Starts from the view angle in use now, so a toggle in mid-zoom turns back smoothly. With no
  // camera the tween runs from target to target.
  const float from = m_Camera ? m_Camera->fieldOfView : (m_VideoCamera ? m_VideoCamera->fieldOfView : target);
  m_ZoomTween.Kill();
  m_ZoomTween = bg::Tweens::Float(this, from, target, 0.3f, [this](float fov) { SetCameraFov(fov); });
}

BG_REGISTER_COMPONENT(KT_CharacterMovement);

}  // namespace KT

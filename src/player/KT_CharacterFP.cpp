/*
 * Moves the first-person view on top of the body's own motion. Each physics step turns the body's
 * speed and step cycle into a walk bob, advances two springs and writes their sum to the shoulder;
 * LateUpdate then plays the camera kick and brings the weapon back to its rest place. The recoil,
 * snap and kick calls just add impulses or start timers, which those two updates read. While
 * IsLookAt is set both updates stand still and tweens own the camera, until the turn back started
 * by Resume completes.
 */
#include "player/KT_CharacterFP.h"

#include <algorithm>
#include <cmath>

#include <glm/gtc/constants.hpp>

#include "core/GameEvents.h"

#include "platform/render/camera.h"
#include "platform/scene/fields.h"
#include "platform/scene/registry.h"
#include "platform/time/time.h"
#include "platform/time/tween.h"
#include "player/KT_CharacterMovement.h"

namespace KT {
namespace {

// Steps current towards target by at most maxDelta and lands exactly on it, without overshoot: 0
// to 1 with 0.3 gives 0.3, 0.6, 0.9, 1.
float MoveTowards(float current, float target, float maxDelta) {
  if (std::fabs(target - current) <= maxDelta) return target;
  return current + (target > current ? maxDelta : -maxDelta);
}

glm::vec3 MoveTowards(const glm::vec3& current, const glm::vec3& target, float maxDelta) {
  const glm::vec3 d = target - current;
  const float len = glm::length(d);
  if (len <= maxDelta || len < 1e-9f) return target;
  return current + d / len * maxDelta;
}

// The signed smallest turn from a to b, in degrees.
float DeltaAngle(float a, float b) {
  // fmod keeps the sign and stays within one turn, so one correction is enough: from 350 to 10
  // gives -340, then 20.
  float d = std::fmod(b - a, 360.0f);
  if (d > 180.0f) d -= 360.0f;
  if (d < -180.0f) d += 360.0f;
  return d;
}

}  // namespace

void KT_CharacterFP::VisitFields(bg::FieldVisitor& v) {
  v.Field("fpCamera", fpCamera);
  v.Field("fpCameraRoot", fpCameraRoot);
  v.Field("fpCameraParent", fpCameraParent);
  v.Field("movementProbe", movementProbe);
  v.Field("shoulderParent", shoulderParent);
  v.Field("weaponParent", weaponParent);
  v.Field("player", player);
  v.Field("num2Mult", num2Mult);
  v.Field("movetowerMult", movetowerMult);
  v.Field("weaponSnapMagnitude", weaponSnapMagnitude);
  v.Field("weaponSnapFrequency", weaponSnapFrequency);
}

void KT_CharacterFP::Awake() {
  Singleton<KT_CharacterFP>::Awake();
  if (bg::Camera* cam = fpCamera.get()) cam->fieldOfView = 60.0f;
  if (!player) player = KT_CharacterMovement::Instance();
}

void KT_CharacterFP::Start() {
  // The places set in the scene are the rest pose; bob and springs are added to them, so nothing
  // accumulates in the transforms.
  if (shoulderParent) shoulderParentOrigin = shoulderParent->localPosition();
  if (weaponParent) weaponParentOrigin = weaponParent->localPosition();
  if (movementProbe) {
    lastPosition = movementProbe->position();
    lastRotation = movementProbe->eulerAngles();
  }
}

void KT_CharacterFP::FixedUpdate() {
  KT_CharacterMovement* body = player.get();
  if (IsLookAt || !body) return;
  const float dt = bg::Time::fixedDeltaTime;

  const float phase = body->StepCycle() * glm::pi<float>();
  const glm::vec3 velocity = body->Velocity();
  const float speed2 = glm::dot(velocity, velocity);
  // Squared speed sets the bob and saturates at 60. With the default num2Mult, walking at speed 3
  // gives 9 / 60 * 0.05 * 1.2 = 0.009.
  const float targetBob = std::min(speed2 / 60.0f, 1.0f) * num2Mult * (body->IsSprint() ? 0.75f : 1.2f);
  if (body->IsGrounded()) {
    walkOffsetMagnitude = MoveTowards(walkOffsetMagnitude, targetBob, dt * movetowerMult);
  } else {
    walkOffsetMagnitude = MoveTowards(walkOffsetMagnitude, 0.0f, dt * 0.2f);
    if (std::fabs(velocity.y) > 1.0f)
      rotationSpring.AddVelocity(glm::vec3(velocity.y, std::sin(6.0f * static_cast<float>(bg::Time::time)), 0));
  }
  const float m = walkOffsetMagnitude;
  // Sideways runs at phase and vertical at twice that, so the view traces a figure of eight, with
  // two vertical cycles for each sideways one.
  const glm::vec3 bob(std::cos(phase) * m, std::sin(2.0f * phase) * m, 0);

  positionSpring.Update(dt);
  rotationSpring.Update(dt);

  float d = 0, dPitch = 0, dYaw = 0;
  if (bg::Transform* probe = movementProbe.get()) {
    const glm::vec3 pos = probe->position();
    const glm::vec3 euler = probe->eulerAngles();
    const glm::vec3 moved = fpCameraParent ? fpCameraParent->InverseTransformDirection(pos - lastPosition)
                                           : pos - lastPosition;
    d = moved.y;
    dPitch = DeltaAngle(lastRotation.x, euler.x);
    dYaw = DeltaAngle(lastRotation.y, euler.y);
    lastPosition = pos;
    lastRotation = euler;
  }

  float s = 0;
  if (!weaponSnapAction.Done()) {
    // The factor 1 - r fades the swing out and the sine starts it at zero, so the snap begins and
    // ends without a jump.
    const float r = weaponSnapAction.Ratio();
    s = weaponSnapMagnitude * (1 - r) * std::sin(weaponSnapFrequency * r * (1.1f - r));
  }

  if (bg::Transform* shoulder = shoulderParent.get()) {
    shoulder->SetLocalPosition(shoulderParentOrigin + positionSpring.position + bob + glm::vec3(0, -0.1f * s, 0));
    shoulder->SetLocalEulerAngles(rotationSpring.position + glm::vec3(-20.0f * s, 0, 0));
  }
  // The shoulder is already placed, so these nudges show from the next step, after the springs
  // have pulled on them.
  rotationSpring.position += glm::vec3(5.0f * d - 0.1f * dPitch, -0.1f * dYaw, 0);
  positionSpring.position += glm::vec3(-0.0001f * dYaw, 0.0001f * dPitch, 0);
}

void KT_CharacterFP::LateUpdate() {
  if (IsLookAt) return;
  if (bg::Transform* kick = fpCameraParent.get()) {
    kick->SetLocalPosition(glm::vec3(0));
    // Half a sine wave: nothing at ratio 0, the full kick at 0.5, back to nothing at 1.
    kick->SetLocalEulerAngles(fpKickAction.Done() ? glm::vec3(0)
                                                  : kickEuler * std::sin(glm::pi<float>() * fpKickAction.Ratio()));
  }
  if (bg::Transform* weapon = weaponParent.get()) {
    weapon->SetLocalPosition(MoveTowards(weapon->localPosition(), weaponParentOrigin, 2.0f * bg::Time::deltaTime));
    weapon->SetLocalRotation(glm::quat(1, 0, 0, 0));
  }
}

void KT_CharacterFP::ApplyRecoil(const glm::vec3& impulse, bool kickCamera) {
  positionSpring.AddVelocity(impulse);
  // Uses the offset already there: at rest k is 0.1, at 0.1 away it is 0.6, so shots fired before
  // the shoulder settles turn it harder.
  const float k = glm::length(positionSpring.position) / 0.2f + 0.1f;
  rotationSpring.AddVelocity(glm::vec3(impulse.z * k * 100, impulse.x * k * 100, -impulse.x * k * 100));
  if (kickCamera) {
    fpKickAction.Start();
    kickEuler = glm::vec3(0.7f * impulse.z, 0.7f * impulse.x, -0.7f * impulse.x);
  }
}

void KT_CharacterFP::ApplyWeaponSnap(float magnitude, float duration, float frequency) {
  weaponSnapAction.StartLifetime(duration);
  weaponSnapMagnitude = magnitude;
  weaponSnapFrequency = frequency;
}

void KT_CharacterFP::KickCamera(const glm::vec3& kick) {
  fpKickAction.Start();
  kickEuler = 0.7f * kick;
}

glm::vec3 KT_CharacterFP::GetKickLocalEuler() {
  return kickEuler * std::sin(glm::pi<float>() * fpKickAction.Ratio());
}

void KT_CharacterFP::ShowHud(bool show) {
  GameEvents::Get().HudShown.Invoke(show);
}

void KT_CharacterFP::LookAtTrans(bg::Transform* target) {
  bg::Camera* cam = fpCamera.get();
  if (!cam || !target) return;
  IsLookAt = true;
  bg::Transform* t = cam->transform();
  bg::Tweens::KillAll(t);
  bg::Tweens::Move(t, target->position(), 0.5f);
  bg::Tweens::Rotate(t, target->rotation(), 0.5f);
  ShowHud(false);
}

void KT_CharacterFP::Resume() {
  bg::Camera* cam = fpCamera.get();
  if (!cam) {
    IsLookAt = false;
    ShowHud(true);
    return;
  }
  bg::Transform* t = cam->transform();
  bg::Tweens::KillAll(t);
  bg::Tweens::LocalMove(t, glm::vec3(0), 0.5f);
  // The callback runs half a second later, so it holds a Ref and checks it, in case the component
  // has gone by then.
  bg::Ref<KT_CharacterFP> self(this);
  bg::Tweens::LocalRotate(t, glm::quat(1, 0, 0, 0), 0.5f).OnComplete([self] {
    if (KT_CharacterFP* fp = self.get()) {
      fp->IsLookAt = false;
      // An order confirmed within the turn back has put the drone's controls up: the HUD stays away.
      const KT_CharacterMovement* body = KT_CharacterMovement::Instance();
      if (!(body && body->InDrone)) fp->ShowHud(true);
    }
  });
}

BG_REGISTER_COMPONENT(KT_CharacterFP);

}  // namespace KT

#pragma once
// The first-person camera's own motion: walk bob, two damped springs that sway the shoulder with
// the look and the fall, gun recoil, the camera kick, the weapon snap when a piece is drawn, and
// scripted looks at a console's viewpoint.
#include <glm/glm.hpp>

#include "platform/scene/singleton.h"
#include "player/Spring.h"
#include "player/TimedAction.h"

namespace bg {
class Camera;
class Transform;
}  // namespace bg

namespace KT {

class KT_CharacterMovement;

class KT_CharacterFP : public bg::Singleton<KT_CharacterFP> {
 public:
  void VisitFields(bg::FieldVisitor& v) override;
  void Awake() override;
  void Start() override;
  void FixedUpdate() override;
  void LateUpdate() override;

  void ApplyRecoil(const glm::vec3& impulse, bool kickCamera);
  void ApplyWeaponSnap(float magnitude, float duration, float frequency);
  void KickCamera(const glm::vec3& kick);
  glm::vec3 GetKickLocalEuler();
  // Flies the camera to a fixed viewpoint and holds it there until Resume.
  void LookAtTrans(bg::Transform* target);
  void Resume();

  bg::Ref<bg::Camera> fpCamera;
  bg::Ref<bg::Transform> fpCameraRoot;
  bg::Ref<bg::Transform> fpCameraParent;
  bg::Ref<bg::Transform> movementProbe;
  bg::Ref<bg::Transform> shoulderParent;
  bg::Ref<bg::Transform> weaponParent;
  bg::Ref<KT_CharacterMovement> player;
  float num2Mult = 0.05f;
  float movetowerMult = 0.05f;
  Spring positionSpring{150, 10, glm::vec3(-0.1f), glm::vec3(0.1f), 8};
  Spring rotationSpring{70, 6, glm::vec3(-15), glm::vec3(15), 8};
  glm::vec3 shoulderParentOrigin{0}, weaponParentOrigin{0};
  glm::vec3 lastPosition{0}, lastRotation{0};
  glm::vec3 kickEuler{0};
  TimedAction fpKickAction{0.2f};
  TimedAction weaponSnapAction{0.5f};
  float weaponSnapMagnitude = 0.5f;
  float weaponSnapFrequency = 5;
  float walkOffsetMagnitude = 0;
  bool IsLookAt = false;

 private:
  void ShowHud(bool show);
};

}  // namespace KT

#pragma once
// The interaction driver on the player's body: one ray from the camera pivot each frame finds the
// aimed interactable; the Interact button shows its action word while it can be used, and a press
// uses it. It also carries a picked-up supply item in front of the camera (the next press drops
// it) and seats the player in the goods cart and takes them out again.
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include <glm/glm.hpp>

#include "platform/scene/singleton.h"

namespace bg {
class Collider;
class GameObject;
class Rigidbody;
class Transform;
}  // namespace bg

namespace KT {

class IInteract;

class KT_CharacterInteract : public bg::Singleton<KT_CharacterInteract> {
 public:
  struct Ray {
    glm::vec3 origin{0.0f};
    glm::vec3 direction{0.0f};
  };

  void VisitFields(bg::FieldVisitor& v) override;
  void Awake() override;
  void Update() override;
  void OnDisable() override;

  // From the camera pivot along its forward direction (zero when it has none).
  Ray GetRay() const;
  // The ray cast the tools use: true with the hit collider when something on these layers lies
  // within maxDistance along GetRay(). Trigger volumes on the "Trigger" layer never count.
  bool CastRay(float maxDistance, uint32_t layerMask, bg::Collider*& hit, glm::vec3* point = nullptr) const;

  // A supply item picked up: its body is dragged to where it was taken, until the next press.
  // `onDrop` runs when the player lets go (the item becomes takeable again).
  void SetSupply(bg::Rigidbody* body, std::function<void()> onDrop);
  bool IsCarrying() const;

  // The goods cart: `seat` is where the player sits, `exit` where they step out, `onOut` the
  // cart's InteractEnd once the player stands again.
  void InCart(bg::Transform* seat, bg::Transform* exit, std::function<void()> onOut);
  void OutCart();
  bool IsInCart() const { return m_InCart; }
  void SetCheckCamera(bool isActive);

  // What the ray rests on now and whether it can be used (tests, the HUD).
  IInteract* AimedTarget() const;
  bool AimedUsable() const { return m_ShownUsable; }
  uint32_t RayCastLayer() const { return m_RayMask; }

  // The drag rule of carried things: pulls the body's velocity towards the point.
  static void DragRigidbody(const glm::vec3& target, bg::Rigidbody* body, float power, float velMult);

 private:
  void Aim();
  void ShowButton(bool usable, IInteract* target);
  void UpdateCarry();
  void PlaceHighlight(bg::Collider* hit, bool usable);

  float m_RayCastDistance = 3.0f;
  std::vector<std::string> m_RayCastLayer;
  bg::Ref<bg::Transform> m_FPTrans;
  bg::Ref<bg::GameObject> m_CheckCamera;
  // A small glowing marker over what can be used now, so the player sees what the button acts on.
  bg::Ref<bg::Transform> m_Highlight;
  uint32_t m_RayMask = 0;

  // The aimed interactable (its component, so a destroyed one reads null).
  bg::Ref<bg::Component> m_Target;
  bool m_ShownUsable = false;
  bool m_ButtonKnown = false;
  bg::Ref<bg::Component> m_LastShown;

  bg::Ref<bg::Rigidbody> supplyItem;
  std::function<void()> m_OnDrop;
  float dargDis = 0;

  bool m_InCart = false;
  bg::Ref<bg::Transform> m_CartExit;
  std::function<void()> m_OnOutCart;
};

}  // namespace KT

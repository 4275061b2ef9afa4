#pragma once
// The base of every piece the player holds: it moves between its carried pose, its lowered pose
// out of view and, for pieces that are raised to be used, its use pose. The pieces hang under the
// holder's weapon node, hidden, and the holder files each in its own slot (m_Index).
#include <functional>
#include <cstdint>
#include <string>
#include <vector>

#include <glm/glm.hpp>

#include "platform/scene/component.h"
#include "platform/scene/object.h"
#include "platform/time/event.h"
#include "platform/time/tween.h"

namespace bg {
class AudioSource;
class GameObject;
class Material;
class Transform;
}  // namespace bg

namespace KT {

class KT_Survivor;

class KT_Weapon : public bg::Component {
 public:
  void VisitFields(bg::FieldVisitor& v) override;
  void Awake() override;

  virtual bool CanUse() const { return !isChanging; }
  virtual void UseStart();
  virtual void Use() {}
  virtual void UseEnd();
  virtual void Equip();
  virtual void Unequip();
  virtual void Reload() {}
  // Called every frame while the piece is held (after the holder has read the buttons).
  virtual void HeldUpdate() {}

  // Hangs the piece under the holder's node, lowered and hidden.
  void SetWeapon(bg::Transform* equipTrans);

  std::string WeaponName() const;
  const std::string& WeaponNameKey() const { return m_WeaponName; }
  int Index() const { return m_Index; }
  bool IsChanging() const { return isChanging; }
  bg::AudioSource* Source() const { return m_AudioSource.get(); }

  // Ammunition of the drone guns: in the clip, in reserve, clip size.
  bg::Event<int, int, int> BulletCountChange;

 protected:
  // The survivor whose collider the interaction ray meets first within maxDistance, or none.
  static KT_Survivor* AimedSurvivor(float maxDistance, uint32_t layerMask);
  // The mask of named layers; none named means the interaction driver's own.
  static uint32_t MaskOf(const std::vector<std::string>& layers);
  // The material at `index` (the last one when the model has fewer) of the object's renderer, made
  // the piece's own on first use so a lamp lights nothing else of the same look; null without one.
  static bg::Material* OwnMaterial(const bg::Ref<bg::GameObject>& object, size_t index);
  void TweenTo(const glm::vec3& pos, const glm::vec3& ang, float duration, std::function<void()> onPos = {},
               std::function<void()> onRot = {});

  std::string m_WeaponName;
  int m_Index = 0;
  glm::vec3 m_EquipPos{0.0f}, m_EquipAng{0.0f};
  glm::vec3 m_UnequipPos{0.0f, -0.45f, 0.0f}, m_UnequipAng{50.0f, 0.0f, 0.0f};
  bool m_UseChangePos = false;
  glm::vec3 m_UsePos{0.0f}, m_UseAng{0.0f};
  bg::Ref<bg::AudioSource> m_AudioSource;
  bool isChanging = false;

 private:
  bg::Tween m_PosTween, m_RotTween;
};

}  // namespace KT

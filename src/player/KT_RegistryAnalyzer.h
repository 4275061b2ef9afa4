#pragma once
// The registry analyzer: one charge tests the survivor under the ray; the liquid rises and the lamp
// lights red for an infected survivor, green for a healthy one.
#include <memory>
#include <string>
#include <vector>

#include <glm/glm.hpp>

#include "player/KT_Weapon.h"

namespace bg {
class AudioClip;
class GameObject;
class Transform;
}  // namespace bg

namespace KT {

class KT_RegistryAnalyzer : public KT_Weapon {
 public:
  void VisitFields(bg::FieldVisitor& v) override;
  void Awake() override;
  bool CanUse() const override { return m_Count > 0 && !IsUsing && !isChanging; }
  void UseStart() override;
  // A test runs to its end once started.
  void UseEnd() override {}
  void Equip() override;

  int Count() const { return m_Count; }
  void SetCount(int count);
  void AddCount(int count, bool isInit);

  bool IsUsing = false;
  // The lamp's colour now (black while dark).
  glm::vec4 LampColour() const;

 private:
  void SetLamp(bool on, const glm::vec4& colour);
  void ResetLiquid();

  bg::Ref<bg::Transform> m_Liquid;
  glm::vec3 m_LiquidBeginScale{1, 1, 0.05f};
  bg::Ref<bg::GameObject> m_ShowResultRen;
  float m_RayCastDis = 2.5f;
  std::vector<std::string> m_RayCastLayer;
  glm::vec4 m_NorCol{0.2f, 1, 0.3f, 1}, m_DangerCol{1, 0.1f, 0.1f, 1};
  std::shared_ptr<bg::AudioClip> m_UseClip;
  int m_Count = 1;
  uint32_t m_Mask = 0;
  bool m_LampOn = false;
  glm::vec4 m_Lamp{0};
};

}  // namespace KT

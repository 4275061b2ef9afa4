#pragma once
// The scanner: while it is used the scan light shines and the survivors' clothing dissolves, so the
// skin and its marks show through.
#include "player/KT_Weapon.h"

namespace bg {
class DissolveController;
class GameObject;
}  // namespace bg

namespace KT {

class KT_Scanner : public KT_Weapon {
 public:
  void VisitFields(bg::FieldVisitor& v) override;
  void Awake() override;
  void UseStart() override;
  void UseEnd() override;
  void Unequip() override;

  bool Scanning() const { return m_Scanning; }

 private:
  void SetScan(bool on);
  bg::DissolveController* Controller() const;

  bg::Ref<bg::GameObject> m_ScanLight;
  bg::Ref<bg::GameObject> m_Renderer;
  bg::Ref<bg::DissolveController> m_AdvancedController;
  bool m_Scanning = false;
};

}  // namespace KT

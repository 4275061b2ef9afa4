#pragma once
// The violet beam's aim: while enabled it puts the reveal controller's light source just above the
// point the player looks at (within 3 m), and back at itself when switched off.
#include <string>
#include <vector>

#include "platform/scene/component.h"
#include "platform/scene/object.h"

namespace KT {

class UVRevealController;

class UVLightController : public bg::Component {
 public:
  void VisitFields(bg::FieldVisitor& v) override;
  void Awake() override;
  void LateUpdate() override;
  void OnEnable() override;
  void OnDisable() override;

  bg::Ref<UVRevealController> revealController;
  std::vector<std::string> layerMask;

 private:
  uint32_t m_Mask = 0;
};

}  // namespace KT

#pragma once
// The head flashlight: the Light button cycles it Off, On (white) and Purple (violet, which reveals
// the survivors' hidden marks inside the beam). It answers only once it has been picked up.
#include "platform/scene/singleton.h"

#include <glm/glm.hpp>

#include "core/GameEvents.h"
#include "platform/scene/enum_names.h"

namespace bg {
class Light;
}

namespace KT {

class UVLightController;

BG_ENUM(FlashlightMode, int32_t, Off = 0, On = 1, Purple = 2);

class KT_CharacterFlashlight : public bg::Singleton<KT_CharacterFlashlight> {
 public:
  void VisitFields(bg::FieldVisitor& v) override;
  void Awake() override;
  void OnDestroy() override { m_Listeners.Clear(); }
  void Update() override;

  void ChangeMode();
  FlashlightMode Mode() const { return m_FlashlightMode; }

  bool HasFlashlight = false;

 private:
  void Apply();

  bg::Ref<bg::Light> m_Light;
  glm::vec4 m_NormalCol{1.0f, 0.96f, 0.88f, 1}, m_PurpleCol{0.55f, 0.2f, 1.0f, 1};
  FlashlightMode m_FlashlightMode = FlashlightMode::Off;
  bg::Ref<UVLightController> m_LightController;
  GameListeners m_Listeners;
};

}  // namespace KT

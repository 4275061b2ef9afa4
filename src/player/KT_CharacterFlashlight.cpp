/*
 * Cycles the head light through its modes on a button press and applies the result to a light and
 * a UV controller. m_FlashlightMode is the one source of truth: ChangeMode and the new-game
 * handler write it, and Apply brings both parts in line. Whether presses count depends on
 * HasFlashlight, which follows the Light button's shown state through events.
 */
#include "player/KT_CharacterFlashlight.h"

#include "platform/input/input.h"
#include "platform/render/light.h"
#include "platform/scene/fields.h"
#include "platform/scene/registry.h"
#include "player/UVLightController.h"
#include "services/AudioManager.h"

namespace KT {

void KT_CharacterFlashlight::VisitFields(bg::FieldVisitor& v) {
  v.Field("m_Light", m_Light);
  v.Field("m_NormalCol", m_NormalCol);
  v.Field("m_PurpleCol", m_PurpleCol);
  v.Field("m_LightController", m_LightController);
  v.Field("HasFlashlight", HasFlashlight);
}

void KT_CharacterFlashlight::Awake() {
  Singleton::Awake();
  // The Light button is shown when the flashlight is handed over (picked up, or given back with a
  // continued game), and hidden for a new game.
  m_Listeners.Listen(GameEvents::Get().ButtonShown, [this](ETCButtonType type, bool shown, const std::string&) {
    if (type == ETCButtonType::FlashLight) HasFlashlight = shown;
  });
  m_Listeners.Listen(GameEvents::Get().NewGameStarted, [this] {
    HasFlashlight = false;
    m_FlashlightMode = FlashlightMode::Off;
    Apply();
  });
  // Brings the scene parts in line with the starting mode, whatever state they were saved in.
  Apply();
}

void KT_CharacterFlashlight::Update() {
  if (HasFlashlight && bg::Input::GetButtonDown("Light")) {
    if (AudioManager* audio = AudioManager::Instance()) audio->PlaySound("FlashLight");
    ChangeMode();
  }
}

void KT_CharacterFlashlight::ChangeMode() {
  // After Purple the count wraps: 2 + 1 is 3, above the last value, so the mode returns to Off.
  const int next = static_cast<int>(m_FlashlightMode) + 1;
  m_FlashlightMode = next > static_cast<int>(FlashlightMode::Purple) ? FlashlightMode::Off
                                                                     : static_cast<FlashlightMode>(next);
  GameEvents::Get().FlashlightModeChange.Invoke(static_cast<int>(m_FlashlightMode));
  Apply();
}

void KT_CharacterFlashlight::Apply() {
  bg::Light* light = m_Light.get();
  UVLightController* uv = m_LightController.get();
  // Each case sets both parts, so a mode can follow any other; either part may be absent.
  switch (m_FlashlightMode) {
    case FlashlightMode::Off:
      if (uv) uv->SetEnabled(false);
      if (light) light->SetEnabled(false);
      break;
    case FlashlightMode::On:
      if (uv) uv->SetEnabled(false);
      if (light) {
        light->SetEnabled(true);
        light->color = m_NormalCol;
      }
      break;
    case FlashlightMode::Purple:
      if (light) {
        light->SetEnabled(true);
        light->color = m_PurpleCol;
      }
      if (uv) uv->SetEnabled(true);
      break;
  }
}

BG_REGISTER_COMPONENT(KT_CharacterFlashlight);

}  // namespace KT

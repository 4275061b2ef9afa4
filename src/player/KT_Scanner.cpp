/*
 * Switches one scanning state on and off across three things: a scan light, the glow of the
 * device's own material and a dissolve controller. Using the piece turns the state on, and ending
 * use or putting it away turns it off. These changes go through SetScan, so the parts stay in step
 * with m_Scanning.
 */
#include "player/KT_Scanner.h"

#include <memory>

#include "platform/render/dissolve_controller.h"
#include "platform/render/material.h"
#include "platform/scene/fields.h"
#include "platform/scene/gameobject.h"
#include "platform/scene/registry.h"
#include "survivors/SurvivorManager.h"

namespace KT {

void KT_Scanner::VisitFields(bg::FieldVisitor& v) {
  KT_Weapon::VisitFields(v);
  v.Field("m_ScanLight", m_ScanLight);
  v.Field("m_Renderer", m_Renderer);
  v.Field("m_AdvancedController", m_AdvancedController);
}

void KT_Scanner::Awake() {
  KT_Weapon::Awake();
  if (m_ScanLight) m_ScanLight->SetActive(false);
}

// The piece's own reference wins over the survivor manager's controller; with neither it gives
// null and the scan only lights the device.
bg::DissolveController* KT_Scanner::Controller() const {
  if (m_AdvancedController) return m_AdvancedController.get();
  const SurvivorManager* survivors = SurvivorManager::Instance();
  return survivors ? survivors->Controller() : nullptr;
}

void KT_Scanner::SetScan(bool on) {
  m_Scanning = on;
  if (m_ScanLight) m_ScanLight->SetActive(on);
  // The window glows: the device's second material, or its only one on a simpler model.
  if (bg::Material* m = OwnMaterial(m_Renderer, 1)) m->SetKeyword("_EMISSION", on);
  if (bg::DissolveController* c = Controller())
    c->SetState(on ? bg::DissolveState::Enabled : bg::DissolveState::Disabled);
}

void KT_Scanner::UseStart() {
  KT_Weapon::UseStart();
  SetScan(true);
}

void KT_Scanner::UseEnd() {
  KT_Weapon::UseEnd();
  SetScan(false);
}

// Put away while scanning, the clothing comes back.
void KT_Scanner::Unequip() {
  // An idle scanner skips this, so putting it away sends the dissolve controller nothing.
  if (m_Scanning) SetScan(false);
  KT_Weapon::Unequip();
}

BG_REGISTER_COMPONENT(KT_Scanner);

}  // namespace KT

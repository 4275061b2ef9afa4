/*
 * Casts the interaction ray each late update and moves the reveal controller's light source to the
 * point hit. Enabling and disabling this component does the same to the reveal controller, so the
 * two run together.
 */
#include "player/UVLightController.h"

#include "platform/physics/collider.h"
#include "platform/physics/layers.h"
#include "platform/scene/fields.h"
#include "platform/scene/registry.h"
#include "platform/scene/transform.h"
#include "player/KT_CharacterInteract.h"
#include "player/UVRevealController.h"

namespace KT {

void UVLightController::VisitFields(bg::FieldVisitor& v) {
  v.Field("revealController", revealController);
  v.Field("layerMask", layerMask);
}

void UVLightController::Awake() {
  m_Mask = 0;
  for (const std::string& name : layerMask) m_Mask |= bg::LayerMask::MaskOf({name});
  // Without usable layer names the ray would hit nothing, so the default layers are used.
  if (m_Mask == 0) m_Mask = bg::LayerMask::kDefaultRaycastLayers;
}

void UVLightController::OnEnable() {
  if (UVRevealController* reveal = revealController.get()) reveal->SetEnabled(true);
}

void UVLightController::LateUpdate() {
  UVRevealController* reveal = revealController.get();
  const KT_CharacterInteract* aim = KT_CharacterInteract::Instance();
  if (!reveal || !reveal->lightSource || !aim) return;
  bg::Collider* hit = nullptr;
  glm::vec3 point(0.0f);
  // The source sits 0.1 above the hit point; when the ray misses, it stays at the last one.
  if (aim->CastRay(3.0f, m_Mask, hit, &point)) reveal->lightSource->SetPosition(point + glm::vec3(0, 0.1f, 0));
}

void UVLightController::OnDisable() {
  UVRevealController* reveal = revealController.get();
  if (!reveal) return;
  if (reveal->lightSource) reveal->lightSource->SetPosition(transform()->position());
  reveal->SetEnabled(false);
}

BG_REGISTER_COMPONENT(UVLightController);

}  // namespace KT

/*
 * Moves a held piece between its lowered, equipped and use poses, and gives derived tools shared
 * helpers for aiming, layer masks and materials. SetWeapon parks the piece lowered and hidden;
 * Equip, Unequip, UseStart and UseEnd then start tweens through TweenTo. isChanging blocks use
 * through CanUse while a piece is being drawn or put away. Overrides call the base versions to
 * keep the movement.
 */
#include "player/KT_Weapon.h"

#include "core/KT_GameHelper.h"
#include "platform/audio/audio_source.h"
#include "platform/log/log.h"
#include "platform/scene/fields.h"
#include "platform/scene/gameobject.h"
#include "platform/scene/registry.h"
#include "platform/scene/transform.h"
#include <algorithm>
#include <memory>

#include "platform/physics/collider.h"
#include "platform/render/material.h"
#include "platform/render/mesh_renderer.h"
#include "platform/physics/layers.h"
#include "player/KT_CharacterInteract.h"
#include "player/KT_CharacterWeapon.h"
#include "survivors/KT_Survivor.h"

namespace KT {

void KT_Weapon::VisitFields(bg::FieldVisitor& v) {
  v.Field("m_WeaponName", m_WeaponName);
  v.Field("m_Index", m_Index);
  v.Field("m_EquipPos", m_EquipPos);
  v.Field("m_EquipAng", m_EquipAng);
  v.Field("m_UnequipPos", m_UnequipPos);
  v.Field("m_UnequipAng", m_UnequipAng);
  v.Field("m_UseChangePos", m_UseChangePos);
  v.Field("m_UsePos", m_UsePos);
  v.Field("m_UseAng", m_UseAng);
  v.Field("m_AudioSource", m_AudioSource);
}

void KT_Weapon::Awake() {
  if (!m_AudioSource) m_AudioSource = gameObject()->GetComponent<bg::AudioSource>();
}

std::string KT_Weapon::WeaponName() const { return KT_GameHelper::GetLocalizedText(m_WeaponName); }

void KT_Weapon::SetWeapon(bg::Transform* equipTrans) {
  bg::Transform* t = transform();
  // A piece already under the node is not attached again; its pose is still reset.
  if (equipTrans && t->parent() != equipTrans) t->SetParent(equipTrans, false);
  t->SetLocalPosition(m_UnequipPos);
  t->SetLocalEulerAngles(m_UnequipAng);
  gameObject()->SetActive(false);
}

void KT_Weapon::TweenTo(const glm::vec3& pos, const glm::vec3& ang, float duration, std::function<void()> onPos,
                        std::function<void()> onRot) {
  // Both running tweens are ended first, so an old movement does not pull against the new one on
  // the same transform.
  m_PosTween.Kill();
  m_RotTween.Kill();
  bg::Transform* t = transform();
  m_PosTween = bg::Tweens::LocalMove(t, pos, duration);
  m_RotTween = bg::Tweens::LocalRotate(t, bg::EulerDegrees(ang), duration);
  m_PosTween.SetEase(bg::Ease::OutSine);
  m_RotTween.SetEase(bg::Ease::OutSine);
  if (onPos) m_PosTween.OnComplete(std::move(onPos));
  if (onRot) m_RotTween.OnComplete(std::move(onRot));
}

KT_Survivor* KT_Weapon::AimedSurvivor(float maxDistance, uint32_t layerMask) {
  const KT_CharacterInteract* aim = KT_CharacterInteract::Instance();
  bg::Collider* hit = nullptr;
  if (!aim || !aim->CastRay(maxDistance, layerMask, hit) || !hit) return nullptr;
  // The collider may sit on a child object, so the survivor is looked for up the hierarchy; a hit
  // on something else gives null.
  return hit->gameObject()->GetComponentInParent<KT_Survivor>();
}

uint32_t KT_Weapon::MaskOf(const std::vector<std::string>& layers) {
  uint32_t mask = 0;
  for (const std::string& name : layers) mask |= bg::LayerMask::MaskOf({name});
  // The fallback is taken whenever no bit was set, not only for an empty list.
  if (mask != 0) return mask;
  const KT_CharacterInteract* aim = KT_CharacterInteract::Instance();
  return aim ? aim->RayCastLayer() : bg::LayerMask::kDefaultRaycastLayers;
}

bg::Material* KT_Weapon::OwnMaterial(const bg::Ref<bg::GameObject>& object, size_t index) {
  bg::GameObject* go = object.get();
  bg::MeshRenderer* r = go ? go->GetComponent<bg::MeshRenderer>() : nullptr;
  if (!r || r->materials.empty()) return nullptr;
  // A reference into the renderer's list, so the copy made below replaces the entry there. Index 1
  // on a model with one material becomes 0.
  bg::MaterialPtr& m = r->materials[std::min(index, r->materials.size() - 1)];
  if (!m) return nullptr;
  // A material shared with other pieces is copied once; the copy is then the renderer's own.
  if (m.use_count() > 1) m = std::make_shared<bg::Material>(*m);
  return m.get();
}

void KT_Weapon::UseStart() {
  bg::log::Info("%s  UseStart", m_WeaponName.c_str());
  if (m_UseChangePos) TweenTo(m_UsePos, m_UseAng, 0.5f);
}

void KT_Weapon::UseEnd() {
  if (m_UseChangePos) TweenTo(m_EquipPos, m_EquipAng, 0.5f);
}

// The piece becomes usable when the position tween completes after half a second. Switching the
// object back on is not done here.
void KT_Weapon::Equip() {
  isChanging = true;
  TweenTo(m_EquipPos, m_EquipAng, 0.5f, [this] { isChanging = false; });
}

// The object is hidden only when the rotation completes, so the lowering is seen. isChanging stays
// true while it is away, until a later Equip finishes.
void KT_Weapon::Unequip() {
  isChanging = true;
  TweenTo(m_UnequipPos, m_UnequipAng, 0.5f, {}, [this] { gameObject()->SetActive(false); });
}

BG_REGISTER_COMPONENT(KT_Weapon);

}  // namespace KT

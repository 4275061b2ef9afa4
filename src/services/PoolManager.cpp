/*
 * Hands out deactivated objects for reuse and copies a template only when the matching pool has no
 * live entry. The Get methods take from a list through TakeLive or fall back to Copy, and the
 * Recycle methods deactivate an object and put it on its list. Bullets are keyed by kind, impacts
 * by material and other effects by the template they came from. Lists hold references rather than
 * owning the objects, so a pooled object may die in the meantime and is skipped when its turn
 * comes.
 */
#include "services/PoolManager.h"

#include <glm/gtc/quaternion.hpp>

#include "core/KT_GameHelper.h"
#include "defence/KT_AirStrikeTarget.h"
#include "defence/KT_BombTarget.h"
#include "defence/KT_Bullet.h"
#include "defence/KT_TimedEffect.h"
#include "platform/log/log.h"
#include "platform/physics/collider.h"
#include "platform/scene/fields.h"
#include "platform/scene/gameobject.h"
#include "platform/scene/prefab.h"
#include "platform/scene/registry.h"

namespace KT {

BG_REGISTER_COMPONENT(PoolManager);

// Matching is exact and case-sensitive. An unknown name gives Concrete, while a collider with no
// name at all gives Drit, which MaterailOf decides before calling this.
ItemMaterail KT_GameHelper::GetItemMaterail(const std::string& materailName) {
  if (materailName == "Metal") return ItemMaterail::Metal;
  if (materailName == "Wood") return ItemMaterail::Wood;
  if (materailName == "Drit") return ItemMaterail::Drit;
  if (materailName == "Rock") return ItemMaterail::Rock;
  if (materailName == "Flesh") return ItemMaterail::Flesh;
  return ItemMaterail::Concrete;
}

void PoolManager::VisitFields(bg::FieldVisitor& v) {
  v.Field("impactPre", impactPre);
  v.Field("m_ImpactSeconds", m_ImpactSeconds);
}

template <class T>
T* PoolManager::TakeLive(std::vector<bg::Ref<T>>& list) {
  // First live entry; entries whose object died with what they were stuck to are dropped.
  while (!list.empty()) {
    // The entry leaves the list before it is tested, so a live object is handed out once and a
    // dead one is not met again.
    T* item = list.front().get();
    list.erase(list.begin());
    if (item && !item->destroyRequested()) return item;
  }
  return nullptr;
}

bg::GameObject* PoolManager::Copy(const bg::PrefabRef& prefab) {
  if (!prefab) return nullptr;
  bg::GameObject* copy = bg::Instantiate(prefab);
  // Only copies that were really made count; a reused object leaves the number unchanged.
  if (copy) ++m_Created;
  return copy;
}

KT_Bullet* PoolManager::GetBullet(BulletType bulletType, const bg::PrefabRef& bulletTemplate) {
  auto it = bulletPool.find(bulletType);
  if (it != bulletPool.end())
    if (KT_Bullet* bullet = TakeLive(it->second)) {
      bullet->gameObject()->SetActive(true);
      return bullet;
    }
  bg::GameObject* copy = Copy(bulletTemplate);
  KT_Bullet* bullet = copy ? copy->GetComponent<KT_Bullet>() : nullptr;
  if (copy && !bullet) {
    bg::log::Warn("PoolManager: the template of %s has no KT_Bullet", bg::EnumToName(bulletType));
    // Without the component no caller could recycle this copy, so it is destroyed here and the
    // caller gets null.
    bg::Destroy(copy);
  }
  return bullet;
}

// The list is chosen by the bullet's own bulletType, not by the kind GetBullet was asked for, so a
// template has to carry the kind it is requested under to be found again.
void PoolManager::RecycleBullet(KT_Bullet* bullet) {
  if (!bullet || bullet->destroyRequested()) return;
  bullet->gameObject()->SetActive(false);
  auto& list = bulletPool[bullet->bulletType];
  // A bullet recycled twice must stay in the list once; otherwise two later shots would share the
  // same object.
  for (const auto& held : list)
    if (held == bullet) return;
  list.push_back(bullet);
}

bg::GameObject* PoolManager::GetImpact(ItemMaterail itemMaterail) {
  auto it = impactPool.find(itemMaterail);
  if (it != impactPool.end())
    if (bg::GameObject* effect = TakeLive(it->second)) {
      effect->SetActive(true);
      return effect;
    }
  // The enum value is the index into impactPre, so the order of that list must follow the enum. A
  // short list or an empty slot gives null, and both spawn methods then show nothing.
  const size_t index = static_cast<size_t>(itemMaterail);
  if (index >= impactPre.size() || !impactPre[index]) return nullptr;
  return Copy(impactPre[index]);
}

void PoolManager::RecycleImpact(ItemMaterail itemMaterail, bg::GameObject* effect) {
  if (!effect || effect->destroyRequested()) return;
  // Detached first, so a pooled effect no longer hangs on the object it struck and does not die
  // with it.
  effect->transform()->SetParent(nullptr, true);
  effect->SetActive(false);
  auto& list = impactPool[itemMaterail];
  for (const auto& held : list)
    if (held == effect) return;
  list.push_back(effect);
}

ItemMaterail PoolManager::MaterailOf(const bg::Collider* collider) {
  if (!collider || collider->material.empty()) return ItemMaterail::Drit;
  return KT_GameHelper::GetItemMaterail(collider->material);
}

namespace {
// Rotation that looks along the surface normal. A normal too short to normalize is replaced by
// straight up, which avoids dividing by almost zero.
glm::quat Facing(const glm::vec3& normal) {
  const glm::vec3 n = glm::length(normal) > 1e-5f ? glm::normalize(normal) : glm::vec3(0, 1, 0);
  // The up hint must not be parallel to the view direction. For a floor normal of (0, 1, 0) the
  // hint becomes (0, 0, 1).
  const glm::vec3 up = std::abs(n.y) > 0.99f ? glm::vec3(0, 0, 1) : glm::vec3(0, 1, 0);
  return glm::quatLookAtLH(n, up);
}
}  // namespace

void PoolManager::SpawnImpact(const bg::RaycastHit& hit, const Ray& ray, bool /*isBullet*/) {
  const ItemMaterail materail = MaterailOf(hit.collider);
  bg::GameObject* effect = GetImpact(materail);
  if (!effect) return;
  bg::Transform* t = effect->transform();
  // Pulled back a little against the ray so the effect does not lie in the surface: a hit at z = 5
  // with direction (0, 0, 1) puts it at z = 4.99.
  t->SetPositionAndRotation(hit.point - ray.direction * 0.01f, Facing(hit.normal));
  // RecycleImpact leaves the scale as it was, so a reused effect is reset here, before it gets its
  // new parent.
  t->SetLocalScale(glm::vec3(1.0f));
  if (hit.collider) t->SetParent(hit.collider->transform(), true);
  if (auto* timed = effect->GetComponent<KT_TimedEffect>()) timed->Arm(m_ImpactSeconds, true, materail);
}

void PoolManager::SpawnImpactAt(ItemMaterail itemMaterail, const glm::vec3& point, const glm::vec3& normal) {
  bg::GameObject* effect = GetImpact(itemMaterail);
  if (!effect) return;
  effect->transform()->SetPositionAndRotation(point, Facing(normal));
  effect->transform()->SetLocalScale(glm::vec3(1.0f));
  if (auto* timed = effect->GetComponent<KT_TimedEffect>()) timed->Arm(m_ImpactSeconds, true, itemMaterail);
}

KT_AirStrikeTarget* PoolManager::GetAirStrikeTarget(const bg::PrefabRef& markerTemplate) {
  if (KT_AirStrikeTarget* marker = TakeLive(airStrikeTargetPool)) {
    marker->gameObject()->SetActive(true);
    return marker;
  }
  bg::GameObject* copy = Copy(markerTemplate);
  return copy ? copy->GetComponent<KT_AirStrikeTarget>() : nullptr;
}

void PoolManager::RecycleAirStrikeTarget(KT_AirStrikeTarget* marker) {
  if (!marker || marker->destroyRequested()) return;
  marker->gameObject()->SetActive(false);
  airStrikeTargetPool.push_back(marker);
}

KT_BombTarget* PoolManager::GetBombTarget(const bg::PrefabRef& markerTemplate) {
  if (KT_BombTarget* marker = TakeLive(bombTargetPool)) {
    marker->gameObject()->SetActive(true);
    return marker;
  }
  bg::GameObject* copy = Copy(markerTemplate);
  return copy ? copy->GetComponent<KT_BombTarget>() : nullptr;
}

void PoolManager::RecycleBombTarget(KT_BombTarget* marker) {
  if (!marker || marker->destroyRequested()) return;
  marker->gameObject()->SetActive(false);
  bombTargetPool.push_back(marker);
}

bg::GameObject* PoolManager::GetEffect(const bg::PrefabRef& effectTemplate, const glm::vec3& position,
                                       const glm::quat& rotation) {
  if (!effectTemplate) return nullptr;
  bg::GameObject* effect = nullptr;
  // Templates are compared by address. There is one entry per template, so at most one list is
  // asked, and an emptied list leaves effect null.
  for (auto& [prefab, list] : effectPool)
    if (prefab == effectTemplate.get()) effect = TakeLive(list);
  if (!effect) {
    effect = Copy(effectTemplate);
    if (!effect) return nullptr;
    // The effect remembers its template through the pool's own list, made here once per template.
    bool known = false;
    for (auto& entry : effectPool) known = known || entry.first == effectTemplate.get();
    if (!known) effectPool.emplace_back(effectTemplate.get(), std::vector<bg::Ref<bg::GameObject>>{});
    // Recorded only for new copies; a reused effect already has its entry from when it was made.
    m_EffectTemplate.emplace_back(effect, effectTemplate.get());
  }
  // A reused effect is moved while still inactive, so it wakes at the new place and not where it
  // last played.
  effect->transform()->SetPositionAndRotation(position, rotation);
  effect->SetActive(true);
  // These effects keep their own life time, unlike impacts, which get m_ImpactSeconds.
  if (auto* timed = effect->GetComponent<KT_TimedEffect>()) timed->Arm(timed->LifeSeconds(), false, ItemMaterail::Drit);
  return effect;
}

void PoolManager::RecycleEffect(bg::GameObject* effect) {
  if (!effect || effect->destroyRequested()) return;
  effect->transform()->SetParent(nullptr, true);
  effect->SetActive(false);
  // Stays null for an object GetEffect did not make. No list has a null key, so such an object
  // falls through to the Destroy at the end.
  const bg::Prefab* from = nullptr;
  for (const auto& [object, prefab] : m_EffectTemplate)
    if (object == effect) from = prefab;
  for (auto& [prefab, list] : effectPool)
    if (prefab == from) {
      for (const auto& held : list)
        if (held == effect) return;
      list.push_back(effect);
      return;
    }
  bg::Destroy(effect);
}

// Counts list entries, so an object that died while pooled is included until TakeLive drops it.
int PoolManager::pooledCount() const {
  size_t n = airStrikeTargetPool.size() + bombTargetPool.size();
  for (const auto& [k, list] : bulletPool) n += list.size();
  for (const auto& [k, list] : impactPool) n += list.size();
  for (const auto& [k, list] : effectPool) n += list.size();
  return static_cast<int>(n);
}

}  // namespace KT

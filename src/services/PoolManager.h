#pragma once
// Inactive copies of short-lived objects, so shooting does not create and destroy objects all the
// time: projectiles by kind, impact effects by the material hit, the ground markers of bomb runs and
// air strikes, and the explosion and smoke effects by template. Once every pool holds what a fight
// needs at its busiest, nothing more is made.
#include <map>
#include <utility>
#include <vector>

#include "defence/DefenceTypes.h"
#include "platform/physics/physics.h"
#include "platform/scene/fields.h"
#include "platform/scene/singleton.h"
#include "services/ItemMaterail.h"

namespace KT {

class KT_Bullet;
class KT_AirStrikeTarget;
class KT_BombTarget;

class PoolManager : public bg::Singleton<PoolManager> {
 public:
  void VisitFields(bg::FieldVisitor& v) override;

  // A pooled projectile of that kind (activated), or a new copy of the template.
  KT_Bullet* GetBullet(BulletType bulletType, const bg::PrefabRef& bulletTemplate);
  void RecycleBullet(KT_Bullet* bullet);

  // A pooled impact effect of that material (activated), or a new copy of its template.
  bg::GameObject* GetImpact(ItemMaterail itemMaterail);
  // Takes the effect back unless it died with the object it was stuck to.
  void RecycleImpact(ItemMaterail itemMaterail, bg::GameObject* effect);
  // Puts an impact effect at a projectile's hit, stuck to what was hit, for its life time.
  void SpawnImpact(const bg::RaycastHit& hit, const Ray& ray, bool isBullet);
  // The same effect standing free at a point (a zombie's body is gone at once, the burst is not).
  void SpawnImpactAt(ItemMaterail itemMaterail, const glm::vec3& point, const glm::vec3& normal);

  KT_AirStrikeTarget* GetAirStrikeTarget(const bg::PrefabRef& markerTemplate);
  void RecycleAirStrikeTarget(KT_AirStrikeTarget* marker);
  KT_BombTarget* GetBombTarget(const bg::PrefabRef& markerTemplate);
  void RecycleBombTarget(KT_BombTarget* marker);

  // Explosions, smoke and the other timed effects, pooled by their template.
  bg::GameObject* GetEffect(const bg::PrefabRef& effectTemplate, const glm::vec3& position, const glm::quat& rotation);
  void RecycleEffect(bg::GameObject* effect);

  // The material an impact on this collider shows: its physics material's, Drit without one.
  static ItemMaterail MaterailOf(const bg::Collider* collider);

  // Copies made since the scene started (tests and benchmarks watch it stay still once warm).
  int createdCount() const { return m_Created; }
  // Inactive objects held, all pools together.
  int pooledCount() const;
  // Seconds an impact effect stays before it goes back to its pool.
  float ImpactSeconds() const { return m_ImpactSeconds; }

 private:
  template <class T>
  static T* TakeLive(std::vector<bg::Ref<T>>& list);
  bg::GameObject* Copy(const bg::PrefabRef& prefab);

  // An emptied list is kept rather than removed, so the next recycle does not allocate it again.
  std::map<BulletType, std::vector<bg::Ref<KT_Bullet>>> bulletPool;
  std::map<ItemMaterail, std::vector<bg::Ref<bg::GameObject>>> impactPool;
  std::vector<bg::Ref<KT_AirStrikeTarget>> airStrikeTargetPool;
  std::vector<bg::Ref<KT_BombTarget>> bombTargetPool;
  std::vector<std::pair<const bg::Prefab*, std::vector<bg::Ref<bg::GameObject>>>> effectPool;
  // Which template each effect copy was made from, so it returns to the right list.
  std::vector<std::pair<bg::Ref<bg::GameObject>, const bg::Prefab*>> m_EffectTemplate;
  // One impact template per material, indexed by its value.
  std::vector<bg::PrefabRef> impactPre;
  float m_ImpactSeconds = 5;
  int m_Created = 0;
};

}  // namespace KT

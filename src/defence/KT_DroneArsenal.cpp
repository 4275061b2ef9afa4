/*
 * Runs the drone's weapons from the player's input. While active, Update holds this object at the
 * camera, passes Fire and Reload to the gun in hand, and starts bomb runs, bait and air strikes
 * when their stock and cooldown allow. Bait and air strikes go through Launch, which fires a
 * pooled projectile, while a bomb run is a routine that lays markers over time. The stocks live in
 * KT_CharacterWeapon, and Cooldown is where they are spent.
 */
#include "defence/KT_DroneArsenal.h"

#include <glm/gtc/quaternion.hpp>

#include "core/KT_GameHelper.h"
#include "defence/KT_BombTarget.h"
#include "defence/KT_Bullet.h"
#include "defence/KT_DroneGun.h"
#include "platform/input/input.h"
#include "platform/physics/layers.h"
#include "platform/physics/physics.h"
#include "platform/render/camera.h"
#include "platform/scene/gameobject.h"
#include "platform/scene/registry.h"
#include "platform/time/random.h"
#include "player/KT_CharacterWeapon.h"
#include "services/PoolManager.h"

namespace KT {

BG_REGISTER_COMPONENT(KT_DroneArsenal);

void KT_DroneArsenal::VisitFields(bg::FieldVisitor& v) {
  v.Field("m_Guns", m_Guns);
  v.Field("m_BombTarget", m_BombTarget);
  v.Field("m_Bait", m_Bait);
  v.Field("m_AirStrikeBullet", m_AirStrikeBullet);
  v.Field("m_BulletSpawnTrans", m_BulletSpawnTrans);
  v.Field("m_BombArea", m_BombArea);
  v.Field("m_Count", m_Count);
  v.Field("m_BombCooldownTime", m_BombCooldownTime);
  v.Field("m_BaitCooldownTime", m_BaitCooldownTime);
  v.Field("m_AirStrikeCooldownTime", m_AirStrikeCooldownTime);
  v.Field("m_ShootRange", m_ShootRange);
  v.Field("m_CheckLayer", m_CheckLayer);
}

// Switching off lets go of the trigger, so no gun keeps firing, and tells listeners that no slot
// is chosen. Cooldowns already running are left to finish. Switching on chooses no gun;
// EquipWeapon has to follow.
void KT_DroneArsenal::SetActive(bool active) {
  m_Active = active;
  if (!active) {
    if (KT_DroneGun* gun = Gun(m_Current)) gun->UseEnd();
    m_Current = -1;
    WeaponSelected.Invoke(-1);
  }
}

KT_DroneGun* KT_DroneArsenal::Gun(int index) const {
  // Slot 5 is entry 0 and slot 7 entry 2. The -1 for an empty hand becomes -6 and gives null, so
  // callers can pass m_Current unchecked.
  const int i = index - FirstDroneSlot;
  return i >= 0 && i < static_cast<int>(m_Guns.size()) ? m_Guns[i].get() : nullptr;
}

void KT_DroneArsenal::EquipWeapon(int index) {
  if (index == m_Current) return;
  if (KT_DroneGun* old = Gun(m_Current)) old->UseEnd();
  // A slot without a gun counts as an empty hand, so m_Current is either -1 or a slot that had a
  // gun when chosen.
  m_Current = Gun(index) ? index : -1;
  // The panel highlights the gun first, so the ammunition the gun then reports is shown.
  WeaponSelected.Invoke(m_Current);
  if (KT_DroneGun* gun = Gun(m_Current)) gun->Equip();
}

void KT_DroneArsenal::Update() {
  if (!m_Active) return;
  // The guns hang under the drone's eye, so their muzzles go where the player looks.
  if (bg::Camera* camera = bg::Camera::Main())
    transform()->SetPositionAndRotation(camera->transform()->position(), camera->transform()->rotation());
  KT_DroneGun* gun = Gun(m_Current);
  if (gun) {
    if (bg::Input::GetButtonDown("Fire")) gun->UseStart();
    if (bg::Input::GetButtonUp("Fire")) gun->UseEnd();
    if (bg::Input::GetButtonDown("Reload")) gun->Reload();
  }
  KT_CharacterWeapon* stock = KT_CharacterWeapon::Instance();
  if (!stock) return;
  // ShootBomb stands last because it acts as well as tests: it runs only when stock and cooldown
  // allow, and a bomb is spent only if the aim met something. Bait and air strikes need no aim
  // point, so they are launched without such a test.
  if (bg::Input::GetButtonDown("Bomb") && !m_BombCooldown && stock->Bomb() > 0 && ShootBomb()) Cooldown(0);
  if (bg::Input::GetButtonDown("Bait") && !m_BaitCooldown && stock->BaitCount() > 0) {
    ShootBait();
    Cooldown(1);
  }
  if (bg::Input::GetButtonDown("AirStrike") && !m_AirStrikeCooldown && stock->AirStrikeCount() > 0) {
    ShootAirStrike();
    Cooldown(2);
  }
}

// Casts from the camera, not from the muzzle, so the point is what the player sees at the centre
// of the view. On failure hitPoint is left as it was.
bool KT_DroneArsenal::Aim(glm::vec3& hitPoint) const {
  bg::Camera* camera = bg::Camera::Main();
  if (!camera) return false;
  uint32_t mask = 0;
  for (const std::string& name : m_CheckLayer) mask |= bg::LayerMask::Bit(bg::LayerMask::NameToLayer(name));
  if (m_CheckLayer.empty()) mask = bg::LayerMask::kDefaultRaycastLayers;
  bg::RaycastHit hit;
  if (!bg::Physics::Raycast(camera->transform()->position(), camera->transform()->forward(), m_ShootRange, mask, hit))
    return false;
  hitPoint = hit.point;
  return true;
}

bool KT_DroneArsenal::ShootBomb() {
  glm::vec3 point;
  if (!Aim(point)) return false;
  StartRoutine(CreateTarget(point + glm::vec3(0, 2, 0)));
  return true;
}

// The position is taken by value because the routine goes on after ShootBomb has returned; a
// reference to its temporary would dangle at the first wait. With 12 targets and 0.2 s between
// them, the last appears about 2.2 s after the first.
bg::Routine KT_DroneArsenal::CreateTarget(glm::vec3 pos) {
  // Targets spread round the aim, none closer than 3 units to another while a draw can manage it.
  std::vector<glm::vec3> placed;
  placed.reserve(m_Count);
  for (int i = 0; i < m_Count; ++i) {
    glm::vec3 candidate = pos;
    // The cap keeps a crowded area from hanging the game. When it runs out, the last draw is used
    // even if it lies too close.
    for (int tries = 0; tries < 10000; ++tries) {
      candidate = pos + glm::vec3(bg::Random::Range(m_BombArea.x, m_BombArea.y), 0,
                                  bg::Random::Range(m_BombArea.x, m_BombArea.y));
      bool clear = true;
      for (const glm::vec3& p : placed) clear = clear && glm::length(p - candidate) >= 3.0f;
      if (clear) break;
    }
    placed.push_back(candidate);
    PoolManager* pools = PoolManager::Instance();
    if (KT_BombTarget* marker = pools ? pools->GetBombTarget(m_BombTarget) : nullptr) marker->Init(candidate);
    co_await bg::Wait(0.2f);
  }
}

void KT_DroneArsenal::Launch(const bg::PrefabRef& tmpl, int type, float power) {
  PoolManager* pools = PoolManager::Instance();
  KT_Bullet* bullet = pools ? pools->GetBullet(static_cast<BulletType>(type), tmpl) : nullptr;
  if (!bullet) return;
  bg::Transform* from = m_BulletSpawnTrans ? m_BulletSpawnTrans.get() : transform();
  glm::quat rotation = from->rotation();
  glm::vec3 point;
  // The spawn point is off the camera's axis, so the shot is turned toward the aimed point; flying
  // parallel to the view it would pass beside it. With nothing in range it takes the camera's own
  // direction.
  if (Aim(point)) {
    const glm::vec3 d = point - from->position();
    if (glm::length(d) > 1e-4f) {
      const glm::vec3 n = glm::normalize(d);
      rotation = glm::quatLookAtLH(n, std::abs(n.y) > 0.99f ? glm::vec3(0, 0, 1) : glm::vec3(0, 1, 0));
    }
  } else if (bg::Camera* camera = bg::Camera::Main()) {
    rotation = camera->transform()->rotation();
  }
  // The pose must be set before Fire, which takes its velocity from the forward direction and
  // casts at once.
  bullet->transform()->SetPositionAndRotation(from->position(), rotation);
  bullet->Fire(power);
}

void KT_DroneArsenal::ShootBait() { Launch(m_Bait, static_cast<int>(BulletType::Bait), 50); }
void KT_DroneArsenal::ShootAirStrike() { Launch(m_AirStrikeBullet, static_cast<int>(BulletType::AirStrikeBullet), 100); }

// Spends one item and blocks its kind for the cooldown. Callers must have checked that the holder
// exists and the stock is above zero, as Update does. Any kind other than 0 or 1 counts as an air
// strike.
void KT_DroneArsenal::Cooldown(int kind) {
  KT_CharacterWeapon* stock = KT_CharacterWeapon::Instance();
  float seconds = 0;
  bool* flag = nullptr;
  switch (kind) {
    case 0: flag = &m_BombCooldown; seconds = m_BombCooldownTime; stock->SetBomb(stock->Bomb() - 1); break;
    case 1: flag = &m_BaitCooldown; seconds = m_BaitCooldownTime; stock->SetBaitCount(stock->BaitCount() - 1); break;
    default: flag = &m_AirStrikeCooldown; seconds = m_AirStrikeCooldownTime; stock->SetAirStrikeCount(stock->AirStrikeCount() - 1); break;
  }
  *flag = true;
  CooldownStarted.Invoke(kind, seconds);
  // The callback writes through a pointer to a member, so it must not run once this component is
  // gone.
  KT_GameHelper::DelayEvent(seconds, [flag] { *flag = false; }, this);
}

}  // namespace KT

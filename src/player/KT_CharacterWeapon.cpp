/*
 * Awake fills a table of slots, and Update polls the buttons each frame to switch pieces, drive
 * the held one and fire the drone's launchers. A switch runs from EquipWeapon, which picks the
 * slot, to SetWeapon, whose timers end it; while m_IsChangingWeapon is set, further requests are
 * dropped. A launch checks cooldown and stock, Aim gives the point for bomb runs and shots alike,
 * and the matching cooldown method then spends one. Save and Load move the stocks through the
 * GameManager's save data as JSON text.
 */
#include "player/KT_CharacterWeapon.h"

#include "core/DayManager.h"
#include "core/GameEvents.h"
#include "core/GameManager.h"
#include "core/KT_GameHelper.h"
#include "defence/KT_BombTarget.h"
#include "defence/KT_Bullet.h"
#include "platform/input/input.h"
#include "platform/physics/collider.h"
#include "platform/time/random.h"
#include "platform/scene/world.h"
#include "platform/scene/fields.h"
#include "platform/scene/gameobject.h"
#include "platform/scene/registry.h"
#include "platform/scene/transform.h"
#include "platform/physics/layers.h"
#include "platform/text/json.h"
#include "player/KT_CharacterFP.h"
#include "player/KT_CharacterInteract.h"
#include "player/KT_CharacterMovement.h"
#include "player/KT_RegistryAnalyzer.h"
#include "player/KT_Weapon.h"
#include "services/AudioManager.h"
#include "services/PoolManager.h"

#include <glm/gtc/quaternion.hpp>

namespace KT {

void KT_CharacterWeapon::WeaponData::VisitFields(bg::FieldVisitor& v) {
  v.Field("BombCount", BombCount);
  v.Field("BaitCount", BaitCount);
  v.Field("AirStrikeCount", AirStrikeCount);
  v.Field("RegistryCount", RegistryCount);
}

void KT_CharacterWeapon::VisitFields(bg::FieldVisitor& v) {
  v.Field("m_SaveKey", m_SaveKey);
  v.Field("m_WeaponParent", m_WeaponParent);
  v.Field("m_Weapons", m_Weapons);
  v.Field("m_BombCooldownTime", m_BombCooldownTime);
  v.Field("m_BaitCooldownTime", m_BaitCooldownTime);
  v.Field("m_AirStrikeCooldownTime", m_AirStrikeCooldownTime);
  v.Field("m_BombTarget", m_BombTarget);
  v.Field("m_BombArea", m_BombArea);
  v.Field("m_Count", m_Count);
  v.Field("m_AirStrikeBullet", m_AirStrikeBullet);
  v.Field("m_Bait", m_Bait);
  v.Field("m_BulletSpawnTrans", m_BulletSpawnTrans);
  v.Field("m_ShootRange", m_ShootRange);
  v.Field("m_CheckLayer", m_CheckLayer);
}

void KT_CharacterWeapon::Awake() {
  Singleton::Awake();
  // An empty layer list leaves the mask at 0, which Aim replaces with the default raycast layers.
  m_CheckMask = 0;
  for (const std::string& name : m_CheckLayer) m_CheckMask |= bg::LayerMask::MaskOf({name});
  CollectWeapons();
}

// The hand pieces hang under the weapon node; the drone's guns stand with the defence and are
// brought under it. Each goes into the slot it names.
void KT_CharacterWeapon::CollectWeapons() {
  if (m_Weapons.size() < SlotCount) m_Weapons.resize(SlotCount);
  if (bg::Transform* parent = m_WeaponParent.get())
    for (KT_Weapon* w : parent->gameObject()->GetComponentsInChildren<KT_Weapon>(true)) AddWeapon(w->Index(), w);
  for (KT_Weapon* w : bg::World::Get().FindObjectsOfType<KT_Weapon>(true))
    if (w->Index() >= HandSlots && WeaponAt(w->Index()) != w) AddWeapon(w->Index(), w);
  for (auto& w : m_Weapons)
    if (w) w->SetWeapon(m_WeaponParent.get());
}

// The table grows to fit, so index 9 on a table of 8 makes it 10 long, and a piece already in the
// slot is replaced. Only hand slots announce a name.
void KT_CharacterWeapon::AddWeapon(int index, KT_Weapon* weapon) {
  if (index < 0 || !weapon) return;
  if (static_cast<size_t>(index) >= m_Weapons.size()) m_Weapons.resize(static_cast<size_t>(index) + 1);
  m_Weapons[static_cast<size_t>(index)] = weapon;
  weapon->SetWeapon(m_WeaponParent.get());
  if (index < HandSlots) GameEvents::Get().WeaponInfo.Invoke(index, weapon->WeaponNameKey());
}

KT_Weapon* KT_CharacterWeapon::WeaponAt(int index) const {
  if (index < 0 || static_cast<size_t>(index) >= m_Weapons.size()) return nullptr;
  return m_Weapons[static_cast<size_t>(index)].get();
}

// Null when slot 4 is empty or holds another kind of piece; callers then fall back on
// m_RegistryCount.
KT_RegistryAnalyzer* KT_CharacterWeapon::Analyzer() const {
  return dynamic_cast<KT_RegistryAnalyzer*>(WeaponAt(4));
}

void KT_CharacterWeapon::PickUpWeapon(int index) {
  if (index < 0 || index >= HandSlots) return;
  m_PickedUp[static_cast<size_t>(index)] = true;
  GameEvents::Get().WeaponButtonShown.Invoke(index, true);
}

bool KT_CharacterWeapon::PickedUp(int index) const {
  return index >= 0 && index < HandSlots && m_PickedUp[static_cast<size_t>(index)];
}

// With slot 2 held, asking for 2 again puts it away, while asking for drone slot 6 with 6 held
// changes nothing. The index is written before SetWeapon runs because SetWeapon reads it to
// announce the selection.
void KT_CharacterWeapon::EquipWeapon(int index) {
  if (m_IsChangingWeapon) return;
  if (index < 0 || (index == m_CurrentWeaponIndex && index < HandSlots)) {
    if (m_CurrentWeaponIndex < 0 && !m_Weapon) return;
    m_CurrentWeaponIndex = -1;
    SetWeapon(nullptr);
    return;
  }
  if (index == m_CurrentWeaponIndex) return;
  KT_Weapon* w = WeaponAt(index);
  if (!w) return;
  m_CurrentWeaponIndex = index;
  SetWeapon(w);
}

// Swapping takes 1 second: the old piece is put away at once, the new one's Equip runs at 0.5 and
// the lock lifts at 1.0. With only one of the two pieces present the lock lasts 0.5 seconds, and
// with neither it lifts at once.
void KT_CharacterWeapon::SetWeapon(KT_Weapon* w) {
  if (AudioManager* audio = AudioManager::Instance()) audio->PlaySound("ChangeWeapon");
  SetIsChangingWeapon(true);
  KT_Weapon* previous = m_Weapon.get();
  if (previous) previous->Unequip();
  m_Weapon = w;
  if (const DayManager* days = DayManager::Instance(); days && days->Day() == 2) GameEvents::Get().SpeakHidden.Invoke();
  // Both timers are stopped first, so a callback left from an earlier switch cannot equip a piece
  // or lift the lock of this one.
  m_EquipTimer.Cancel();
  m_ChangeTimer.Cancel();
  if (w) {
    w->gameObject()->SetActive(true);
    // The shoulder dips as the new piece comes up.
    if (KT_CharacterFP* fp = KT_CharacterFP::Instance()) fp->ApplyWeaponSnap(0.35f, 0.5f, 5.0f);
    if (previous) {
      m_EquipTimer = KT_GameHelper::DelayEvent(0.5f, [this, w] {
        if (m_Weapon.get() == w) w->Equip();
      }, this);
      m_ChangeTimer = KT_GameHelper::DelayEvent(1.0f, [this] { SetIsChangingWeapon(false); }, this);
    } else {
      w->Equip();
      m_ChangeTimer = KT_GameHelper::DelayEvent(0.5f, [this] { SetIsChangingWeapon(false); }, this);
    }
  } else if (previous) {
    m_ChangeTimer = KT_GameHelper::DelayEvent(0.5f, [this] { SetIsChangingWeapon(false); }, this);
  } else {
    SetIsChangingWeapon(false);
  }
  // An empty hand has index -1, which is below HandSlots, so putting away a drone piece is also
  // announced through WeaponSelected.
  const int index = m_CurrentWeaponIndex;
  if (index < HandSlots)
    GameEvents::Get().WeaponSelected.Invoke(index);
  else
    GameEvents::Get().DroneWeaponSelected.Invoke(index);
}

// The Use button depends on m_Weapon at the moment of the call, so SetWeapon must store the new
// piece before the lock is lifted.
void KT_CharacterWeapon::SetIsChangingWeapon(bool changing) {
  m_IsChangingWeapon = changing;
  GameEvents::Get().ButtonShown.Invoke(ETCButtonType::Use, !changing && m_Weapon.get() != nullptr, std::string());
}

void KT_CharacterWeapon::Update() {
  const KT_CharacterMovement* body = KT_CharacterMovement::Instance();
  const bool onFoot = !body || !body->InDrone;
  // The drone's launchers answer only from the drone: on foot the same keys take out tools.
  if (!onFoot) {
    // ShootBomb stands last in the test so that no run starts without stock, and its result
    // decides whether a bomb is spent. Bait and air strikes are spent whether or not the aim meets
    // something.
    if (bg::Input::GetButtonDown("Bomb") && !m_BombCooldown && m_BombCount > 0 && ShootBomb()) BombCooldown();
    if (bg::Input::GetButtonDown("Bait") && !m_BaitCooldown && m_BaitCount > 0) {
      ShootBait();
      BaitCooldown();
    }
    if (bg::Input::GetButtonDown("AirStrike") && !m_AirStrikeCooldown && m_AirStrikeCount > 0) {
      ShootAirStrike();
      AirStrikeCooldown();
    }
  }
  // A hand slot's key or button takes out its piece, once it has been picked up.
  if (onFoot)
    for (int slot = 0; slot < HandSlots; ++slot)
      if (bg::Input::GetButtonDown(SlotActions[static_cast<size_t>(slot)]) && PickedUp(slot)) EquipWeapon(slot);

  KT_Weapon* w = m_Weapon.get();
  if (!w) return;
  const bool held = bg::Input::GetButton("Use") || bg::Input::GetButton("Fire");
  bg::Input::SetSwipeIn("TouchPad", bg::Input::GetButton("Use"));
  bg::Input::SetSwipeIn("DroneTouchPad", bg::Input::GetButton("Fire"));
  if (bg::Input::GetButtonDown("Reload")) w->Reload();
  if ((bg::Input::GetButtonDown("Use") || bg::Input::GetButtonDown("Fire")) && w->CanUse()) w->UseStart();
  // Two buttons drive one use: letting go of Fire while Use is still down leaves held true, so
  // UseEnd waits until both are up.
  if ((bg::Input::GetButtonUp("Use") || bg::Input::GetButtonUp("Fire")) && !held) w->UseEnd();
  w->HeldUpdate();
}

// A stored count of 1 with count 2 becomes 3, or 2 when isInit is set. The analyzer gets the same
// arguments when there is one, and the count event is raised from here only without it.
void KT_CharacterWeapon::AddRegistryCount(int count, bool isInit) {
  if (isInit)
    m_RegistryCount = count;
  else
    m_RegistryCount += count;
  if (KT_RegistryAnalyzer* analyzer = Analyzer())
    analyzer->AddCount(count, isInit);
  else
    GameEvents::Get().RegistryCountChange.Invoke(m_RegistryCount);
}

int KT_CharacterWeapon::registryCount() const {
  const KT_RegistryAnalyzer* analyzer = Analyzer();
  return analyzer ? analyzer->Count() : m_RegistryCount;
}

void KT_CharacterWeapon::Save() {
  if (GameManager* game = GameManager::Instance())
    game->SetSaveData(m_SaveKey,
                      bg::ToJsonText(WeaponData{m_BombCount, m_BaitCount, m_AirStrikeCount, registryCount()}));
}

// No GameManager or no text passes, matching the defaults Load then uses; text that does not parse
// fails.
bool KT_CharacterWeapon::RecordReadable() const {
  GameManager* game = GameManager::Instance();
  const std::string text = game ? game->GetSaveData(m_SaveKey) : std::string();
  if (text.empty()) return true;
  const auto record = bg::FromJsonText<WeaponData>(text);
  // Stocks are counted up from nothing; a negative one was never written by the game.
  return record && record->BombCount >= 0 && record->BaitCount >= 0 && record->AirStrikeCount >= 0 &&
         record->RegistryCount >= 0;
}

// Text that does not parse gets the same defaults as no record. The three stocks are stored
// directly, so no EquipmentCountChange goes out from here.
void KT_CharacterWeapon::Load() {
  GameManager* game = GameManager::Instance();
  const std::string text = game ? game->GetSaveData(m_SaveKey) : std::string();
  auto record = text.empty() ? std::nullopt : bg::FromJsonText<WeaponData>(text);
  // Without a record: no stocks and the analyzer's first charge.
  const WeaponData data = record ? *record : WeaponData{0, 0, 0, 1};
  m_BombCount = data.BombCount;
  m_BaitCount = data.BaitCount;
  m_AirStrikeCount = data.AirStrikeCount;
  AddRegistryCount(data.RegistryCount, true);
  // A new game, or a continued one, starts with nothing picked up; the day hands tools out again.
  m_PickedUp.fill(false);
}

// ---- the drone's launchers ----------------------------------------------------------------------

bool KT_CharacterWeapon::Aim(glm::vec3& point) const {
  const KT_CharacterInteract* aim = KT_CharacterInteract::StoredInstance();
  bg::Collider* hit = nullptr;
  const uint32_t mask = m_CheckMask ? m_CheckMask : bg::LayerMask::kDefaultRaycastLayers;
  return aim && aim->CastRay(m_ShootRange, mask, hit, &point);
}

bool KT_CharacterWeapon::ShootBomb() {
  glm::vec3 point;
  if (!Aim(point)) return false;
  StartRoutine(CreateTarget(point + glm::vec3(0, 2, 0)));
  return true;
}

bool KT_CharacterWeapon::CheckPos(const glm::vec3& pos, const std::vector<glm::vec3>& posList) {
  for (const glm::vec3& p : posList)
    if (glm::length(p - pos) < 3.0f) return true;
  return false;
}

bg::Routine KT_CharacterWeapon::CreateTarget(glm::vec3 pos) {
  // Targets spread round the aim, none closer than 3 units to another while a draw can manage it.
  std::vector<glm::vec3> placed;
  placed.reserve(static_cast<size_t>(std::max(0.0f, m_Count)));
  for (int i = 0; static_cast<float>(i) < m_Count; ++i) {
    glm::vec3 candidate(0.0f);
    // After 10000 crowded draws the last one is kept, so a small area or a high count cannot hang
    // the loop.
    for (int tries = 0; tries < 10000; ++tries) {
      candidate = pos + glm::vec3(bg::Random::Range(m_BombArea.x, m_BombArea.y), 0,
                                  bg::Random::Range(m_BombArea.x, m_BombArea.y));
      if (!CheckPos(candidate, placed)) break;
    }
    placed.push_back(candidate);
    PoolManager* pools = PoolManager::Instance();
    if (KT_BombTarget* marker = pools ? pools->GetBombTarget(m_BombTarget) : nullptr) marker->Init(candidate);
    co_await bg::Wait(0.2f);
  }
}

// The muzzle is the spawn point, else the weapon node, else this object. When the aim meets
// nothing the shot keeps the muzzle's own rotation.
void KT_CharacterWeapon::Launch(const bg::PrefabRef& tmpl, BulletType type, float power) {
  PoolManager* pools = PoolManager::Instance();
  KT_Bullet* bullet = pools ? pools->GetBullet(type, tmpl) : nullptr;
  if (!bullet) return;
  bg::Transform* from = m_BulletSpawnTrans ? m_BulletSpawnTrans.get() : m_WeaponParent.get();
  if (!from) from = transform();
  glm::quat rotation = from->rotation();
  glm::vec3 point;
  if (Aim(point) && glm::length(point - from->position()) > 1e-4f) {
    const glm::vec3 n = glm::normalize(point - from->position());
    // Looking straight down gives n.y = -1, parallel to the usual up axis, so Z serves as up
    // there.
    rotation = glm::quatLookAtLH(n, std::abs(n.y) > 0.99f ? glm::vec3(0, 0, 1) : glm::vec3(0, 1, 0));
  }
  bullet->transform()->SetPositionAndRotation(from->position(), rotation);
  bullet->Fire(power);
}

void KT_CharacterWeapon::ShootBait() { Launch(m_Bait, BulletType::Bait, 50); }
void KT_CharacterWeapon::ShootAirStrike() { Launch(m_AirStrikeBullet, BulletType::AirStrikeBullet, 100); }

// The flag must be a member: the timer writes through its address seconds after this call has
// returned. It is set before the event, so listeners already see the cooldown running.
void KT_CharacterWeapon::Cooldown(int kind, bool& flag, float seconds) {
  flag = true;
  CooldownStarted.Invoke(kind, seconds);
  bool* cooling = &flag;
  KT_GameHelper::DelayEvent(seconds, [cooling] { *cooling = false; }, this);
}

void KT_CharacterWeapon::BombCooldown() {
  SetBomb(m_BombCount - 1);
  Cooldown(0, m_BombCooldown, m_BombCooldownTime);
}

void KT_CharacterWeapon::BaitCooldown() {
  SetBaitCount(m_BaitCount - 1);
  Cooldown(1, m_BaitCooldown, m_BaitCooldownTime);
}

void KT_CharacterWeapon::AirStrikeCooldown() {
  SetAirStrikeCount(m_AirStrikeCount - 1);
  Cooldown(2, m_AirStrikeCooldown, m_AirStrikeCooldownTime);
}

BG_REGISTER_COMPONENT(KT_CharacterWeapon);

}  // namespace KT

// The base's side of a fight: the wall's and the trucks' hit points, and what their fall sets off.
#include <algorithm>

#include "base/BaseManager.h"
#include "core/GameEvents.h"
#include "defence/ZombieManager.h"

namespace KT {

namespace {
float Fraction(float value, float max) { return max > 0 ? std::clamp(value / max, 0.0f, 1.0f) : 0.0f; }
}  // namespace

void BaseManager::SetWallHPValue(float value) {
  m_WallHP = value;
  GameEvents::Get().DefenceHPChange.Invoke(Fraction(m_WallHP, m_WallMaxHP));
}

void BaseManager::SetTruckHPValue(float value) {
  m_TruckHP = value;
  GameEvents::Get().DefenceHPChange.Invoke(Fraction(m_TruckHP, m_TruckMaxHP));
}

void BaseManager::SetWallHP() { SetWallHPValue(m_WallMaxHP); }
void BaseManager::SetTruckHP() { SetTruckHPValue(m_TruckMaxHP); }

void BaseManager::WallDamage(float damage) {
  // Blows that land after the wall fell (the same frame's other zombies) change nothing.
  if (m_WallHP <= 0) return;
  SetWallHPValue(m_WallHP - DamageCut() * damage);
  if (m_WallHP > 0) return;
  GameEvents::Get().BattleLost.Invoke();
  if (ZombieManager* zombies = ZombieManager::Instance()) zombies->FinishTide();
}

void BaseManager::TruckDamage(float damage) {
  if (m_TruckHP <= 0) return;
  SetTruckHPValue(m_TruckHP - damage);
  if (m_TruckHP > 0) return;
  GameEvents::Get().BattleLost.Invoke();
  if (ZombieManager* zombies = ZombieManager::Instance()) zombies->FinishEvacuation();
}

}  // namespace KT

// The base's side of a fight: the wall's and the trucks' hit points, and what their fall sets off.
#include <algorithm>

#include "base/BaseManager.h"
#include "core/GameEvents.h"
#include "core/KT_GameHelper.h"
#include "defence/ZombieManager.h"
#include "platform/render/camera.h"
#include "platform/scene/gameobject.h"
#include "platform/time/tween.h"
#include "player/KT_ConnectEvacuation.h"
#include "survivors/KT_Survivor.h"

namespace KT {

namespace {
// A maximum of zero or less yields 0 instead of a division by zero, and overshoot is clamped: -15
// of 100 reports 0.
float Fraction(float value, float max) { return max > 0 ? std::clamp(value / max, 0.0f, 1.0f) : 0.0f; }
}  // namespace

// The stored value may drop below zero; only the fraction sent out is held between 0 and 1. Wall
// and truck share the DefenceHPChange event, which carries just that fraction, so a listener
// cannot tell from it which of them changed.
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
  // DamageCut() is the share of the blow that gets through, not the share taken off: at 0.8 a blow
  // of 50 costs 40.
  SetWallHPValue(m_WallHP - DamageCut() * damage);
  if (m_WallHP > 0) return;
  GameEvents::Get().BattleLost.Invoke();
  if (ZombieManager* zombies = ZombieManager::Instance()) zombies->FinishTide();
}

// Truck damage is taken in full, without DamageCut. The early return keeps BattleLost and
// FinishEvacuation to one call per fall, until the hit points are set above zero again.
void BaseManager::TruckDamage(float damage) {
  if (m_TruckHP <= 0) return;
  SetTruckHPValue(m_TruckHP - damage);
  if (m_TruckHP > 0) return;
  GameEvents::Get().BattleLost.Invoke();
  if (ZombieManager* zombies = ZombieManager::Instance()) zombies->FinishEvacuation();
}

// ---- the evacuation view -----------------------------------------------------------------------

namespace {
void ShowSorting(bool shown) { GameEvents::Get().EvacuationShown.Invoke(shown); }
}  // namespace

// With survivors in the Block, readiness waits until CheckEvacuationReadyFinish finds the queue in
// place. With none there is nobody to wait for, so the closing steps are scheduled right here and
// index -1 shows an empty view.
void BaseManager::BeginEvacuation() {
  m_InEvacuation = true;
  m_EvacuationReady = false;
  if (BlockSurvivorCount() > 0) {
    UpdateSurvivor(true);
    return;
  }
  m_EvacuationReady = true;
  KT_GameHelper::DelayEvent(0.5f, [] {
    if (KT_ConnectEvacuation* console = KT_ConnectEvacuation::Instance()) console->ReadyFinishEvacuation();
  }, this);
  KT_GameHelper::DelayEvent(1.5f, [this] {
    if (m_EvacuationCam) m_EvacuationCam->SetEnabled(true);
    ShowSorting(true);
    SetCurrentEvacuationIndex(-1);
  }, this);
}

void BaseManager::UpdateSurvivor(bool isFirst) {
  const std::vector<KT_Survivor*> block = BlockSurvivors();
  m_EvacuationQueue.assign(block.begin(), block.end());
  for (size_t i = 0; i < block.size(); ++i) block[i]->MoveToEvacuation(GetQueuePosition(static_cast<int>(i)), isFirst);
}

// Index 0 stands on the anchor and each later one 1.5 units further back, so index 2 stands 3
// units behind it.
TransformData BaseManager::GetQueuePosition(int index) const {
  if (!m_EvacuationTrans) return {};
  return {m_EvacuationTrans->position() - m_EvacuationTrans->forward() * 1.5f * static_cast<float>(index),
          m_EvacuationTrans->rotation()};
}

void BaseManager::CheckEvacuationReadyFinish() {
  if (!m_InEvacuation || m_EvacuationReady) return;
  // Dead or vanished survivors are passed over; otherwise one of them would hold up the evacuation
  // for good.
  for (const bg::Ref<KT_Survivor>& s : m_EvacuationQueue)
    if (s && !s->IsDeath && !s->EvacuationReadyFinish) return;
  // Set before the console is called, so that later checks return early and these steps run once
  // per evacuation.
  m_EvacuationReady = true;
  if (KT_ConnectEvacuation* console = KT_ConnectEvacuation::Instance()) console->ReadyFinishEvacuation();
  KT_GameHelper::DelayEvent(1.0f, [this] {
    if (m_EvacuationCam) m_EvacuationCam->SetEnabled(true);
    ShowSorting(true);
    SetCurrentEvacuationIndex(0);
  }, this);
}

void BaseManager::SetCurrentEvacuationIndex(int index) {
  m_CurrentEvacuationIndex = index;
  const std::vector<KT_Survivor*> block = BlockSurvivors();
  // The camera glides along the queue to the survivor shown.
  if (m_EvacuationCam) {
    bg::Transform* cam = m_EvacuationCam->transform();
    glm::vec3 local = cam->localPosition();
    // The step equals the queue spacing in GetQueuePosition, so the two must change together:
    // index 2 gives -3, index 0 gives 0.
    local.z = index < 0 ? 1.5f : -1.5f * static_cast<float>(index);
    bg::Tweens::LocalMove(cam, local, 0.3f);
  }
  GameEvents& events = GameEvents::Get();
  if (index < 0 || index >= static_cast<int>(block.size()))
    events.EvacuationSurvivorShown.Invoke(nullptr, index, 0);
  else
    events.EvacuationSurvivorShown.Invoke(block[index], index, static_cast<int>(block.size()));
}

void BaseManager::NextSurvivor() {
  const int n = BlockSurvivorCount();
  if (n == 0) return;
  SetCurrentEvacuationIndex((m_CurrentEvacuationIndex + 1) % n);
}

void BaseManager::ProviousSurvivor() {
  const int n = BlockSurvivorCount();
  if (n == 0) return;
  // Adding n keeps the remainder from going negative: from index 0 of 3, (0 - 1 + 3) % 3 gives 2.
  SetCurrentEvacuationIndex((m_CurrentEvacuationIndex - 1 + n) % n);
}

void BaseManager::LoadTruck(KT_Survivor* survivor, bool isBlue) {
  if (!survivor) return;
  const int index = m_CurrentEvacuationIndex;
  SelectTruck(survivor, isBlue);
  UpdateSurvivor(false);
  // Keeping the old index shows whoever moved up into the gap. Past the end it falls back to the
  // last in line: index 2 with 2 left becomes 1.
  const int n = BlockSurvivorCount();
  if (n == 0)
    SetCurrentEvacuationIndex(-1);
  else
    SetCurrentEvacuationIndex(std::min(std::max(index, 0), n - 1));
}

void BaseManager::FinishEvacuation() {
  m_InEvacuation = false;
  if (KT_ConnectEvacuation* console = KT_ConnectEvacuation::Instance()) console->SetInteractable(false);
  if (m_EvacuationCam) m_EvacuationCam->SetEnabled(false);
  for (KT_Survivor* s : BlockSurvivors()) {
    const int stand = s->BlockStandIndex();
    // A survivor without a valid stand gets no move order here.
    if (stand >= 0 && stand < static_cast<int>(m_SurvivorStand.size()) && m_SurvivorStand[stand])
      s->MoveToTarget(m_SurvivorStand[stand]->position());
  }
  ShowSorting(false);
}

}  // namespace KT

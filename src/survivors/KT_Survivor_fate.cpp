/*
 * Carries a survivor from the player's decision to the end of its life. NextDay moves the
 * quarantine stay on by one night, and CheckInQuarantine puts back the look that stay has already
 * earned. Bekill settles the money, the queue and any open liquidation, then hands over to Death,
 * which throws the body and schedules its removal. QuarantineBeKill is the quiet way out, with no
 * money, event or removal. IsDeath is the shared latch that keeps a survivor from dying twice.
 */
#include "survivors/KT_Survivor.h"

// What happens to a survivor after the player's call: the nights in the Quarantine, and dying,
// shot by the player, killed by the base's balance or by a turned survivor in the pen.
#include <algorithm>

#include "core/DayManager.h"
#include "core/GameEvents.h"
#include "core/GameManager.h"
#include "core/KT_GameHelper.h"
#include "platform/anim/animator.h"
#include "platform/audio/audio_source.h"
#include "platform/log/log.h"
#include "platform/nav/nav_agent.h"
#include "platform/physics/rigidbody.h"
#include "platform/scene/gameobject.h"
#include "platform/time/time.h"
#include "survivors/KT_Bag.h"
#include "survivors/SurvivorManager.h"

namespace KT {
namespace {

constexpr float kNoticeSeconds = 3.0f;
// The limp body is pushed along the direction of death this hard.
constexpr float kDeathImpulse = 10.0f;

}  // namespace

// ---- the Quarantine ---------------------------------------------------------------------------------

void KT_Survivor::FadeRedSkin() {
  // The flush passes on day 2 alone; on other days, or without the sign, nothing changes and no
  // listener is called.
  if (Today() != 2 || !HasSign(NotInfector::RedSkin)) return;
  std::erase(notInfectors, NotInfector::RedSkin);
  auto& records = m_Record.NotInfectorDatas;
  // The record has to go with the sign, because RebuildSigns fills notInfectors from the records
  // and would bring the flush back.
  auto it = std::find_if(records.begin(), records.end(),
                         [](const NotInfectorData& r) { return r.NotInfector == NotInfector::RedSkin; });
  if (it != records.end()) records.erase(it);
  TintHeadSkin(bg::Color(1, 1, 1, 1));
  ChangeNot.Invoke(notInfectors);
}

void KT_Survivor::TurnGreen() {
  if (SurvivorManager* manager = SurvivorManager::Instance()) TintAllSkin(manager->GreenSkin());
}

void KT_Survivor::TurnZombie() {
  if (m_Animator) m_Animator->SetBool("Zombie", true);
  AttackTime = static_cast<float>(bg::Time::time);
}

// For an infected survivor the first counted night gives 1 and green skin, the second gives 2 and
// the turn into a zombie, and later nights only raise the count. A healthy one just counts nights
// and may lose its red skin.
void KT_Survivor::NextDay() {
  if (!InQuarantine() || IsDeath) return;
  ++m_Record.StandQuarantineDay;
  FadeRedSkin();
  if (!Data().IsInfector) return;
  if (m_Record.StandQuarantineDay == 1) TurnGreen();
  if (m_Record.StandQuarantineDay == 2) {
    SetFallInZombie(true);
    TurnZombie();
  }
}

void KT_Survivor::CheckInQuarantine() {
  FadeRedSkin();
  if (!Data().IsInfector) return;
  // Tests for more than 0 where NextDay tests for 1, because this restores a state that may be
  // several nights old.
  if (m_Record.StandQuarantineDay > 0) TurnGreen();
  if (FallInZombie()) TurnZombie();
}

// ---- dying ----------------------------------------------------------------------------------------------

void KT_Survivor::GoLimp() {
  if (m_SurvivorCollision) m_SurvivorCollision->SetEnabled(false);
  if (m_Animator) m_Animator->SetEnabled(false);
  if (m_Agent) m_Agent->SetEnabled(false);
  for (auto& body : m_CheckRigidbody)
    if (body) body->isKinematic = false;
}

void KT_Survivor::Death(const glm::vec3& deathDir) {
  if (IsDeath) return;
  for (auto& body : m_CheckRigidbody)
    if (body) body->isKinematic = false;
  if (!m_CheckRigidbody.empty() && m_CheckRigidbody.front())
    m_CheckRigidbody.front()->AddForce(deathDir * kDeathImpulse, bg::ForceMode::Impulse);
  if (m_Bag) m_Bag->SurvivorDeath();
  if (m_AudioSource && m_AudioSource->isPlaying()) m_AudioSource->Stop();
  SetInQuarantine(false);
  // Set before DeathEvent fires, so a listener that calls Death or Bekill again returns at once.
  IsDeath = true;
  bg::log::Info("Survivor %s dies", GetFullName().c_str());
  // Listeners may drop themselves while it runs: the registers, the tent, the check.
  DeathEvent.Invoke(this);
  GoLimp();
  KT_GameHelper::DelayEvent(
      DeathRemoveSeconds,
      [this] {
        RemoveMaterial();
        bg::Destroy(gameObject());
      },
      this);
}

void KT_Survivor::Bekill(const glm::vec3& deathDir) {
  if (IsDeath) return;
  SurvivorManager* manager = SurvivorManager::Instance();
  if (IsMoveToLiquidation) {
    // The walk to Liquidation settles nothing once the shot has.
    IsMoveToLiquidation = false;
    // Takes back the increment LiquidationRoutine made; with the flag down, that routine stops
    // before its own decrement.
    if (manager) --manager->NeedClearCount;
  }
  GameManager* game = GameManager::Instance();
  const bool infected = Data().IsInfector;
  const SettlementType row = infected ? SettlementType::LiquidationReward : SettlementType::KillPenalty;
  const int money = infected ? KT_GameHelper::Daily_LiquidationReward : KT_GameHelper::Daily_KillPenalty;
  if (game) game->GiveMoney(row, money, 1);
  GameEvents::Get().MoneyNotice.Invoke(
      KT_GameHelper::GetLocalizedText(infected ? "HUD_MESSAGE_KILLING_ZOMBIE_TEXT" : "HUD_MESSAGE_KILLING_NPC_TEXT"),
      money, kNoticeSeconds);
  if (manager) manager->ExitWaitQueue(this);
  Death(deathDir);
}

void KT_Survivor::QuarantineBeKill() {
  if (IsDeath) return;
  SetInQuarantine(false);
  IsDeath = true;
  GoLimp();
}

}  // namespace KT

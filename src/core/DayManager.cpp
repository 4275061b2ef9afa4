/*
 * Starts each day, saves and restores its number, and drives the guide as a small state machine
 * over day and step. NewDay and Load both end in BeginDay, which sets the day before its first
 * step because the step code reads the current day. Steps then move on by timers or by triggers
 * that Advance looks up in a rule table. Entering a step speaks its line first and then runs its
 * action, such as moving the one pointer.
 */
#include "core/DayManager.h"

#include <array>
#include <cstdint>

#include "base/BaseManager.h"
#include "core/GameEvents.h"
#include "core/GameManager.h"
#include "core/KT_GameHelper.h"
#include "platform/log/log.h"
#include "platform/scene/fields.h"
#include "platform/scene/registry.h"
#include "platform/text/json.h"
#include "player/KT_CharacterMovement.h"
#include "survivors/KT_Survivor.h"
#include "survivors/SurvivorManager.h"

namespace KT {

void DayManager::DayData::VisitFields(bg::FieldVisitor& v) { v.Field("Day", Day); }

namespace {

// Packs step numbers into a bit mask, bit n for step n: steps 4, 5 and 6 give 16 + 32 + 64 = 112.
// Steps must lie in 0 to 31.
constexpr uint32_t Steps(std::initializer_list<int> steps) {
  uint32_t mask = 0;
  for (int s : steps) mask |= 1u << s;
  return mask;
}
constexpr uint32_t AnyStep = ~0u;

// Every guided step that is left through something happening elsewhere in the game.
struct GuideRule {
  int day;
  GuideTrigger trigger;
  uint32_t fromSteps;
  int to;
};
// The first matching row wins, so rows with the same day and trigger need separate steps:
// SurvivorAtEntranceCheck on day 1 leads from step 3 to 4, but from 4, 5 or 6 to 7. The array size
// must grow with the rows.
constexpr std::array<GuideRule, 17> GuideRules = {{
    {1, GuideTrigger::EnterCheckPoint, Steps({1}), 2},
    {1, GuideTrigger::SurvivorWalksToCheck, Steps({2}), 3},
    {1, GuideTrigger::SurvivorAtEntranceCheck, Steps({3}), 4},
    {1, GuideTrigger::MarkedRedSkin, Steps({4}), 5},
    {1, GuideTrigger::SurvivorAtEntranceCheck, Steps({4, 5, 6}), 7},
    {1, GuideTrigger::LastSurvivorLeft, Steps({7}), 8},
    {2, GuideTrigger::QuarantineSurvivorAtCheck, Steps({1}), 2},
    {2, GuideTrigger::SurvivorLeftCheck, Steps({2}), 3},
    {2, GuideTrigger::PickedUpFirstTool, Steps({3}), 4},
    {3, GuideTrigger::TabletOpened, Steps({0}), 1},
    {3, GuideTrigger::SuppliesBought, Steps({0, 1, 2}), 3},
    {3, GuideTrigger::EnterRechargeArea, Steps({3}), 5},
    {3, GuideTrigger::CartLoaded, Steps({5}), 6},
    {3, GuideTrigger::EnterGoodsCart, Steps({6}), 7},
    {3, GuideTrigger::CartDelivered, Steps({7, 8}), 9},
    {3, GuideTrigger::DailyReportClosed, Steps({9}), 10},
    {5, GuideTrigger::LastSurvivorLeft, AnyStep, 3},
}};

}  // namespace

void DayManager::VisitFields(bg::FieldVisitor& v) {
  v.Field("m_SaveKey", m_SaveKey);
  v.Field("m_FlashlightObj", m_FlashlightObj, bg::Required);
  v.Field("m_ScannerObj", m_ScannerObj, bg::Required);
  v.Field("m_StethoscopeObj", m_StethoscopeObj, bg::Required);
  v.Field("m_ThermometerPulseObj", m_ThermometerPulseObj, bg::Required);
  v.Field("m_HandgunObj", m_HandgunObj, bg::Required);
  v.Field("m_RegistryAnalyzerObj", m_RegistryAnalyzerObj, bg::Required);
  // The captain's lines are not marked required; ShowLine and LineLength both cope with a missing
  // list or entry.
  v.Field("m_CaptainDay1", m_CaptainDay1);
  v.Field("m_CaptainDay2", m_CaptainDay2);
  v.Field("m_CaptainDay3", m_CaptainDay3);
  v.Field("m_CaptainDay4", m_CaptainDay4);
  v.Field("m_CaptainDay5", m_CaptainDay5);
  v.Field("m_CaptainDay6", m_CaptainDay6);
  v.Field("m_MoveToCheck", m_MoveToCheck, bg::Required);
  v.Field("m_Bed", m_Bed, bg::Required);
  v.Field("m_GoodsCart", m_GoodsCart, bg::Required);
  v.Field("m_Generator", m_Generator, bg::Required);
  v.Field("m_DiningRoom", m_DiningRoom, bg::Required);
  v.Field("m_Day3AirWall", m_Day3AirWall, bg::Required);
}

// ---- day -----------------------------------------------------------------------------------

void DayManager::SetDay(int day) {
  // Stored before the event, so a listener that asks Day() already gets the new day.
  m_Day = day;
  GameEvents::Get().DayChange.Invoke(day);
}

void DayManager::NewDay(int day) { BeginDay(day, false); }

void DayManager::BeginDay(int day, bool continued) {
  // On a fresh manager m_Day is 0, so -1 starts day 1; on day 4 it starts day 5, and on the last
  // day that day again.
  if (day <= 0) day = m_Day < MaxDay ? m_Day + 1 : MaxDay;
  if (day > MaxDay) {
    bg::log::Warn("DayManager: day %d is past the last day %d; day %d begins again", day, MaxDay, MaxDay);
    day = MaxDay;
  }
  SetDay(day);

  if (day == 3) {
    // Day 3's debt relief and support are paid once, on the morning the day begins; continuing a
    // save of that morning does not pay them again.
    if (GameManager* game = continued ? nullptr : GameManager::Instance()) {
      // Debt is cleared before the support is paid, so a purse of -50 ends with the full support
      // sum instead of 50 less.
      if (game->Money() < 0) game->SetMoney(0);
      game->GiveMoney(SettlementType::SupportGoverment, KT_GameHelper::Daily_SupportGoverment, 1);
    }
    // Outside the payment check, so a continued day 3 offers the tab and the auto-supply switch
    // too.
    GameEvents::Get().TabletTabInteractable.Invoke(2, true);
    GameEvents::Get().AutoSupplyShown.Invoke(true);
  }

  switch (day) {
    case 1:
      SetDayStep(0);
      // The next step waits until the opening line has been spoken, plus one second.
      KT_GameHelper::DelayEvent(LineLength(1, 0) + 1.0f, [this] {
        KT_CharacterMovement* movement = KT_CharacterMovement::Instance();
        // Entering the check point during step 0 matches no rule, as EnterCheckPoint needs step 1.
        // A player already inside therefore goes straight to step 2.
        if (movement && movement->InCheckPoint) {
          SetDayStep(2);
        } else {
          SetDayStep(1);
          PointAt(m_MoveToCheck);
        }
      }, this);
      break;
    case 2:
      SetDayStep(0);
      KT_GameHelper::DelayEvent(0.5f, [] {
        if (BaseManager* base = BaseManager::Instance())
          if (KT_Survivor* first = base->GetQuarantineFirstSurvivor()) first->ShowTopHint();
      }, this);
      // A day 2 with nobody in the Quarantine (a save from before the base kept it, or a first day
      // that sent nobody there) has no one to call out of the cell, and the queue waits for that
      // call: the tools are laid out and the guide goes straight on to them, whose pick-up opens
      // the queue. One already called out during the line has left the cell but is no reason to
      // skip the check of them.
      KT_GameHelper::DelayEvent(LineLength(2, 0) + 1.0f, [this] {
        const BaseManager* base = BaseManager::Instance();
        const SurvivorManager* survivors = SurvivorManager::Instance();
        if (base && !base->GetQuarantineFirstSurvivor() && !(survivors && survivors->CurrentSurvivor())) {
          bg::log::Info("DayManager: nobody in the Quarantine on day 2; the guide goes on to the tools");
          SetDayStep(3);
          ShowScannerAndFlashlight();
        } else {
          SetDayStep(1);
        }
      }, this);
      break;
    case 3:
      // No timer here: step 0 is left when the tablet is opened or supplies are bought, so the
      // tablet button has to be shown.
      SetDayStep(0);
      GameEvents::Get().TabletButtonShown.Invoke(true);
      break;
    case 5:
      SetDayStep(0);
      KT_GameHelper::DelayEvent(LineLength(5, 0) + 1.0f, [this] { SetDayStep(1); }, this);
      break;
    case 4:
    case 6:
      SetDayStep(0);
      break;
    default:
      break;  // after the guided days the step is left alone
  }

  // Run on every day start, so that each object shown for one day is also hidden on the others.
  // The flashlight and scanner are not among them; ShowScannerAndFlashlight brings those out.
  ShowObject(m_Day3AirWall, day == 3);
  ShowObject(m_StethoscopeObj, day == 4);
  ShowObject(m_ThermometerPulseObj, day == 5);
  ShowObject(m_HandgunObj, day == 6);
  ShowObject(m_RegistryAnalyzerObj, day == 6);
}

void DayManager::EndDay() {
  // Captain's lines are raised as not hiding by themselves, so day 1's last one is taken down
  // here.
  if (m_Day == 1) GameEvents::Get().SpeakHidden.Invoke();
  RecycleTarget();
}

void DayManager::Load() {
  GameManager* game = GameManager::Instance();
  const std::string text = game ? game->GetSaveData(m_SaveKey) : std::string();
  std::optional<DayData> record;
  if (!text.empty()) {
    record = bg::FromJsonText<DayData>(text);
    if (!record) bg::log::Warn("DayManager: the day record under \"%s\" is not readable", m_SaveKey.c_str());
  }
  // A missing or unreadable record passes -1 and counts as a new day, not a continued one, which
  // decides whether day 3 pays its money.
  BeginDay(record ? record->Day : -1, record.has_value());
}

bool DayManager::RecordReadable() const {
  GameManager* game = GameManager::Instance();
  const std::string text = game ? game->GetSaveData(m_SaveKey) : std::string();
  // No record is fine: it just means a new game. Unlike Load, this starts no day and changes
  // nothing.
  if (text.empty()) return true;
  const auto record = bg::FromJsonText<DayData>(text);
  // Saves are written from day 2 on; a day outside what can be played is not this game's save.
  return record && record->Day >= 1 && record->Day <= MaxDay;
}

void DayManager::Save() {
  // Only the day is stored, not the step, so a continued guided day starts over at step 0.
  if (GameManager* game = GameManager::Instance()) game->SetSaveData(m_SaveKey, bg::ToJsonText(DayData{m_Day}));
}

// True on days 3, 7, 11 and so on.
bool DayManager::IsCorpseTide() const { return m_Day > 2 && m_Day % 4 == 3; }

// True on days 5, 9, 13 and so on; the lower bound keeps day 1 out, since 1 % 4 is also 1.
bool DayManager::IsEvacuationDay() const { return m_Day > 4 && m_Day % 4 == 1; }

// Flat up to day 10, then one percent more a day: 1.01 on day 11, 1.5 on day 60.
float DayManager::GetDamageMult() const { return m_Day <= 10 ? 1.0f : 1.0f + 0.01f * static_cast<float>(m_Day - 10); }

// ---- world objects and pointers ------------------------------------------------------------

void DayManager::ShowObject(const bg::Ref<bg::GameObject>& object, bool show) {
  if (object) object->SetActive(show);
}

void DayManager::ShowScannerAndFlashlight() {
  ShowObject(m_FlashlightObj, true);
  ShowObject(m_ScannerObj, true);
}

void DayManager::RecycleTargetIcon() {
  // The hide event must name the same place the show event named, so it is raised before the
  // reference is cleared.
  if (bg::Transform* place = m_PointedAt.get()) GameEvents::Get().GuideHidden.Invoke(place);
  m_PointedAt.reset();
}

void DayManager::RecycleTarget() { RecycleTargetIcon(); }

// Any pointer still out is taken down first, so a step entered twice never leaves a stray one.
void DayManager::PointAt(bg::Transform* place) {
  // Must come before m_PointedAt is overwritten, or the old place could no longer be named. A null
  // place just takes the pointer down.
  RecycleTargetIcon();
  m_PointedAt = place;
  if (place) GameEvents::Get().GuideShown.Invoke(place);
}

void DayManager::ShowBed() { PointAt(m_Bed); }
void DayManager::ChangeToDiningRoom() { PointAt(m_DiningRoom); }
void DayManager::ChangeToGenerator() { PointAt(m_Generator); }

// ---- guided steps --------------------------------------------------------------------------

DayManager::Lines* DayManager::LinesOf(int day) {
  switch (day) {
    case 1: return &m_CaptainDay1;
    case 2: return &m_CaptainDay2;
    case 3: return &m_CaptainDay3;
    case 4: return &m_CaptainDay4;
    case 5: return &m_CaptainDay5;
    case 6: return &m_CaptainDay6;
    default: return nullptr;
  }
}

// The cast lets both versions share one switch; the result is const again, so callers cannot
// change the lines through it.
const DayManager::Lines* DayManager::CaptainLines(int day) const { return const_cast<DayManager*>(this)->LinesOf(day); }

void DayManager::SetCaptainLines(int day, Lines lines) {
  // Lines for a day outside 1 to 6 are dropped without a message.
  if (Lines* target = LinesOf(day)) *target = std::move(lines);
}

float DayManager::LineLength(int day, int step) const {
  const Lines* lines = CaptainLines(day);
  // A missing line counts as 0 seconds, so the timers that add one second still fire and the guide
  // does not stall on it.
  if (!lines || step < 0 || step >= static_cast<int>(lines->size()) || !(*lines)[step]) return 0.0f;
  return (*lines)[step]->MaleClipLength();
}

void DayManager::ShowLine(int day, int step) {
  const Lines* lines = CaptainLines(day);
  if (!lines || step < 0 || step >= static_cast<int>(lines->size()) || !(*lines)[step]) {
    // Only the subtitle is lost: SetDayStep still runs the step's entry action afterwards.
    bg::log::Error("DayManager: day %d has no captain's line for step %d", day, step);
    return;
  }
  GameEvents::Get().SpeakShown.Invoke(*(*lines)[step], false);
}

void DayManager::SetDayStep(int step) {
  // Stored even after the guided days, where it has no line and no action. It is set before the
  // line and the action, so both run with the new step in place.
  m_DayStep = step;
  if (m_Day < 1 || m_Day > 6) return;
  ShowLine(m_Day, step);
  EnterStep(m_Day, step);
}

void DayManager::EnterStep(int day, int step) {
  // Only days 1 and 3 have entry actions; on the other guided days a step just speaks its line.
  if (day == 1) {
    if (step == 8) PointAt(m_Bed);
    if (step == 2) RecycleTargetIcon();
    return;
  }
  if (day != 3) return;
  switch (step) {
    case 1:
      KT_GameHelper::DelayEvent(LineLength(3, 1) + 1.0f, [this] {
        // Buying supplies during the line already moves the guide to step 3; without this test the
        // timer would pull it back to 2.
        if (m_DayStep == 1) SetDayStep(2);
      }, this);
      break;
    case 3:
    case 6:
      PointAt(m_GoodsCart);
      break;
    case 5:
    case 10:
      RecycleTargetIcon();
      break;
    case 7:
      PointAt(m_Generator);
      KT_GameHelper::DelayEvent(LineLength(3, 7) + 1.0f, [this] { SetDayStep(8); }, this);
      break;
    case 9:
      PointAt(m_Bed);
      // Of the guided steps, only this one sets BeginCreate; the rule table reaches it through
      // CartDelivered.
      if (SurvivorManager* survivors = SurvivorManager::Instance()) survivors->BeginCreate = true;
      break;
    default:
      break;
  }
}

// Only looks the step up and changes nothing. On day 3 at step 1, SuppliesBought has mask 7, which
// contains bit 2, so the answer is 3. The range test comes before the shift because shifting by a
// negative count or by 32 and more is undefined.
int DayManager::GuideTarget(GuideTrigger trigger) const {
  for (const GuideRule& rule : GuideRules)
    if (rule.day == m_Day && rule.trigger == trigger && m_DayStep >= 0 && m_DayStep < 32 &&
        (rule.fromSteps & (1u << m_DayStep)))
      return rule.to;
  return -1;
}

// A repeated trigger usually finds its rule no longer applies: after MarkedRedSkin moves day 1
// from step 4 to 5, a second one returns false. Day 5's rule accepts any step, so there a repeat
// enters step 3 and speaks its line again.
bool DayManager::Advance(GuideTrigger trigger) {
  const int to = GuideTarget(trigger);
  if (to < 0) return false;
  SetDayStep(to);
  return true;
}

BG_REGISTER_COMPONENT(DayManager);

}  // namespace KT

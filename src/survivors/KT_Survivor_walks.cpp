/*
 * Moves the survivor through the checkpoint as coroutines built on one walk, MoveTo. The public
 * methods start a routine, and those for the checks, the decisions and evacuation first stop
 * whatever was running. A routine walks, handles the bag, speaks, and then reports to the managers
 * and the guide. InEntranceChek and InQuarantineChek tell the bag steps which check they belong
 * to, so the decision routines await LeaveCheck before clearing them. A walk that cannot reach its
 * place still ends, so the routine behind it goes on.
 */
#include "survivors/KT_Survivor.h"

// The survivor's walks through the checkpoint: into the queue, to the entrance and quarantine
// checks with the bag, and after the player's call to the Block, the Quarantine or Liquidation.
#include <algorithm>
#include <cmath>
#include <limits>

#include <glm/gtc/quaternion.hpp>

#include "base/BaseManager.h"
#include "base/KT_CheckTable.h"
#include "core/DayManager.h"
#include "core/GameEvents.h"
#include "core/GameManager.h"
#include "core/KT_GameHelper.h"
#include "core/KT_SpeakData.h"
#include "platform/anim/animator.h"
#include "platform/log/log.h"
#include "platform/nav/nav_agent.h"
#include "platform/nav/navigation.h"
#include "platform/scene/gameobject.h"
#include "platform/time/random.h"
#include "platform/time/time.h"
#include "survivors/KT_Bag.h"
#include "survivors/SurvivorManager.h"

namespace KT {
namespace {

// How fast the body swings round to where it walks: the share of the turn made per second.
constexpr float kTurnRate = 5.0f;
// A place counts as reached this little beyond the agent's stopping distance.
constexpr float kArriveSlack = 0.02f;
// A walk that has made no headway this long asks the agent for its place again.
constexpr float kNudgeSeconds = 1.0f;
constexpr float kNoticeSeconds = 3.0f;
constexpr int kBlockReward = 350;
constexpr int kInfectedKillReward = 900;
// Already negative, and passed as it stands to both GiveMoney and the notice.
constexpr int kHealthyKillPenalty = -1300;

// Leaves height out, so a place set above or below the floor can still be reached.
float FlatDistance(const glm::vec3& a, const glm::vec3& b) { return glm::length(glm::vec2(a.x - b.x, a.z - b.z)); }

// Yaw from the z axis: a direction along +z gives 0 degrees, along +x 90.
glm::quat Heading(const glm::vec3& dir) { return glm::angleAxis(std::atan2(dir.x, dir.z), glm::vec3(0, 1, 0)); }

DayManager* Days() { return DayManager::Instance(); }

// False without a day manager, so guide steps are skipped rather than waited for.
bool DayAndStep(int day, int step) {
  DayManager* d = Days();
  return d && d->Day() == day && d->DayStep() == step;
}

void Advance(GuideTrigger trigger) {
  if (DayManager* d = Days()) d->Advance(trigger);
}

bool CaptainSpeaking() {
  SurvivorManager* m = SurvivorManager::Instance();
  return m && m->CaptainSpeaking();
}

void MoneyNotice(const char* key, int money) {
  GameEvents::Get().MoneyNotice.Invoke(KT_GameHelper::GetLocalizedText(key), money, kNoticeSeconds);
}

}  // namespace

// ---- walking ---------------------------------------------------------------------------------------

void KT_Survivor::TurnTo(const glm::quat& rotation, float seconds) {
  // Ends the turn still running, so two tweens do not pull the rotation different ways.
  m_Turn.Kill();
  m_Turn = bg::Tweens::Rotate(transform(), rotation, seconds);
}

// Only counts and logs; the walk itself is ended by MoveTo, which then carries on as if it had
// arrived.
void KT_Survivor::EndWalkShort(const glm::vec3& target, const char* why) {
  ++m_ShortWalks;
  const glm::vec3 at = transform()->position();
  bg::log::Warn("Survivor %s stops short of (%.1f, %.1f, %.1f) at (%.1f, %.1f, %.1f): %s", gameObject()->name.c_str(),
                target.x, target.y, target.z, at.x, at.y, at.z, why);
}

// Ends on arrival, at the end of a partial path, or after too long without headway, and runs the
// callback in each case, so a caller cannot tell from it whether the place was reached. The target
// is taken by value because a reference could dangle once the coroutine is suspended.
bg::Routine KT_Survivor::MoveTo(glm::vec3 target, std::function<void()> callback) {
  ++m_Walks;
  // Tells this walk from later ones of the same survivor: all share one agent, and only the holder
  // of the newest number may reset or nudge it.
  const int serial = ++m_WalkSerial;
  // Counts the walk down however it ends, stopped with the survivor's routines included.
  struct Walking {
    int& walks;
    ~Walking() { --walks; }
  } walking{m_Walks};
  auto speed = [this](float value) {
    if (m_Animator) m_Animator->SetFloat("Speed", value);
  };
  bg::NavAgent* agent = m_Agent.get();
  // The callback still runs, so a caller that waits for it is not left hanging.
  if (!agent || !agent->isActiveAndEnabled()) {
    EndWalkShort(target, "it has no navigation agent");
    if (callback) callback();
    co_return;
  }
  // A place off the navmesh is walked towards its nearest navmesh point, as far as the reach goes.
  bool going = agent->SetDestination(target);
  glm::vec3 nearest;
  // Tried only when the agent refuses the place itself.
  if (!going && bg::Navigation::SamplePosition(target, m_OffMeshReach, nearest)) going = agent->SetDestination(nearest);
  if (!going) {
    EndWalkShort(target, "no navmesh lies within reach of the place");
    if (callback) callback();
    co_return;
  }
  // A turn left from the last stop would fight the steering in the loop below.
  m_Turn.Kill();
  speed(1);
  // Compares what the agent accepted with what was asked, since it may settle on a point some way
  // from the target.
  const bool offMesh = FlatDistance(agent->destination(), target) > m_OffMeshSlack;
  float best = std::numeric_limits<float>::infinity();
  double lastHeadway = bg::Time::time;
  double lastNudge = lastHeadway;
  glm::vec3 anchor = transform()->position();
  while (true) {
    const glm::vec3 at = transform()->position();
    // The agent's own destination: a later walk of this survivor may have moved it.
    const float left = FlatDistance(at, agent->destination());
    if (left <= agent->stoppingDistance + kArriveSlack) {
      // Measured again because a later walk may have given the agent another destination in the
      // meantime.
      if (offMesh && FlatDistance(agent->destination(), target) > m_OffMeshSlack)
        EndWalkShort(target, "the place lies off the navmesh");
      break;
    }
    // A partial path ends where the navmesh does; standing there is as close as this walk can get,
    // so it ends without waiting for the stuck timer. While a path is pending its status is not
    // yet meaningful.
    if (!agent->pathPending() && agent->pathStatus() == bg::NavPathStatus::Partial &&
        FlatDistance(at, agent->pathEndPosition()) <= agent->stoppingDistance + kArriveSlack) {
      EndWalkShort(target, "the navmesh does not lead there");
      break;
    }
    // Headway: closer to the place, or on the move round something towards it.
    if (left < best - m_StuckProgress || FlatDistance(at, anchor) > m_StuckProgress) {
      // Best starts at infinity, so the first pass counts as headway. If m_StuckProgress were 0.2
      // and best 5.0, a distance of 4.9 would count only if the body had moved more than 0.2 from
      // the anchor, while 4.7 counts by itself. The anchor keeps a detour that leads away from the
      // place from looking stuck.
      best = std::min(best, left);
      anchor = at;
      lastHeadway = bg::Time::time;
    } else if (bg::Time::time - lastHeadway > m_StuckSeconds) {
      // Only the latest walk holds the agent; an earlier one that gives up leaves it going.
      if (serial == m_WalkSerial) agent->ResetPath();
      EndWalkShort(target, "it made no headway");
      break;
    } else if (serial == m_WalkSerial && bg::Time::time - std::max(lastHeadway, lastNudge) > kNudgeSeconds) {
      // Pushed off its place after the agent thought it had arrived: ask again.
      lastNudge = bg::Time::time;
      agent->SetDestination(agent->destination());
    }
    const glm::vec3 v = agent->velocity();
    // A body almost at rest has no usable direction, so it keeps its heading. In a frame of 0.02
    // seconds it makes a tenth of the remaining turn; the cap at 1 matters for frames longer than
    // 0.2 seconds.
    if (v.x * v.x + v.z * v.z > 1e-6f)
      transform()->SetRotation(glm::slerp(transform()->rotation(), Heading(v),
                                          std::min(1.0f, kTurnRate * bg::Time::deltaTime)));
    co_await bg::NextFrame();
  }
  speed(0);
  if (callback) callback();
}

void KT_Survivor::MoveToTarget(const glm::vec3& target, std::function<void()> callback) {
  StartRoutine(MoveTo(target, std::move(callback)));
}

// ---- the bag -------------------------------------------------------------------------------------------

void KT_Survivor::BagToTable() {
  BaseManager* base = BaseManager::Instance();
  if (!m_Bag || !base) return;
  // Reads the flag the check routines set at their start, so it must be called after that.
  KT_CheckTable* table = InEntranceChek ? base->EntranceCheckTable() : base->QuarantineCheckTable();
  if (table) m_Bag->MoveToTable(table->PlaceBag());
}

void KT_Survivor::BagBackBody() {
  // Falls back to the survivor's own transform when no bag holder is set.
  if (m_Bag) m_Bag->MoveToBody(m_BagParent ? m_BagParent.get() : transform());
}

// ---- the queue --------------------------------------------------------------------------------------

void KT_Survivor::MoveToWaitCheck(const TransformData& queuePosition, bool isFirst) {
  StartRoutine(WaitCheckRoutine(queuePosition, isFirst));
}

bg::Routine KT_Survivor::WaitCheckRoutine(TransformData place, bool isFirst) {
  co_await MoveTo(place.Position);
  TurnTo(place.Rotation, 0.3f);
  // Only the head of the queue goes on to open the next-one button.
  if (!isFirst) co_return;
  const int day = Today();
  if (day == 2) co_return;
  if (day == 1) {
    // Also ends when the day manager is gone, which would otherwise leave the routine waiting for
    // good.
    co_await bg::WaitUntil([] { DayManager* d = Days(); return !d || d->DayStep() == 2; });
    co_await bg::WaitWhile([] { return CaptainSpeaking(); });
  }
  SurvivorManager* manager = SurvivorManager::Instance();
  // While a survivor is still being checked the button is not offered here.
  if (manager && !manager->CurrentSurvivor()) GameEvents::Get().NextOneInteractable.Invoke(true);
}

// ---- the checks -------------------------------------------------------------------------------------------

void KT_Survivor::MoveToCheck() {
  // Cuts off the queue routine, which could otherwise keep walking the same agent or offer the
  // button late.
  StopAllRoutines();
  StartRoutine(CheckRoutine());
}

bg::Routine KT_Survivor::CheckRoutine() {
  Advance(GuideTrigger::SurvivorWalksToCheck);
  InQuarantineChek = false;
  InEntranceChek = true;
  SurvivorManager* manager = SurvivorManager::Instance();
  if (!manager) co_return;
  // A survivor with a bag stops at the bag place first and leaves it on the table before going on
  // to the check point.
  if (HasSign(NotInfector::Baggage) && manager->PlaceBag()) {
    co_await MoveTo(manager->PlaceBag()->position());
    BagToTable();
    co_await bg::Wait(0.5f);
  }
  if (manager->Check()) {
    co_await MoveTo(manager->Check()->position());
    TurnTo(manager->Check()->rotation(), 0.25f);
  }
  GameEvents::Get().SurvivorAtCheck.Invoke(this);
  // In this guide step the tablet button appears only once the captain has finished, and the usual
  // greeting and face are left out.
  if (DayAndStep(1, 3)) {
    co_await bg::WaitWhile([] { return CaptainSpeaking(); });
    Advance(GuideTrigger::SurvivorAtEntranceCheck);
    GameEvents::Get().TabletButtonShown.Invoke(true);
    co_return;
  }
  // If the guide moved on at this arrival, the scene belongs to it and the greeting is skipped.
  if (Today() == 1 && Days() && Days()->Advance(GuideTrigger::SurvivorAtEntranceCheck)) co_return;
  if (auto line = manager->GetInspectionDialog()) Speak(*line);
  const bool marked = HasSign(PossibleInfector::RedBruise) || HasSign(PossibleInfector::SkinCuts) ||
                      HasSign(DefiniteInfector::Necrosis);
  // The upper bound is left out: a marked survivor draws 0 or 1, normal or sad, and does not
  // smile; the others draw 0 to 2.
  const int face = marked ? bg::Random::Range(0, 2) : bg::Random::Range(0, 3);
  if (face == 0) NormalEmote();
  else if (face == 1) SadEmote();
  else SmileEmote();
}

void KT_Survivor::QuarantineMoveToCheck() {
  StopAllRoutines();
  StartRoutine(QuarantineCheckRoutine());
}

bg::Routine KT_Survivor::QuarantineCheckRoutine() {
  // The hint is hidden once and its flag lowered, so a second check does not hide it again.
  if (m_TopHintShown) {
    GameEvents::Get().GuideHidden.Invoke(TopHint());
    m_TopHintShown = false;
  }
  SadEmote();
  InQuarantineChek = true;
  InEntranceChek = false;
  SurvivorManager* manager = SurvivorManager::Instance();
  if (!manager) co_return;
  if (auto line = manager->GetInspectionDialog()) Speak(*line);
  // Out of the pen from here on, so NextDay does not count a night for a survivor at the check.
  SetInQuarantine(false);
  if (HasSign(NotInfector::Baggage) && manager->QuarantinePlaceBag()) {
    co_await MoveTo(manager->QuarantinePlaceBag()->position());
    BagToTable();
    co_await bg::Wait(0.5f);
  }
  if (bg::Transform* check = manager->QuarantineCheck()) {
    co_await MoveTo(check->position());
    // A turn takes a second per full circle between the two sets of Euler angles.
    const glm::vec3 a = transform()->eulerAngles();
    const glm::vec3 b = check->eulerAngles();
    const float lengths = glm::length(a) * glm::length(b);
    // A zero vector has no direction, hence 0 degrees; the clamp keeps rounding from pushing the
    // cosine beyond what acos accepts.
    const float degrees =
        lengths < 1e-15f ? 0.0f : glm::degrees(std::acos(std::clamp(glm::dot(a, b) / lengths, -1.0f, 1.0f)));
    TurnTo(check->rotation(), degrees / 360.0f);
  }
  GameEvents::Get().SurvivorAtCheck.Invoke(this);
  Advance(GuideTrigger::QuarantineSurvivorAtCheck);
}

// ---- the decisions ----------------------------------------------------------------------------------------

bg::Routine KT_Survivor::LeaveCheck() {
  SurvivorManager* manager = SurvivorManager::Instance();
  // Nothing to fetch without a bag, so the caller goes straight on to its own walk.
  if (!HasSign(NotInfector::Baggage) || !manager) co_return;
  // Chosen by InEntranceChek, so the flag must still stand as it did during the check.
  bg::Transform* place = InEntranceChek ? manager->PlaceBag() : manager->QuarantinePlaceBag();
  if (place) co_await MoveTo(place->position());
  // The half second lets an opened bag shut before it goes back to the body.
  if (m_Bag && m_Bag->IsOpen()) {
    m_Bag->CloseBag();
    co_await bg::Wait(0.5f);
  }
  BagBackBody();
  co_await bg::Wait(0.5f);
}

// True in one guide step, day 2 step 2, where it also moves the guide on and brings out the
// scanner and flashlight. The callers test it before the manager, so this happens even without
// one.
bool KT_Survivor::LeaveInSilence() {
  if (!DayAndStep(2, 2)) return false;
  Advance(GuideTrigger::SurvivorLeftCheck);
  if (DayManager* d = Days()) d->ShowScannerAndFlashlight();
  return true;
}

void KT_Survivor::MoveToBlock() {
  StopAllRoutines();
  StartRoutine(BlockRoutine());
}

bg::Routine KT_Survivor::BlockRoutine() {
  // Has to finish before the two check flags are cleared below, as it reads them to find the bag.
  co_await LeaveCheck();
  SurvivorManager* manager = SurvivorManager::Instance();
  if (!LeaveInSilence() && manager)
    if (auto line = manager->GetAllowedDialog()) Speak(*line);
  SmileEmote();
  InQuarantineChek = false;
  InEntranceChek = false;
  if (GameManager* game = GameManager::Instance()) game->GiveMoney(SettlementType::MoveToBlock, kBlockReward, 1);
  MoneyNotice("HUD_MESSAGE_SURVIVOR_IN_BLOCK_TEXT", kBlockReward);
  // Lodging in a tent comes with the tents; until then an admitted survivor keeps TentIndex -1.
  BaseManager* base = BaseManager::Instance();
  if (!base) co_return;
  const auto [stand, index] = base->GetStand();
  // The index is stored and the survivor registered before the walk, so the base knows of it while
  // it is still on its way.
  SetBlockStandIndex(index);
  base->AddBlockSurvivor(this);
  if (stand) co_await MoveTo(stand->position());
  NormalEmote();
}

void KT_Survivor::MoveToQuarantine() {
  StopAllRoutines();
  StartRoutine(QuarantineRoutine());
}

bg::Routine KT_Survivor::QuarantineRoutine() {
  co_await LeaveCheck();
  SurvivorManager* manager = SurvivorManager::Instance();
  if (!LeaveInSilence() && manager)
    if (auto line = manager->GetQuarantineDialog()) Speak(*line);
  NormalEmote();
  InQuarantineChek = false;
  InEntranceChek = false;
  // Registered with the base at once, though the survivor counts as in quarantine only at the end
  // of the routine.
  if (BaseManager* base = BaseManager::Instance()) base->AddQuarantineSurvivor(this);
  if (manager && manager->Quarantine()) {
    // Spreads arrivals up to 1 to either side on x and 2 on z, so they do not all head for one
    // point.
    const glm::vec3 spread(bg::Random::Range(-1.0f, 1.0f), 0.0f, bg::Random::Range(-2.0f, 2.0f));
    co_await MoveTo(manager->Quarantine()->position() + spread);
  }
  co_await bg::Wait(3.0f);
  TurnTo(glm::angleAxis(glm::radians(bg::Random::Range(0.0f, 360.0f)), glm::vec3(0, 1, 0)), 0.5f);
  // Set last, so NextDay passes over a survivor that is still walking in.
  SetInQuarantine(true);
}

void KT_Survivor::MoveToLiquidation() {
  StopAllRoutines();
  StartRoutine(LiquidationRoutine());
}

bg::Routine KT_Survivor::LiquidationRoutine() {
  SurvivorManager* manager = SurvivorManager::Instance();
  IsMoveToLiquidation = true;
  // Raised before the first wait, so the survivor is counted from the decision on. It comes down
  // at the end of this routine or in Bekill, whichever is first; IsMoveToLiquidation keeps it from
  // being both.
  if (manager) ++manager->NeedClearCount;
  co_await LeaveCheck();
  if (!LeaveInSilence() && manager)
    if (auto line = manager->GetLiquidationDialog()) Speak(*line);
  SadEmote();
  InQuarantineChek = false;
  InEntranceChek = false;
  if (manager && manager->Liquidation()) co_await MoveTo(manager->Liquidation()->position());
  GameEvents::Get().Notice.Invoke(KT_GameHelper::GetLocalizedText("HUD_MESSAGE_SURVIVOR_IN_LIQUIDATION_TEXT"),
                                  kNoticeSeconds);
  co_await bg::Wait(2.0f);
  // Shot on the way: the shot has settled the account already.
  if (!IsMoveToLiquidation) co_return;
  GameManager* game = GameManager::Instance();
  // The survivor's real state decides, not the player's marks: 900 for an infected one, 1300 lost
  // for a healthy one.
  if (Data().IsInfector) {
    if (game) game->GiveMoney(SettlementType::LiquidationReward, kInfectedKillReward, 1);
    MoneyNotice("HUD_MESSAGE_KILLING_ZOMBIE_TEXT", kInfectedKillReward);
  } else {
    if (game) game->GiveMoney(SettlementType::KillPenalty, kHealthyKillPenalty, 1);
    MoneyNotice("HUD_MESSAGE_KILLING_NPC_TEXT", kHealthyKillPenalty);
  }
  if (manager) --manager->NeedClearCount;
  IsMoveToLiquidation = false;
  RemoveMaterial();
  bg::Destroy(gameObject());
}

// ---- evacuation ------------------------------------------------------------------------------------------

void KT_Survivor::MoveToEvacuation(const TransformData& queuePosition, bool) {
  StopAllRoutines();
  StartRoutine(EvacuationRoutine(queuePosition));
}

bg::Routine KT_Survivor::EvacuationRoutine(TransformData place) {
  // Lowered first, so a value left from an earlier walk does not report this survivor as ready.
  EvacuationReadyFinish = false;
  co_await MoveTo(place.Position);
  TurnTo(place.Rotation, 0.3f);
  // As long as the turn, so the survivor faces the right way before it reports.
  co_await bg::Wait(0.3f);
  // Must be raised before the base is called, so that its check finds this survivor ready.
  EvacuationReadyFinish = true;
  if (BaseManager* base = BaseManager::Instance()) base->CheckEvacuationReadyFinish();
}

}  // namespace KT

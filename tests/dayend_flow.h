#pragma once
// Shared by the day's-end scenarios: a day at the checkpoint played through the controls to the
// bed, each run in a process of its own so that a continue really starts from the file on disk.
#include <gtest/gtest.h>

#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "base/BaseManager.h"
#include "core/DayManager.h"
#include "core/GameEvents.h"
#include "core/GameManager.h"
#include "platform/scene/gameobject.h"
#include "platform/scene/transform.h"
#include "play_driver.h"
#include "player/KT_Bed.h"
#include "player/KT_CharacterInteract.h"
#include "survivors/KT_Survivor.h"
#include "survivors/SurvivorManager.h"
#include "ui/KT_ControllerPanel.h"
#include "ui/KT_DailyReportPanel.h"
#include "ui/KT_TutorialPanel.h"

namespace dayend_test {

constexpr int kSeconds = 60;  // frames of the driver's loop

inline KT::DayManager* Days() { return KT::DayManager::Instance(); }
inline int Step() { return Days() ? Days()->DayStep() : -1; }

// Runs `body` in a child process (a fresh game process: nothing of this one's game carries over)
// and returns its exit code; the child exits 0 when its checks all held.
inline int InChild(const std::function<void()>& body) {
  std::fflush(nullptr);
  const pid_t pid = ::fork();
  if (pid == 0) {
    body();
    std::fflush(nullptr);
    ::_exit(::testing::Test::HasFailure() ? 1 : 0);
  }
  int status = 0;
  if (pid < 0 || ::waitpid(pid, &status, 0) != pid) return -1;
  return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
}

inline std::string MakeFolder(const std::string& name) {
  const std::filesystem::path dir = std::filesystem::temp_directory_path() / (name + "_" + std::to_string(::getpid()));
  std::filesystem::remove_all(dir);
  std::filesystem::create_directories(dir / "data");
  std::filesystem::create_directories(dir / "prefs");
  return dir.string();
}

// The guide's opening, then the walk to the post behind the entrance table.
inline void TakeThePost(play::PlayDriver& play) {
  play::PlayResult r = play.WaitUntil([] { return Days() && Days()->Day() == 1 && Step() == 1; }, 40 * kSeconds,
                                      "day 1's opening line to end (step 1)");
  ASSERT_TRUE(r) << r.message;
  r = play.WalkTo("Checkpoint/Check Point", 0.4f);
  ASSERT_TRUE(r) << r.message;
  r = play.WaitUntil([] { return Step() == 2; }, 30, "the step to move on at the check");
  ASSERT_TRUE(r) << r.message;
}

enum class Call { Block, Quarantine, Liquidation };

// Calls every survivor of the day in turn with the Next button and sends each where `plan` says
// (by turn; the last entry repeats), then waits for them to be gone from the checkpoint.
inline void PlayTheDay(play::PlayDriver& play, const std::vector<Call>& plan) {
  KT::SurvivorManager* manager = KT::SurvivorManager::Instance();
  KT::KT_ControllerPanel* hud = KT::KT_ControllerPanel::Instance();
  ASSERT_TRUE(manager && hud);
  for (size_t turn = 0; manager->SurvivorCount() > 0; ++turn) {
    play::PlayResult r = play.WaitUntil([hud] { return hud->NextOneInteractable(); }, 150 * kSeconds,
                                        "the Next button for survivor " + std::to_string(turn + 1));
    ASSERT_TRUE(r) << r.message;
    // On day 1 the guide rings the Next button and takes the tap on its ring.
    const KT::KT_TutorialPanel* guide = KT::KT_TutorialPanel::StoredInstance();
    r = play.TapControl(guide && guide->IsShowing() ? "Ring" : "NextOne");
    ASSERT_TRUE(r) << r.message;
    r = play.WaitUntil([manager] { return manager->CurrentSurvivor() && manager->CurrentSurvivor()->InEntranceChek; },
                       60 * kSeconds, "survivor " + std::to_string(turn + 1) + " at the entrance check");
    ASSERT_TRUE(r) << r.message;
    KT::KT_Survivor* s = manager->CurrentSurvivor();
    // Sent as the tablet's buttons send it.
    switch (plan[std::min(turn, plan.size() - 1)]) {
      case Call::Block: s->MoveToBlock(); break;
      case Call::Quarantine: s->MoveToQuarantine(); break;
      case Call::Liquidation: s->MoveToLiquidation(); break;
    }
    manager->SurvivorExit(s);
  }
}

// Waits for every walk of the day to end: the Block and the Quarantine settled, Liquidation done.
inline void WaitForTheWalks(play::PlayDriver& play) {
  KT::SurvivorManager* manager = KT::SurvivorManager::Instance();
  KT::BaseManager* base = KT::BaseManager::Instance();
  play::PlayResult r = play.WaitUntil([&] {
    if (manager->SurvivorNeedClear()) return false;
    for (KT::KT_Survivor* s : base->BlockSurvivors())
      if (s->IsWalking()) return false;
    for (KT::KT_Survivor* s : base->QuarantineSurvivors())
      if (!s->InQuarantine()) return false;
    return true;
  }, 150 * kSeconds, "the day's survivors to reach their places");
  ASSERT_TRUE(r) << r.message;
}

// The bed: the player walks into the quarters, looks at the mattress and lies down with the Use
// button (Interact); the day ends and its report comes up.
inline void GoToBed(play::PlayDriver& play) {
  KT::KT_Bed* bed = nullptr;
  if (bg::Transform* place = play::PlayDriver::Place("Quarters/Bed")) bed = place->gameObject()->GetComponent<KT::KT_Bed>();
  ASSERT_NE(bed, nullptr) << "the quarters have their bed";
  play::PlayResult r = play.WalkTo("Quarters/Bed", 1.6f, 90 * kSeconds);
  ASSERT_TRUE(r) << r.message;
  const glm::vec3 mattress = bed->transform()->position() + glm::vec3(-0.3f, 0.5f, -0.6f);
  r = play.LookAt(mattress);
  ASSERT_TRUE(r) << r.message;
  KT::KT_CharacterInteract* aim = KT::KT_CharacterInteract::Instance();
  r = play.WaitUntil([&] { return aim && aim->AimedTarget() == bed && aim->AimedUsable(); }, kSeconds,
                     "the bed to be usable under the aim");
  ASSERT_TRUE(r) << r.message;
  play.Press("Interact");
  r = play.WaitUntil([] { return KT::KT_DailyReportPanel::Instance()->isShown(); }, kSeconds, "the daily report");
  ASSERT_TRUE(r) << r.message;
}

// The day's end without the day's work: for the runs that check what the day's end and the save
// do, not the day's play (the bed refuses while the day's survivors wait).
inline void EndTheDayNow(play::PlayDriver& play) {
  KT::GameManager::Instance()->EndDay();
  play::PlayResult r = play.WaitUntil([] { return KT::KT_DailyReportPanel::Instance()->isShown(); }, kSeconds,
                                      "the daily report");
  ASSERT_TRUE(r) << r.message;
}

}  // namespace dayend_test

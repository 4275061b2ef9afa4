#pragma once
// Shared by the defence scenarios: a day at the checkpoint played through the controls (each
// survivor called with the Next button and sent from the tablet's inspection tab), the walk to the
// bed and the report's Continue; and the autoplay skills' context over the driver's hands.
#include <gtest/gtest.h>

#include <functional>
#include <random>
#include <string>
#include <vector>

#include "autoplay/DefenceSkills.h"
#include "core/DayManager.h"
#include "core/GameEvents.h"
#include "core/GameManager.h"
#include "core/KT_UpgradeItem.h"
#include "dayend_flow.h"
#include "gl_test_env.h"
#include "platform/render/renderer.h"
#include "platform/scene/gameobject.h"
#include "platform/scene/scene_manager.h"
#include "platform/scene/world.h"
#include "platform/time/time.h"
#include "play_driver.h"
#include "survivors/KT_Survivor.h"
#include "survivors/SurvivorManager.h"
#include "ui/KT_ControllerPanel.h"
#include "ui/KT_DailyReportPanel.h"
#include "ui/KT_TabletPanel.h"

namespace defence_play {

using dayend_test::kSeconds;
using play::PlayDriver;
using play::PlayResult;

inline KT::DayManager* Days() { return KT::DayManager::Instance(); }

// Set-up only: the calendar jumped to `day` (its start writes the save, as every morning does),
// then the city left and entered again, so the day runs as a continued save of it starts it.
inline void JumpToDay(PlayDriver& play, int day) {
  Days()->SetDay(day - 1);
  KT::GameManager::Instance()->NewDay(true);
  play.Step();
  ASSERT_EQ(Days()->Day(), day);
  KT::GameManager* before = KT::GameManager::Instance();
  bg::SceneManager::LoadScene("city");
  const PlayResult r = play.WaitUntil(
      [before, day] {
        return !bg::SceneManager::isLoading() && KT::GameManager::StoredInstance() &&
               KT::GameManager::StoredInstance() != before && Days() && Days()->Day() == day;
      },
      120 * kSeconds, "the city to load again and continue the save");
  ASSERT_TRUE(r) << r.message;
  play.Step(30);
}

// Set-up only: a save in which the drone's upgrades have been bought (the upgrades tab opens on
// day 6, after the first tide), so the purchase panel's rows are open.
inline void DroneUpgradesBought() {
  for (const char* id : {"M102 Upgrade", "Bomb Upgrade", "Bait Upgrade", "Air Strike Upgrade"})
    if (bg::GameObject* go = bg::World::Get().Find(id)) go->GetComponent<KT::KT_UpgradeItem>()->SetIsUpgrade(true);
}

inline void Tap(PlayDriver& play, const std::string& control) {
  const PlayResult r = play.TapControl(control);
  ASSERT_TRUE(r) << r.message;
}

// Who went where today, by the tablet's destination.
struct DayPlayed {
  std::vector<bg::Ref<KT::KT_Survivor>> block, quarantine, liquidated;
};

// Every survivor of the day called to the check with the Next button and sent from the tablet:
// `choose` picks the destination button ("DestBlock", "DestQuarantine", "DestLiquidation") for each;
// a refused send (the Block full) goes on to the next destination.
// `fast` runs the game clock that many times faster while the survivors walk (drawing runs, where
// every frame costs); the taps and the player's own walks run at the normal pace.
template <class Choose>
void PlayTheQueue(PlayDriver& play, Choose choose, DayPlayed* played = nullptr, float fast = 1) {
  struct Pace {
    float fast;
    PlayResult operator()(PlayDriver& play, const std::function<bool()>& done, int frames, const std::string& what) const {
      bg::Time::timeScale = fast;
      const PlayResult r = play.WaitUntil(done, frames, what);
      bg::Time::timeScale = 1;
      return r;
    }
  } wait{fast};
  KT::SurvivorManager* manager = KT::SurvivorManager::Instance();
  KT::KT_ControllerPanel* hud = KT::KT_ControllerPanel::Instance();
  ASSERT_TRUE(manager && hud);
  // A day with nobody at the gate (the first tide's) has nothing to send.
  PlayResult r = wait(
      play, [&] { return manager->BeginCreate && (manager->SurvivorCount() > 0 || manager->TodayCount() == 0); }, 90 * kSeconds,
      "the day's survivors to queue");
  ASSERT_TRUE(r) << r.message;
  r = play.WalkTo("Checkpoint/Check Point", 0.4f, 60 * kSeconds);
  ASSERT_TRUE(r) << r.message;
  std::string notices;
  KT::GameListeners listen;
  listen.Listen(KT::GameEvents::Get().Notice, [&](const std::string& text, float) { notices += " \"" + text + "\""; });
  KT::KT_Survivor* handed = nullptr;
  listen.Listen(KT::GameEvents::Get().SurvivorAtCheck, [&](KT::KT_Survivor* s) { handed = s; });
  for (int turn = 1; manager->SurvivorCount() > 0; ++turn) {
    ASSERT_LT(turn, 40) << "the queue does not end";
    r = wait(play, [hud] { return hud->NextOneInteractable(); }, 150 * kSeconds,
             "the Next button for survivor " + std::to_string(turn));
    ASSERT_TRUE(r) << r.message;
    ASSERT_NO_FATAL_FAILURE(Tap(play, "NextOne"));
    handed = nullptr;
    r = wait(play, [&] { return manager->CurrentSurvivor() && handed == manager->CurrentSurvivor(); }, 60 * kSeconds,
             "survivor " + std::to_string(turn) + " at the entrance check, handed to the tablet");
    ASSERT_TRUE(r) << r.message;
    bg::Ref<KT::KT_Survivor> s(manager->CurrentSurvivor());
    r = play.WaitUntil([] { return KT::PlayHands::CanTap("TabletButton"); }, 10 * kSeconds, "the tablet's button");
    ASSERT_TRUE(r) << r.message;
    ASSERT_NO_FATAL_FAILURE(Tap(play, "TabletButton"));
    play.Step(20);
    if (KT::KT_TabletPanel::Instance()->CurrentTab() != 0) {
      ASSERT_NO_FATAL_FAILURE(Tap(play, "TabletTab0"));
    }
    std::vector<std::string> order{choose(*s), "DestBlock", "DestQuarantine", "DestLiquidation"};
    std::string sent, why;
    for (const std::string& dest : order) {
      if (PlayResult tap = play.TapControl(dest); !tap) {
        why += " " + tap.message + ";";
        continue;
      }
      if (PlayResult tap = play.TapControl("SendButton"); !tap) {
        why += " " + tap.message + ";";
        continue;
      }
      play.Step(2);
      if (manager->CurrentSurvivor() != s.get()) {
        sent = dest;
        break;
      }
    }
    ASSERT_FALSE(sent.empty()) << "the tablet sent survivor " << turn << " nowhere:" << why << " notices:" << notices;
    if (played) (sent == "DestBlock" ? played->block : sent == "DestQuarantine" ? played->quarantine : played->liquidated).push_back(s);
    if (KT::KT_TabletPanel::Instance()->IsOpen()) {
      ASSERT_NO_FATAL_FAILURE(Tap(play, "TabletClose"));
    }
  }
  bg::Time::timeScale = fast;
  dayend_test::WaitForTheWalks(play);
  bg::Time::timeScale = 1;
}

// The bed, the day's report and its Continue.
inline void SleepAndContinue(PlayDriver& play) {
  ASSERT_NO_FATAL_FAILURE(dayend_test::GoToBed(play));
  play.Step(kSeconds / 2);  // the report fades in
  ASSERT_NO_FATAL_FAILURE(Tap(play, "ReportContinue"));
}

// The autoplay skills over the driver's hands, their notes on the test's output.
struct Bot {
  explicit Bot(PlayDriver& play)
      : context{play.hands(), rng, false, [](std::string_view line) { std::printf("bot: %.*s\n", int(line.size()), line.data()); }} {}
  std::mt19937 rng{7};
  KT::autoplay::BotContext context;
};

// The defence pictures: a small window at the low preset, so the CPU rasteriser keeps up with a
// whole fight, and the pictures saved in the build folder.
class DrawnDefence : public ::testing::Test {
 protected:
  static play::PlayOptions Windowed() {
    play::PlayOptions o;
    o.windowed = true;
    o.screen = {640, 360};
    o.quality = "low";
    return o;
  }
  void SetUp() override {
    if (!bg_test::HasDisplay()) BG_CANNOT_DRAW("no display (ctest runs these under xvfb-run)");
    ASSERT_TRUE(play.Start()) << play.error();
    if (!bg::Renderer::Current() || bg::Renderer::Current()->headless()) BG_CANNOT_DRAW("no OpenGL 3.3 context");
  }
  static std::string Out(const char* name) { return std::string(BG_BINARY_DIR) + "/" + name; }
  PlayDriver play{Windowed()};
  Bot bot{play};
};

}  // namespace defence_play

// Day 5's evacuation in the real city, played through the controls with the autoplay's skills: the
// survivors of days 4 and 5 admitted to the Block from the tablet, the evacuation console lit by the
// day's last survivor, the line-up and the sorting panel where each survivor goes on the blue or
// the red truck by the rule the panel shows, Finish, the bed and the report that judges every
// loading on the ledger, and the convoy defended from the drone to its arrival.
//
// The one set-up done through the game rather than the controls, to save minutes of play: the
// calendar jumped to day 4 (as a continued save of day 4 starts it).
#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include <glm/gtc/quaternion.hpp>

#include "base/BaseManager.h"
#include "core/GameEvents.h"
#include "core/GameManager.h"
#include "defence/KT_Truck.h"
#include "defence/ZombieManager.h"
#include "defence_play_flow.h"
#include "gl_test_env.h"
#include "platform/render/renderer.h"
#include "platform/storage/data_folder.h"
#include "platform/render/window.h"
#include "player/KT_CharacterMovement.h"
#include "player/KT_ConnectEvacuation.h"
#include "ui/KT_DroneControllerPanel.h"
#include "ui/KT_DailyReportPanel.h"
#include "ui/KT_DefencePurchasePanel.h"
#include "ui/KT_EvacuationPanel.h"
#include "ui/KT_VictoryPanel.h"

namespace {

using namespace defence_play;

KT::ZombieManager* Zombies() { return KT::ZombieManager::Instance(); }
KT::BaseManager* Base() { return KT::BaseManager::Instance(); }
KT::KT_ConnectEvacuation* Console() { return KT::KT_ConnectEvacuation::StoredInstance(); }

int Rows(KT::SettlementType t) {
  const auto& rows = KT::GameManager::Instance()->dailySettlements();
  auto it = rows.find(t);
  return it == rows.end() ? 0 : it->second.Count;
}
int Booked(KT::SettlementType t) {
  const auto& rows = KT::GameManager::Instance()->dailySettlements();
  auto it = rows.find(t);
  return it == rows.end() ? 0 : it->second.Money;
}

// What the day's end owes each loading, from each loaded survivor's own record.
struct Judged {
  int correct = 0, norule = 0, wrong = 0;
};
Judged Expected() {
  Judged j;
  for (const auto& s : Base()->RedTruckSurvivors())
    if (s) (s->Data().IsInfector || s->Sex() != KT::Sex::Female ? j.wrong : j.correct) += 1;
  for (const auto& s : Base()->BlueTruckSurvivors())
    if (s) (s->Data().IsInfector ? j.wrong : j.norule) += 1;
  return j;
}

// Days 4 and 5 at the checkpoint, everyone sent to the Block; day 5's last survivor lights the
// evacuation console.
void PlayToTheEvacuationConsole(PlayDriver& play, float fast = 1) {
  PlayResult r = play.WaitUntil([] { return Days() && Days()->Day() >= 1; }, 10 * kSeconds, "day 1");
  ASSERT_TRUE(r) << r.message;
  ASSERT_NO_FATAL_FAILURE(JumpToDay(play, 4));
  auto block = [](const KT::KT_Survivor&) { return std::string("DestBlock"); };
  DayPlayed day4;
  ASSERT_NO_FATAL_FAILURE(PlayTheQueue(play, block, &day4, fast));
  ASSERT_FALSE(day4.block.empty()) << "day 4 admitted someone";
  ASSERT_NO_FATAL_FAILURE(SleepAndContinue(play));
  r = play.WaitUntil([] { return Days()->Day() == 5; }, 5 * kSeconds, "day 5");
  ASSERT_TRUE(r) << r.message;
  ASSERT_FALSE(Console()->Interactable()) << "the console waits for the day's queue";
  ASSERT_NO_FATAL_FAILURE(PlayTheQueue(play, block, nullptr, fast));
  r = play.WaitUntil([] { return Console()->Interactable(); }, 10 * kSeconds, "the evacuation console to light up");
  ASSERT_TRUE(r) << r.message;
  ASSERT_GE(Base()->BlockSurvivorCount(), 2) << "survivors admitted through play wait in the Block";
}

class ScenarioEvacuation : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(play.Start()) << play.error();
    // The survivors' walks between the taps are fast-forwarded.
    ASSERT_NO_FATAL_FAILURE(PlayToTheEvacuationConsole(play, 4));
  }
  PlayDriver play;
  Bot bot{play};
};

TEST_F(ScenarioEvacuation, DayFivesSurvivorsAreSortedJudgedAndTheirConvoyDefended) {
  // The console, the line-up at the trucks, the sorting panel.
  PlayResult r = KT::autoplay::UseEvacuationConsole(bot.context);
  ASSERT_TRUE(r) << r.message;
  KT::KT_EvacuationPanel* panel = KT::KT_EvacuationPanel::Instance();
  ASSERT_TRUE(panel->IsShown());
  const int inBlock = Base()->BlockSurvivorCount();
  const auto [uninfected, women] = Base()->GetSurvivorCount();
  EXPECT_EQ(panel->BlueCount(), uninfected - women);
  EXPECT_EQ(panel->RedCount(), women);
  EXPECT_EQ(panel->PageText(), "1/" + std::to_string(inBlock));
  // Paging wraps at both ends.
  ASSERT_NO_FATAL_FAILURE(Tap(play, "EvacuationPrevious"));
  EXPECT_EQ(panel->PageText(), std::to_string(inBlock) + "/" + std::to_string(inBlock));
  ASSERT_NO_FATAL_FAILURE(Tap(play, "EvacuationNext"));
  EXPECT_EQ(panel->PageText(), "1/" + std::to_string(inBlock));

  KT::autoplay::SortReport sorted;
  r = KT::autoplay::SortOntoTrucks(bot.context, &sorted);
  ASSERT_TRUE(r) << r.message;
  EXPECT_FALSE(panel->IsShown());
  EXPECT_EQ(int(Base()->BlueTruckSurvivors().size()), sorted.blue);
  EXPECT_EQ(int(Base()->RedTruckSurvivors().size()), sorted.red);
  EXPECT_GT(sorted.blue + sorted.red, 0) << "someone was loaded";
  EXPECT_LE(sorted.blue, uninfected - women) << "no more than the blue truck's seats";
  EXPECT_LE(sorted.red, women);
  for (const auto& s : Base()->RedTruckSurvivors())
    if (s) {
      EXPECT_EQ(s->Sex(), KT::Sex::Female) << "the red truck takes women only, as its rule reads";
    }
  EXPECT_EQ(Base()->BlockSurvivorCount(), inBlock - sorted.blue - sorted.red);
  EXPECT_FALSE(Console()->Interactable()) << "the sorting is over";

  // The bed, and the day's end judging every loading.
  const Judged want = Expected();
  ASSERT_NO_FATAL_FAILURE(dayend_test::GoToBed(play));
  EXPECT_EQ(Rows(KT::SettlementType::EvacuationCorrectsorted), want.correct);
  EXPECT_EQ(Rows(KT::SettlementType::EvacuationNorule), want.norule);
  EXPECT_EQ(Rows(KT::SettlementType::EvacuationIncorrectsorted), want.wrong);
  EXPECT_EQ(Booked(KT::SettlementType::EvacuationCorrectsorted), 1500 * want.correct);
  EXPECT_EQ(Booked(KT::SettlementType::EvacuationNorule), 1500 * want.norule);
  EXPECT_EQ(Booked(KT::SettlementType::EvacuationIncorrectsorted), -250 * want.wrong);
  EXPECT_EQ(Base()->TodayEvacuationCount(), want.correct + want.norule);
  EXPECT_TRUE(Base()->BlueTruckSurvivors().empty() && Base()->RedTruckSurvivors().empty()) << "the trucks are emptied";
  // The report lists the rows it booked.
  KT::KT_DailyReportPanel* report = KT::KT_DailyReportPanel::Instance();
  EXPECT_EQ(report->ShownIncomeRows(), int(KT::GameManager::Instance()->GetIncome().size()));
  play.Step(kSeconds / 2);

  // Its Continue opens the defence purchase, and the convoy leaves.
  ASSERT_NO_FATAL_FAILURE(Tap(play, "ReportContinue"));
  r = play.WaitUntil([] { return KT::KT_DefencePurchasePanel::Instance()->IsShown(); }, 2 * kSeconds, "the purchase");
  ASSERT_TRUE(r) << r.message;
  size_t mostTrucks = 0;
  bool halted = false, stoodStill = true;
  glm::vec3 haltedAt(0);
  std::string hpCaption;
  play.EachFrame([&] {
    if (hpCaption.empty() && KT::KT_DroneControllerPanel::Instance() && KT::KT_DroneControllerPanel::Instance()->IsShown())
      hpCaption = KT::PlayHands::LabelText("DroneHP");
    mostTrucks = std::max(mostTrucks, Zombies()->Trucks().size());
    if (Zombies()->ZombieEvacuationStop() && !Zombies()->Trucks().empty()) {
      const glm::vec3 p = Zombies()->Trucks()[0]->transform()->position();
      if (!halted) haltedAt = p;
      stoodStill = stoodStill && glm::length(p - haltedAt) < 0.01f;
      halted = true;
    }
  });
  KT::autoplay::FightPlan plan;
  KT::autoplay::FightReport fight;
  r = KT::autoplay::DefendConvoy(bot.context, plan, &fight);
  ASSERT_TRUE(r) << r.message;
  EXPECT_TRUE(fight.won) << "trucks' hit points " << Base()->TruckHP();
  EXPECT_GT(fight.gunBursts, 0) << "the guns kept the chasers off";
  EXPECT_EQ(mostTrucks, 5u);
  EXPECT_EQ(hpCaption, "Convoy") << "the drone's bar names what it guards";
  EXPECT_TRUE(halted) << "the convoy halts on the road";
  EXPECT_TRUE(stoodStill) << "nobody moves while it halts";
  EXPECT_GT(Base()->TruckHP(), 0.0f);
  r = play.WaitUntil([] { return Days()->Day() == 6; }, 5 * kSeconds, "day 6");
  ASSERT_TRUE(r) << r.message;
  EXPECT_TRUE(Zombies()->Trucks().empty());
  EXPECT_EQ(Zombies()->LiveCount(), 0);
  EXPECT_EQ(play.Player()->transform()->parent(), nullptr) << "the player's body leaves the drone seat";
}

// A convoy left to its chasers is lost; the defeat panel's retry opens the order again for a second
// run, and when that one is lost too, giving up pays what can be paid of the price and goes on to
// the next morning. The save the day began with stays on disk throughout.
TEST_F(ScenarioEvacuation, ALostConvoyIsRetriedAndThenGivenUp) {
  PlayResult r = KT::autoplay::UseEvacuationConsole(bot.context);
  ASSERT_TRUE(r) << r.message;
  KT::autoplay::SortReport sorted;
  r = KT::autoplay::SortOntoTrucks(bot.context, &sorted);
  ASSERT_TRUE(r) << r.message;
  ASSERT_GT(sorted.blue + sorted.red, 0) << "someone was loaded";
  ASSERT_NO_FATAL_FAILURE(dayend_test::GoToBed(play));
  ASSERT_NO_FATAL_FAILURE(Tap(play, "ReportContinue"));
  r = play.WaitUntil([] { return KT::KT_DefencePurchasePanel::Instance()->IsShown(); }, 2 * kSeconds, "the purchase");
  ASSERT_TRUE(r) << r.message;

  int lost = 0, purchases = 0;
  KT::GameListeners listen;
  listen.Listen(KT::GameEvents::Get().BattleLost, [&] {
    ++lost;
    EXPECT_TRUE(bg::DataFolder::Exists(KT::GameManager::SaveFileName)) << "a lost convoy keeps the morning's save";
  });
  listen.Listen(KT::GameEvents::Get().DefencePurchaseShown, [&] { ++purchases; });
  // The chasers alone take a long while to stop five trucks: each run starts with the convoy
  // already battered, a set-up through the game, so the loss comes within the test's minutes.
  int battered = 0;
  play.EachFrame([&] {
    if (battered <= purchases && !Zombies()->Trucks().empty() && Base()->TruckHP() > 0) {
      Base()->SetTruckHPValue(std::min(Base()->TruckHP(), 0.1f * Base()->TruckMaxHP()));
      ++battered;
    }
  });
  KT::autoplay::FightPlan watch;
  watch.shoot = false;
  watch.retries = 1;
  KT::autoplay::FightReport fight;
  // Nothing is done while the trucks fall: the wait is fast-forwarded.
  bg::Time::timeScale = 4;
  r = KT::autoplay::DefendConvoy(bot.context, watch, &fight);
  bg::Time::timeScale = 1;
  ASSERT_TRUE(r) << r.message;
  EXPECT_TRUE(fight.lost) << "trucks' hit points " << Base()->TruckHP();
  EXPECT_EQ(lost, 2) << "lost, retried and lost again";
  EXPECT_EQ(purchases, 1) << "the retry opens the order again";
  r = play.WaitUntil([] { return Days()->Day() == 6; }, 5 * kSeconds, "day 6 after giving up");
  ASSERT_TRUE(r) << r.message;
  EXPECT_TRUE(Zombies()->Trucks().empty());
  EXPECT_EQ(Zombies()->LiveCount(), 0);
}

// ---- what the player sees -------------------------------------------------------------------------

using RenderGLScenarioEvacuation = DrawnDefence;

// Drawn by the CPU rasteriser: left out of the sanitizer build, where the headless scenario above
// plays the same day.
#if !defined(__SANITIZE_ADDRESS__)
TEST_F(RenderGLScenarioEvacuation, TheSortingPanelAndTheConvoyOnTheRoad) {
  // The survivors' walks are fast-forwarded: only the sorting and the road are drawn at the pace.
  ASSERT_NO_FATAL_FAILURE(PlayToTheEvacuationConsole(play, 8));
  PlayResult r = KT::autoplay::UseEvacuationConsole(bot.context);
  ASSERT_TRUE(r) << r.message;
  play.Step(10);
  r = play.SaveScreen(Out("evacuation_sorting_panel.png"));
  ASSERT_TRUE(r) << r.message;
  r = KT::autoplay::SortOntoTrucks(bot.context, nullptr);
  ASSERT_TRUE(r) << r.message;
  ASSERT_NO_FATAL_FAILURE(SleepAndContinue(play));
  r = KT::autoplay::OrderDefence(bot.context, {0, 0, 0});
  ASSERT_TRUE(r) << r.message;
  // The trucks drive by the physics step once a frame, so the road is not fast-forwarded.
  r = play.WaitUntil([] { return Zombies()->ZombieEvacuationStop(); }, 90 * kSeconds, "the convoy's halt");
  ASSERT_TRUE(r) << r.message;
  ASSERT_EQ(Zombies()->Trucks().size(), 5u);
  r = KT::autoplay::AimDrone(bot.context, Zombies()->Trucks()[2]->transform()->position());
  ASSERT_TRUE(r) << r.message;
  play.Step(2);
  r = play.SaveView(Out("convoy_on_the_road.png"), 1280, 720);
  ASSERT_TRUE(r) << r.message;
  r = play.SaveScreen(Out("convoy_drone_hud.png"));
  ASSERT_TRUE(r) << r.message;
}
#endif

}  // namespace

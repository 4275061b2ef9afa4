/*
 * Plays the day manager through the six guided days and some of the plain days that follow, in the
 * scene the fixture builds. Tests of a day's opening start it with NewDay, while others go
 * straight to a position with SetDay and SetDayStep. From there the step moves on through a
 * GuideTrigger or through time let pass by Seconds, and timed steps are checked shortly before and
 * after they fall due. The results are read where the player would meet them: the captain's line,
 * the pointer icon, money and the objects in the scene.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "core_fixture.h"
#include "platform/log/log.h"

namespace {

using KT::GuideTrigger;
using KT::SettlementType;

class CoreDay : public core_test::CoreUnitScene {
 protected:
  // Counts over the whole scene and does not ask the panel, so a pointer the panel has lost track
  // of is still found. Each icon shown adds 1.
  int IconsShown() const {
    int n = 0;
    for (auto* icon : bg::FindObjectsOfType<KT::KT_TargetIcon>(true)) n += icon->ShowIcon();
    return n;
  }
  // The pointer the panel shows over the place the day points at, or null.
  KT::KT_TargetIcon* Pointer() const { return icons->IconFor(day->PointedAt()); }
};

// The rows fit a cycle of four days: tides on 3, 7 and 11, evacuations on 5, 9 and 13, with day 1
// left out. Damage stays at 1 up to day 10 and then grows by 0.01 a day, so day 13 gives 1.03 and
// day 20 gives 1.1.
TEST_F(CoreDay, DayRulesByDay) {
  struct Case {
    int day;
    bool tide;
    bool evacuation;
    float damage;
  };
  const Case cases[] = {
      {1, false, false, 1.0f},  {2, false, false, 1.0f},  {3, true, false, 1.0f},   {4, false, false, 1.0f},
      {5, false, true, 1.0f},   {6, false, false, 1.0f},  {7, true, false, 1.0f},   {9, false, true, 1.0f},
      {10, false, false, 1.0f}, {11, true, false, 1.01f}, {13, false, true, 1.03f}, {20, false, false, 1.1f},
  };
  for (const Case& c : cases) {
    day->SetDay(c.day);
    EXPECT_EQ(day->IsCorpseTide(), c.tide) << "day " << c.day;
    EXPECT_EQ(day->IsEvacuationDay(), c.evacuation) << "day " << c.day;
    EXPECT_FLOAT_EQ(day->GetDamageMult(), c.damage) << "day " << c.day;
  }
  // The rows above are samples; this covers every day up to 40, on none of which both events may
  // fall.
  for (int d = 1; d <= 40; ++d) {
    day->SetDay(d);
    EXPECT_FALSE(day->IsCorpseTide() && day->IsEvacuationDay()) << "day " << d;
  }
}

// A day above zero is taken as given, while -1 and 0 count on from the current day. Starting at 0,
// the four calls give 1, 2, 9 and 10.
TEST_F(CoreDay, NewDayCountsOnAndRaisesTheChange) {
  // Declared before the listener, so it is destroyed after it; the handler holds a reference to
  // this vector.
  std::vector<int> seen;
  KT::GameListeners listen;
  listen.Listen(KT::GameEvents::Get().DayChange, [&](int d) { seen.push_back(d); });
  day->NewDay(-1);
  day->NewDay(0);
  day->NewDay(9);
  day->NewDay(-1);
  EXPECT_EQ(seen, (std::vector<int>{1, 2, 9, 10}));
  day->SetDayStep(4);
  day->NewDay(-1);
  EXPECT_EQ(day->DayStep(), 4) << "after the guided days the step is left alone";
}

// Every guided step left through an event elsewhere in the game: the trigger moves the step on
// only on its day and from its steps; fired anywhere else it does nothing.
TEST_F(CoreDay, GuideTransitionTable) {
  struct Row {
    int day;
    GuideTrigger trigger;
    std::vector<int> from;  // empty: any step
    int to;
  };
  // A trigger can have several rows for one day: SurvivorAtEntranceCheck leads from step 3 to 4,
  // and from 4, 5 or 6 to 7. Their starting steps do not overlap, so the order of the rows has no
  // effect on the lookup below.
  const std::vector<Row> table = {
      {1, GuideTrigger::EnterCheckPoint, {1}, 2},
      {1, GuideTrigger::SurvivorWalksToCheck, {2}, 3},
      {1, GuideTrigger::SurvivorAtEntranceCheck, {3}, 4},
      {1, GuideTrigger::MarkedRedSkin, {4}, 5},
      {1, GuideTrigger::SurvivorAtEntranceCheck, {4, 5, 6}, 7},
      {1, GuideTrigger::LastSurvivorLeft, {7}, 8},
      {2, GuideTrigger::QuarantineSurvivorAtCheck, {1}, 2},
      {2, GuideTrigger::SurvivorLeftCheck, {2}, 3},
      {2, GuideTrigger::PickedUpFirstTool, {3}, 4},
      {3, GuideTrigger::TabletOpened, {0}, 1},
      {3, GuideTrigger::SuppliesBought, {0, 1, 2}, 3},
      {3, GuideTrigger::EnterRechargeArea, {3}, 5},
      {3, GuideTrigger::CartLoaded, {5}, 6},
      {3, GuideTrigger::EnterGoodsCart, {6}, 7},
      {3, GuideTrigger::CartDelivered, {7, 8}, 9},
      {3, GuideTrigger::DailyReportClosed, {9}, 10},
      {5, GuideTrigger::LastSurvivorLeft, {}, 3},
  };
  // Where a trigger leads from (day, step), by the table; -1 for nowhere.
  auto expected = [&](int d, GuideTrigger t, int s) {
    for (const Row& r : table)
      if (r.day == d && r.trigger == t && (r.from.empty() || std::count(r.from.begin(), r.from.end(), s))) return r.to;
    return -1;
  };
  // The sweep tries each trigger named in the table once, so a new trigger is covered as soon as
  // it has a row.
  std::vector<GuideTrigger> triggers;
  for (const Row& r : table)
    if (std::find(triggers.begin(), triggers.end(), r.trigger) == triggers.end()) triggers.push_back(r.trigger);

  bg::log::SetQuiet(true);
  for (GuideTrigger t : triggers) {
    for (int d = 1; d <= 8; ++d) {
      // The fixture's step counts are indexed by the day itself. Days 7 and 8 have no guide, so 11
      // steps are tried there to show that no trigger moves them.
      const int steps = d <= 6 ? core_test::kStepsOfDay[d] : 11;
      for (int s = 0; s < steps; ++s) {
        // Day and step are set again for every try, since the Advance before may have moved them.
        day->SetDay(d);
        day->SetDayStep(s);
        const int want = expected(d, t, s);
        const bool moved = day->Advance(t);
        const std::string where = "trigger " + std::to_string(static_cast<int>(t)) + " on day " + std::to_string(d) +
                                  " step " + std::to_string(s);
        EXPECT_EQ(moved, want >= 0) << where;
        // A refused trigger must leave the step where it was. On day 3, EnterRechargeArea takes
        // step 3 to 5 but leaves step 4 at 4.
        EXPECT_EQ(day->DayStep(), want >= 0 ? want : s) << where;
      }
    }
  }
  bg::log::SetQuiet(false);
}

TEST_F(CoreDay, EnteringAStepShowsItsLineOnGuidedDaysOnly) {
  day->SetDay(2);
  day->SetDayStep(3);
  EXPECT_EQ(messages->speakKey(), "CAPTAIN_DAY2_3");
  EXPECT_TRUE(messages->speakShown());
  EXPECT_TRUE(messages->IsSpeaking()) << "the captain's voice plays with the line";
  Seconds(10);
  EXPECT_TRUE(messages->speakShown()) << "a guided line stays until replaced or hidden";
  // On a plain day the step is still counted, but no line belongs to it, so the message from day 2
  // stays as it was.
  day->SetDay(7);
  day->SetDayStep(1);
  EXPECT_EQ(messages->speakKey(), "CAPTAIN_DAY2_3");
  EXPECT_EQ(day->DayStep(), 1);
}

TEST_F(CoreDay, AMissingLineIsReportedAndSkipped) {
  day->SetCaptainLines(4, {});
  bg::log::SetQuiet(true);
  // Quiet and capture are used together: the messages stay off the console but are still collected
  // for the check below.
  bg::log::BeginCapture();
  day->NewDay(4);
  auto lines = bg::log::EndCapture();
  bg::log::SetQuiet(false);
  EXPECT_EQ(day->DayStep(), 0);
  EXPECT_TRUE(std::any_of(lines.begin(), lines.end(),
                          [](const std::string& l) { return l.find("no captain's line") != std::string::npos; }));
}

TEST_F(CoreDay, DayOneOpensWithTheWayToTheCheckpoint) {
  day->NewDay(1);
  EXPECT_EQ(day->DayStep(), 0);
  EXPECT_EQ(messages->speakKey(), "CAPTAIN_DAY1_0");
  // The step falls due one second after the line ends: 0.9 seconds past it nothing has moved, and
  // the 0.2 below brings that to 1.1.
  Seconds(core_test::kLineSeconds + 0.9f);
  EXPECT_EQ(day->DayStep(), 0) << "the opening line plays out first, plus a second";
  Seconds(0.2f);
  EXPECT_EQ(day->DayStep(), 1);
  ASSERT_NE(Pointer(), nullptr);
  EXPECT_EQ(Pointer()->Target(), checkpoint);
  EXPECT_TRUE(day->Advance(GuideTrigger::EnterCheckPoint));
  EXPECT_EQ(Pointer(), nullptr) << "step 2 gives the pointer back";
  // The icon goes back to the panel's idle ones and is not destroyed, so the count tells a
  // returned pointer from one never taken.
  EXPECT_EQ(icons->idleCount(), 1);
}

TEST_F(CoreDay, DayOneSkipsStepOneWhenThePlayerIsAlreadyAtTheCheckpoint) {
  day->NewDay(1);
  // Set after the day has opened, so the place must be looked up when the timer runs out and not
  // when it starts. Step 0 then goes straight to 2.
  movement->InCheckPoint = true;
  Seconds(core_test::kLineSeconds + 1.1f);
  EXPECT_EQ(day->DayStep(), 2);
  EXPECT_EQ(Pointer(), nullptr);
  EXPECT_EQ(icons->idleCount(), 0) << "no pointer was ever taken";
}

TEST_F(CoreDay, DayOneEndsWithThePointerToTheBedGivenBack) {
  day->NewDay(1);
  day->SetDayStep(8);
  ASSERT_NE(Pointer(), nullptr);
  EXPECT_EQ(Pointer()->Target(), bed);
  day->SetDayStep(8);  // entering the step again must not leave a second pointer out
  EXPECT_EQ(IconsShown(), 1);
  // Kept because Pointer() gives null once the day is over, and the icon itself must be checked to
  // be hidden.
  KT::KT_TargetIcon* icon = Pointer();
  day->EndDay();
  EXPECT_FALSE(messages->speakShown());
  EXPECT_EQ(Pointer(), nullptr);
  EXPECT_FALSE(icon->ShowIcon());
  EXPECT_EQ(IconsShown(), 0);
  EXPECT_EQ(icons->idleCount(), 1);
}

TEST_F(CoreDay, DayTwoHintsTheQuarantineAndMovesOnAfterTheLine) {
  auto* held = Add<KT::KT_Survivor>("Held");
  // The survivor has to be in quarantine before the day starts, as the opening hints at those held
  // there. The hint comes about half a second in: not yet at 0.4, there at 0.6.
  base->AddQuarantineSurvivor(held);
  day->NewDay(2);
  Seconds(0.4f);
  EXPECT_FALSE(held->TopHintShown());
  EXPECT_EQ(icons->IconFor(held->transform()), nullptr);
  Seconds(0.2f);
  EXPECT_TRUE(held->TopHintShown());
  ASSERT_NE(icons->IconFor(held->transform()), nullptr);
  EXPECT_TRUE(icons->IconFor(held->transform())->ShowIcon());
  Seconds(core_test::kLineSeconds + 0.6f);
  EXPECT_EQ(day->DayStep(), 1);
  // From step 1 only the survivor's arrival at the check leads on; leaving it counts from step 2.
  EXPECT_FALSE(day->Advance(GuideTrigger::SurvivorLeftCheck));
  EXPECT_TRUE(day->Advance(GuideTrigger::QuarantineSurvivorAtCheck));
}

TEST_F(CoreDay, DayThreeGrantsSupportAndLiftsDebt) {
  struct Case {
    int moneyBefore;
    int moneyAfter;
  };
  // A debt is raised to zero before the 2000 are added, so -500 and 0 both end at 2000, while 1000
  // becomes 3000.
  for (const Case& c : {Case{-500, 2000}, Case{0, 2000}, Case{1000, 3000}}) {
    // The passes share one game, so the day's rows are reset to let Count be 1 each time.
    game->ResetDay();
    game->SetMoney(c.moneyBefore);
    // The button and the auto supply are switched off in every pass, so finding them on afterwards
    // is the work of NewDay.
    tablet->SetButtonInteractable(2, false);
    controls->SetAutoSupply(false);
    day->NewDay(3);
    EXPECT_EQ(game->Money(), c.moneyAfter) << c.moneyBefore;
    const auto& row = game->dailySettlements().at(SettlementType::SupportGoverment);
    EXPECT_EQ(row.Count, 1);
    EXPECT_EQ(row.Money, 2000);
    EXPECT_TRUE(tablet->ButtonInteractable(2));
    EXPECT_TRUE(controls->autoSupplyShown());
    EXPECT_TRUE(info->tabletButtonShown()) << "the tablet button is rung";
    EXPECT_EQ(day->DayStep(), 0);
  }
}

TEST_F(CoreDay, DayThreeStepOneTimerYieldsToAnEarlierPurchase) {
  day->NewDay(3);
  EXPECT_TRUE(day->Advance(GuideTrigger::TabletOpened));
  EXPECT_TRUE(day->Advance(GuideTrigger::SuppliesBought));
  EXPECT_EQ(day->DayStep(), 3);
  ASSERT_NE(Pointer(), nullptr);
  EXPECT_EQ(Pointer()->Target(), cart);
  // Waits past the moment when the timer begun at step 1 is due. It must look at the current step
  // before acting, or it would pull the guide back from 3 to 2.
  Seconds(core_test::kLineSeconds + 1.5f);
  EXPECT_EQ(day->DayStep(), 3) << "the step-1 timer found the step moved on";

  day->SetDayStep(1);
  Seconds(core_test::kLineSeconds + 1.1f);
  EXPECT_EQ(day->DayStep(), 2) << "left alone, step 1 moves on by itself";
}

TEST_F(CoreDay, DayThreeCartRunPointsTheWay) {
  day->NewDay(3);
  day->SetDayStep(6);
  EXPECT_EQ(Pointer()->Target(), cart);
  day->Advance(GuideTrigger::EnterGoodsCart);
  EXPECT_EQ(Pointer()->Target(), generator);
  // Moves the pointer within step 7; the step itself goes on to 8 by its own timer, checked below.
  day->ChangeToDiningRoom();
  EXPECT_EQ(Pointer()->Target(), diningRoom);
  Seconds(core_test::kLineSeconds + 1.1f);
  EXPECT_EQ(day->DayStep(), 8) << "the step-7 timer";
  EXPECT_TRUE(day->Advance(GuideTrigger::CartDelivered));
  EXPECT_EQ(Pointer()->Target(), bed);
  EXPECT_TRUE(survivors->BeginCreate) << "the bed is usable on a day without arrivals";
  EXPECT_EQ(IconsShown(), 1) << "each new pointer gave the old one back";
  day->Advance(GuideTrigger::DailyReportClosed);
  EXPECT_EQ(Pointer(), nullptr);
}

TEST_F(CoreDay, DayFiveOpensAndTheLastSurvivorArmsTheEvacuation) {
  day->NewDay(5);
  Seconds(core_test::kLineSeconds + 1.1f);
  EXPECT_EQ(day->DayStep(), 1);
  // On day 5 this trigger works from any step, so it goes from 1 straight to 3 and skips step 2.
  EXPECT_TRUE(day->Advance(GuideTrigger::LastSurvivorLeft));
  EXPECT_EQ(day->DayStep(), 3);
  EXPECT_EQ(messages->speakKey(), "CAPTAIN_DAY5_3");
}

TEST_F(CoreDay, PickUpsAndTheAirWallFollowTheDay) {
  struct Case {
    int day;
    std::vector<const char*> shown;
  };
  const Case cases[] = {
      {1, {}},
      {3, {"m_Day3AirWall"}},
      {4, {"m_StethoscopeObj"}},
      {5, {"m_ThermometerPulseObj"}},
      {6, {"m_HandgunObj", "m_RegistryAnalyzerObj"}},
      {7, {}},
  };
  for (const Case& c : cases) {
    // The days follow each other in one scene, so each must also hide what the day before showed:
    // day 4 brings the stethoscope and takes the air wall away.
    day->NewDay(c.day);
    for (auto& [field, object] : objects) {
      // These two do not follow the day; ShowScannerAndFlashlight brings them out, as checked
      // after the loop.
      if (std::string(field) == "m_FlashlightObj" || std::string(field) == "m_ScannerObj") continue;
      const bool want = std::find(c.shown.begin(), c.shown.end(), field) != c.shown.end();
      EXPECT_EQ(object->activeSelf(), want) << field << " on day " << c.day;
    }
  }
  EXPECT_FALSE(objects["m_ScannerObj"]->activeSelf());
  day->ShowScannerAndFlashlight();
  EXPECT_TRUE(objects["m_ScannerObj"]->activeSelf());
  EXPECT_TRUE(objects["m_FlashlightObj"]->activeSelf());
}

TEST_F(CoreDay, LoadRunsTheSavedDayOrTheNext) {
  day->Load();
  EXPECT_EQ(day->Day(), 1) << "no record: the next day";
  game->SetSaveData("DayManager", R"({"Day":5})");
  day->Load();
  EXPECT_EQ(day->Day(), 5);
  day->Save();
  // Compared as exact text, so a change of the field's name or of the spacing in the saved record
  // fails here.
  EXPECT_EQ(game->GetSaveData("DayManager"), R"({"Day":5})");
}

}  // namespace

/*
 * Checks the day's ledger that GameManager keeps beside the money. GiveMoney changes the balance
 * and books the amount and count on the row of its settlement type; GetIncome and GetCost then
 * list the booked rows on their own side. ResetDay has to come first, because it creates the rows
 * and clears the previous day's bookings. EndDay adds the fixed costs for the base and the
 * survivors in it, then shows the report.
 */
#include <gtest/gtest.h>

#include <set>
#include <vector>

#include "core_fixture.h"

namespace {

using KT::SettlementType;

class CoreLedger : public core_test::CoreUnitScene {
 protected:
  // Survivors standing in the Block and the Quarantine, for the day's fixed costs.
  void Populate(int block, int quarantine) {
    for (int i = 0; i < block; ++i) base->AddBlockSurvivor(Add<KT::KT_Survivor>("BlockSurvivor"));
    for (int i = 0; i < quarantine; ++i) base->AddQuarantineSurvivor(Add<KT::KT_Survivor>("QuarantineSurvivor"));
  }
  // The lookup uses at, which throws when the row is absent, so call ResetDay before this.
  const KT::DailySettlement& Row(SettlementType t) { return game->dailySettlements().at(t); }
};

TEST_F(CoreLedger, BeforeTheFirstDayBookingsOnlyMoveMoney) {
  EXPECT_TRUE(game->dailySettlements().empty());
  // With no rows yet, the booking must neither fail nor create one; only the balance moves.
  game->GiveMoney(SettlementType::MoveToBlock, 350, 1);
  EXPECT_EQ(game->Money(), KT::GameManager::NewGameMoney + 350);
  EXPECT_TRUE(game->dailySettlements().empty());
  EXPECT_TRUE(game->GetIncome().empty());
}

TEST_F(CoreLedger, ANewDayHasTheSixteenRowsInTypeOrder) {
  game->ResetDay();
  // These are the numeric values of the income types; the other types are costs. The keys below
  // are indexed by the same values.
  const std::set<int> income = {3, 5, 6, 10, 13, 15};
  const char* keys[] = {"REPORT_BASECOST",
                        "REPORT_BUILDINGS_UPGRADED",
                        "REPORT_BUILDINGS_BUY",
                        "REPORT_CONTRABAND_REWARD",
                        "REPORT_EVACUATION_INCORRECTSORTED",
                        "REPORT_EVACUATION_NORULE",
                        "REPORT_SUPPORTGOVERMENT",
                        "REPORT_KILLPENALTY",
                        "REPORT_WRONGITEM",
                        "REPORT_CONTRABAND_MISSED",
                        "REPORT_EVACUATION_CORRECTSORTED",
                        "REPORT_QUARANTINECOST",
                        "REPORT_RESOURCESCOST",
                        "REPORT_MOVETOBLOCK",
                        "REPORT_SURVIVORCOST",
                        "REPORT_LIQUIDATIONREWARD"};
  ASSERT_EQ(game->dailySettlements().size(), 16u);
  // The counter follows the iteration, so this also proves that the type values run from 0 to 15
  // without a gap.
  int expected = 0;
  for (const auto& [type, row] : game->dailySettlements()) {
    EXPECT_EQ(static_cast<int>(type), expected);
    EXPECT_EQ(row.SettlementType, type);
    EXPECT_EQ(row.SettlementName, keys[expected]);
    EXPECT_EQ(row.IsIncome, income.count(expected) == 1) << keys[expected];
    EXPECT_EQ(row.Count, 0);
    EXPECT_EQ(row.Money, 0);
    ++expected;
  }
  EXPECT_TRUE(game->GetIncome().empty());
  EXPECT_TRUE(game->GetCost().empty());
}

TEST_F(CoreLedger, BookingsCountAndSumAndListOnTheirSide) {
  game->ResetDay();
  std::vector<int> raised;
  KT::GameListeners listen;
  // Listening starts before SetMoney, so the 0 it sets is the first value recorded.
  listen.Listen(KT::GameEvents::Get().MoneyChange, [&](int money) { raised.push_back(money); });
  game->SetMoney(0);
  for (int i = 0; i < 3; ++i) game->GiveMoney(SettlementType::MoveToBlock, KT::KT_GameHelper::Daily_MoveToBlock, 1);
  game->GiveMoney(SettlementType::KillPenalty, KT::KT_GameHelper::Daily_KillPenalty, 1);
  // The amount is the total for all five units, not a unit price: GiveMoney does not multiply it
  // by the count.
  game->GiveMoney(SettlementType::ResourcesCost, -5 * KT::KT_GameHelper::Buy_Fuel, 5);
  game->GiveMoney(SettlementType::ContrabandReward, 100, 0);  // a count of 0: money moves, row stays unlisted

  // Each call raises the new balance once, not the change: three times +350 gives 1050, the
  // penalty of 1300 gives -250, fuel at 5 * 60 gives -550, and the reward of 100 gives -450.
  EXPECT_EQ(raised, (std::vector<int>{0, 350, 700, 1050, -250, -550, -450}));
  EXPECT_EQ(Row(SettlementType::MoveToBlock).Count, 3);
  EXPECT_EQ(Row(SettlementType::MoveToBlock).Money, 1050);
  EXPECT_EQ(Row(SettlementType::ResourcesCost).Count, 5);
  EXPECT_EQ(Row(SettlementType::ContrabandReward).Count, 0);
  EXPECT_EQ(Row(SettlementType::ContrabandReward).Money, 100);

  auto types = [](const std::vector<KT::DailySettlement>& rows) {
    std::vector<SettlementType> out;
    for (auto& r : rows) out.push_back(r.SettlementType);
    return out;
  };
  // Listing depends on the count, not the money: the contraband row is an income type holding 100,
  // yet its count of 0 keeps it out.
  EXPECT_EQ(types(game->GetIncome()), (std::vector<SettlementType>{SettlementType::MoveToBlock}));
  EXPECT_EQ(types(game->GetCost()),
            (std::vector<SettlementType>{SettlementType::KillPenalty, SettlementType::ResourcesCost}));

  game->ResetDay();
  EXPECT_TRUE(game->GetIncome().empty() && game->GetCost().empty()) << "every day starts a new ledger";
  EXPECT_EQ(game->Money(), -450) << "but the money stays";
}

TEST_F(CoreLedger, EndOfDayBooksTheFixedCostsAndShowsTheReport) {
  game->ResetDay();
  day->NewDay(4);
  // Four in the Block cost 100 each and two in the Quarantine 300 each, while the base costs a
  // flat 150. The total of 1150 takes the 1000 below zero, to -150.
  Populate(4, 2);
  game->SetMoney(1000);
  game->EndDay();
  const auto cost = game->GetCost();
  // The assert guards the indexing below. Costs come in type order (0, 11, 14), so the Quarantine
  // stands before the survivors.
  ASSERT_EQ(cost.size(), 3u);
  EXPECT_EQ(cost[0].SettlementType, SettlementType::BaseCost);
  EXPECT_EQ(cost[0].Count, 1);
  EXPECT_EQ(cost[0].Money, -150);
  EXPECT_EQ(cost[1].SettlementType, SettlementType::QuarantineCost);
  EXPECT_EQ(cost[1].Count, 2);
  EXPECT_EQ(cost[1].Money, -600);
  EXPECT_EQ(cost[2].SettlementType, SettlementType::SurvivorCost);
  EXPECT_EQ(cost[2].Count, 4);
  EXPECT_EQ(cost[2].Money, -400);
  EXPECT_EQ(game->Money(), 1000 - 150 - 400 - 600);
  EXPECT_TRUE(report->isShown());
  EXPECT_FALSE(game->PlayBgSound()) << "the report pauses the ambient sounds";
}

TEST_F(CoreLedger, AnEmptyBaseCostsOnlyTheBaseItself) {
  game->ResetDay();
  day->NewDay(4);
  game->EndDay();
  // With nobody in the Block or the Quarantine, their costs must not appear as empty lines in the
  // list.
  ASSERT_EQ(game->GetCost().size(), 1u);
  EXPECT_EQ(game->GetCost()[0].SettlementType, SettlementType::BaseCost);
}

}  // namespace

// The bot's base skills in the real city, through the bot's own hands: a day on which TendBase
// reads the base tab, builds by its plan, orders supplies onto the shelves and carries them to the
// buildings by hand, buys an upgrade and walks back to the checkpoint; then the day's end, where
// FinishDayReport reads the report and taps through it to the next morning.
//
// Set-ups done through the game rather than the controls, only to save minutes of play: the
// calendar jumped to day 6 and continued from its save (as a continued game of that day starts,
// with the upgrades tab open), money given (as days of admissions would), and the day ended at
// once (the day's survivors are the checkpoint skills' work).
#include <gtest/gtest.h>

#include <cstdio>
#include <map>
#include <random>
#include <string>
#include <vector>

#include "autoplay/BaseSkills.h"
#include "base/BaseManager.h"
#include "base/KT_Clinic.h"
#include "base/KT_DiningRoom.h"
#include "base/KT_Generator.h"
#include "base/KT_GoodsCart.h"
#include "base/KT_GoodsShelves.h"
#include "core/DayManager.h"
#include "core/GameManager.h"
#include "core/KT_UpgradeItem.h"
#include "platform/scene/gameobject.h"
#include "platform/scene/scene_manager.h"
#include "platform/scene/transform.h"
#include "platform/scene/world.h"
#include "play_driver.h"
#include "ui/KT_DailyReportPanel.h"

namespace {

using KT::PlayResult;
using KT::SettlementType;

constexpr int kSeconds = 60;  // frames

KT::DayManager* Days() { return KT::DayManager::Instance(); }
KT::BaseManager* Base() { return KT::BaseManager::Instance(); }
KT::GameManager* Game() { return KT::GameManager::Instance(); }

// The money the day's ledger has booked so far, every row together.
int Booked() {
  int sum = 0;
  for (const auto& [type, row] : Game()->dailySettlements()) sum += row.Money;
  return sum;
}

int UpgradesBought() {
  int n = 0;
  for (auto& go : bg::World::Get().objects())
    if (auto* item = go->GetComponent<KT::KT_UpgradeItem>(); item && item->IsUpgrade()) ++n;
  return n;
}

// What a kind of goods holds: on its shelf and in its building's drop area.
struct Goods {
  KT::KT_GoodsShelves* shelf;
  KT::KT_Base* building;
  int Stock() const;
};
int Goods::Stock() const {
  if (auto* g = dynamic_cast<KT::KT_Generator*>(building)) return g->CurrentFuel();
  if (auto* d = dynamic_cast<KT::KT_DiningRoom*>(building)) return d->CurrentProvision();
  if (auto* c = dynamic_cast<KT::KT_Clinic*>(building)) return c->CurrentMedkits();
  return 0;
}

// The policy is a parameter of the day's cases: the sloppy bot slips now and then, and whatever it
// does still has to add up.
class AutoplayBase : public ::testing::TestWithParam<bool> {
 protected:
  AutoplayBase() : play(Options()), ctx{hands, rng, false, [this](std::string_view line) { Note(line); }} {}
  static play::PlayOptions Options() {
    play::PlayOptions o;
    o.screen = {1280, 720};
    return o;
  }
  void SetUp() override {
    ASSERT_TRUE(play.Start()) << play.error();
    const PlayResult r = play.WaitUntil([] { return Days() && Days()->Day() == 1 && Days()->DayStep() >= 1; },
                                        40 * kSeconds, "day 1 to begin and its opening line to end");
    ASSERT_TRUE(r) << r.message;
  }
  void Note(std::string_view line) {
    notes.emplace_back(line);
    std::printf("bot: %.*s\n", static_cast<int>(line.size()), line.data());
  }

  // Day `day` saved at its start and the game continued from that save.
  void ContinueDay(int day) {
    Days()->SetDay(day - 1);
    Game()->NewDay(true);
    play.Step();
    ASSERT_EQ(Days()->Day(), day);
    KT::GameManager* before = Game();
    bg::SceneManager::LoadScene("city");
    const PlayResult r = play.WaitUntil(
        [before, day] {
          return !bg::SceneManager::isLoading() && KT::GameManager::StoredInstance() &&
                 KT::GameManager::StoredInstance() != before && Days() && Days()->Day() == day;
        },
        20 * kSeconds, "the city to load again and continue the save");
    ASSERT_TRUE(r) << r.message;
    play.Step(kSeconds);
  }

  std::vector<Goods> AllGoods() {
    return {{Base()->FuelShelves(), Base()->Generators()[0].get()},
            {Base()->ProvisionShelves(), Base()->DiningRooms()[0].get()},
            {Base()->MedkitsShelves(), Base()->Clinics()[0].get()}};
  }

  play::PlayDriver play;
  KT::PlayHands hands{[this] { play.Step(); }};
  std::mt19937 rng{7};
  KT::autoplay::BotContext ctx;
  std::vector<std::string> notes;
};

TEST_P(AutoplayBase, ADayOfTendingTheBaseByThePlanAndTheReportToTheNextMorning) {
  const bool sloppy = GetParam();
  ctx.sloppy = sloppy;
  rng.seed(5);  // a seed on which the sloppy bot slips in its order and in its carrying
  ASSERT_NO_FATAL_FAILURE(ContinueDay(6));
  Game()->SetMoney(30000);
  play.Step(2);
  const std::vector<Goods> goods = AllGoods();
  std::vector<int> shelfBefore, stockBefore, shelfMost;
  for (const Goods& g : goods) {
    shelfBefore.push_back(g.shelf->CurrentCount());
    stockBefore.push_back(g.Stock());
  }
  shelfMost = shelfBefore;
  // The most each shelf held while the bot played: stocked by the order, then carried off.
  play.EachFrame([&] {
    for (size_t i = 0; i < goods.size(); ++i) shelfMost[i] = std::max(shelfMost[i], goods[i].shelf->CurrentCount());
  });
  // The tablet was last put away on the order form, which it opens on again.
  for (const char* control : {"TabletButton", "TabletTab2", "Base Replenish Button", "TabletClose"}) {
    ASSERT_TRUE(play.TapControl(control)) << control;
    play.Step(30);
  }
  const int moneyBefore = Game()->Money();
  const int upgradesBefore = UpgradesBought();
  std::map<SettlementType, KT::DailySettlement> ledgerBefore = Game()->dailySettlements();
  const int bookedBefore = Booked();
  ASSERT_FALSE(Base()->Clinics()[0]->IsUnlock());

  PlayResult r = KT::autoplay::TendBase(ctx);
  ASSERT_TRUE(r) << r.message;
  play.Step(2 * kSeconds);  // the last goods dropped settle in their areas

  // Every dollar that left the purse is on the ledger, under the row it belongs to.
  const auto& ledger = Game()->dailySettlements();
  auto spent = [&](SettlementType t) { return ledger.at(t).Money - ledgerBefore.at(t).Money; };
  auto units = [&](SettlementType t) { return ledger.at(t).Count - ledgerBefore.at(t).Count; };
  const int supplies = spent(SettlementType::ResourcesCost), built = spent(SettlementType::BuildingsBuy),
            upgraded = spent(SettlementType::BuildingsUpgraded);
  EXPECT_EQ(Game()->Money(), moneyBefore + supplies + built + upgraded);
  EXPECT_EQ(Booked() - bookedBefore, supplies + built + upgraded) << "nothing else was booked";
  EXPECT_LT(supplies, 0) << "supplies were bought";
  EXPECT_LT(built, 0) << "the plan's first building went up";
  EXPECT_LT(upgraded, 0) << "buildings were raised or an upgrade bought";

  // What the ledger counts as bought is on the shelves or in the buildings, none of it lost.
  int gained = 0, carried = 0;
  bool stocked = false;
  for (size_t i = 0; i < goods.size(); ++i) {
    gained += goods[i].shelf->CurrentCount() - shelfBefore[i] + goods[i].Stock() - stockBefore[i];
    carried += goods[i].Stock() - stockBefore[i];
    stocked = stocked || shelfMost[i] > shelfBefore[i];
  }
  EXPECT_EQ(gained, units(SettlementType::ResourcesCost));
  if (!sloppy) {
    EXPECT_TRUE(stocked) << "a shelf was stocked by the order";
    EXPECT_GT(carried, 0) << "goods reached the buildings";
  }
  EXPECT_TRUE(Base()->Clinics()[0]->IsUnlock());
  EXPECT_GT(UpgradesBought(), upgradesBefore) << "an upgrade was bought on the upgrades tab";
  bg::Transform* post = play.Place("Checkpoint/Check Point");
  ASSERT_NE(post, nullptr);
  EXPECT_LT(glm::distance(glm::vec2(post->position().x, post->position().z),
                          glm::vec2(play.PlayerPosition().x, play.PlayerPosition().z)),
            1.0f)
      << "back at the checkpoint";

  // The day's end: the report read and tapped through to the morning of day 7.
  Game()->EndDay();
  KT::KT_DailyReportPanel* report = KT::KT_DailyReportPanel::Instance();
  const std::string totals = "income " + report->IncomeTotalText() + ", costs " + report->CostTotalText();
  r = KT::autoplay::FinishDayReport(ctx);
  ASSERT_TRUE(r) << r.message;
  EXPECT_EQ(Days()->Day(), 7);
  EXPECT_FALSE(KT::KT_DailyReportPanel::Instance()->isShown());
  // What the bot read off the screen is what the game holds (a label of the same name elsewhere
  // would read wrong).
  bool read = false, purse = false;
  const std::string money = "purse $" + std::to_string(Game()->Money());
  for (const std::string& line : notes) {
    read = read || (line.find("day 6 report") != std::string::npos && line.find(totals) != std::string::npos);
    purse = purse || (line.find("morning of day 7") != std::string::npos && line.find(money) != std::string::npos);
  }
  EXPECT_TRUE(read) << "the bot read the report's " << totals << " before going on";
  EXPECT_TRUE(purse) << "the bot saw " << money << " on the morning";
}

INSTANTIATE_TEST_SUITE_P(Policy, AutoplayBase, ::testing::Bool(),
                         [](const ::testing::TestParamInfo<bool>& info) { return info.param ? "Sloppy" : "Careful"; });

// Day 3's guided supplies, played by the bot's plan: the shelves filled on the tablet, the goods
// sent into the goods cart, the cart driven to the generator's and the dining room's drop areas,
// which brings the guide to the bed.
TEST_F(AutoplayBase, DayThreeTheGuidedSuppliesGoInTheCartToBothBuildings) {
  Days()->SetDay(2);
  Game()->NewDay(true);
  play.Step();
  ASSERT_EQ(Days()->Day(), 3);
  KT::KT_Generator* generator = Base()->Generators()[0].get();
  KT::KT_DiningRoom* dining = Base()->DiningRooms()[0].get();
  const int fuel = generator->CurrentFuel(), food = dining->CurrentProvision(), money = Game()->Money();
  const int booked = Booked();
  int stocked = 0;
  for (const Goods& g : AllGoods()) stocked += g.shelf->CurrentCount() + g.Stock();

  const PlayResult r = KT::autoplay::TendBase(ctx);
  ASSERT_TRUE(r) << r.message;
  EXPECT_GT(generator->CurrentFuel(), fuel);
  EXPECT_GT(dining->CurrentProvision(), food);
  EXPECT_EQ(Days()->DayStep(), 9) << "both buildings served: the guide points at the bed";
  const KT::DailySettlement& bought = Game()->dailySettlements().at(SettlementType::ResourcesCost);
  EXPECT_GE(bought.Count, 10) << "the guide asks for ten goods in the cart";
  EXPECT_EQ(Game()->Money(), money + Booked() - booked) << "every purchase is on the ledger";
  EXPECT_FALSE(Base()->GoodsCart()->InCart) << "the player got out of the cart";
  // Everything bought went into the cart and came out at a building: none left behind or lost.
  int held = 0;
  for (const Goods& g : AllGoods()) held += g.shelf->CurrentCount() + g.Stock();
  EXPECT_EQ(held, stocked + bought.Count);
  EXPECT_EQ(Base()->GoodsCart()->LoadCount(), 0);
}

// Before the base tab opens there is nothing to tend, and with no report up there is nothing to
// tap through: the one is done at once, the other says what it waited for.
TEST_F(AutoplayBase, NothingToTendOnDayOneAndNoReportToFinish) {
  const int money = Game()->Money();
  PlayResult r = KT::autoplay::TendBase(ctx);
  EXPECT_TRUE(r) << r.message;
  EXPECT_EQ(Game()->Money(), money);
  r = KT::autoplay::FinishDayReport(ctx);
  EXPECT_FALSE(r);
  EXPECT_NE(r.message.find("daily report"), std::string::npos) << r.message;
  EXPECT_EQ(Days()->Day(), 1);
}

}  // namespace

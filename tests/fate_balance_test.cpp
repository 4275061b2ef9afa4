// What happens to survivors after the player's call and what the base does with them each morning
// and evening: the Quarantine's nights, deaths and shots with their money, feeding and healing
// from the dining rooms and clinics, the generators' fuel, and the day-end search of the Block.
#include <gtest/gtest.h>

#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "base/BaseBalance.h"
#include "base/BaseManager.h"
#include "base/KT_Tents.h"
#include "core/GameManager.h"
#include "core/KT_GameHelper.h"
#include "platform/render/material.h"
#include "platform/render/skinned_mesh_renderer.h"
#include "platform/scene/world.h"
#include "platform/storage/data_folder.h"
#include "platform/storage/prefs.h"
#include "platform/ui/widgets/button.h"
#include "platform/ui/widgets/label.h"
#include "survivors/KT_Bag.h"
#include "survivors/KT_Object.h"
#include "survivors_fixture.h"
#include "player/KT_ConnectDrone.h"
#include "ui/KT_DailyReportPanel.h"
#include "ui/KT_DefeatPanel.h"
#include "ui/KT_VictoryPanel.h"

namespace {

using namespace KT;
using survivors_test::SetField;

// Buildings as the balance sees them, with the stock and power in plain numbers.
struct FakeStore : ISupplyStore {
  explicit FakeStore(int stock, bool unlocked = true) : stock(stock), unlocked(unlocked) {}
  bool IsUnlock() const override { return unlocked; }
  int CurrentStock() const override { return stock; }
  // The fakes subtract without a floor, so a balance that took more than a building holds would
  // show as a negative stock in the checks.
  void UseSupply(int count) override { stock -= count; }
  int stock;
  bool unlocked;
};
struct FakeGenerator : IGenerator {
  FakeGenerator(int fuel, int capacity) : fuel(fuel), capacity(capacity) {}
  bool IsUnlock() const override { return true; }
  int CurrentStock() const override { return fuel; }
  void UseSupply(int count) override { fuel -= count; }
  // Capacity is a number of its own and does not fall with the fuel, so a test can vary what a
  // generator could carry and what it has left to burn separately.
  int CuttentEnergy() const override { return capacity; }
  int fuel, capacity;
};
struct FakeConsumer : IEnergyConsumer {
  explicit FakeConsumer(int energy, bool unlocked = true) : energy(energy), unlocked(unlocked) {}
  bool IsUnlock() const override { return unlocked; }
  bool IsConnect() const override { return connected; }
  void SetConnect(bool on) override { connected = on; }
  int CurrentConsumeEnergy() const override { return energy; }
  int energy;
  bool unlocked;
  // Consumers start connected, so a test that expects a power cut sees a real change from true to
  // false.
  bool connected = true;
};

// A base with a ledger and fake buildings, where a test places survivors straight into the Block
// or the Quarantine and then runs mornings and evenings by hand. The walks, the clock and the real
// buildings are left out, so the numbers depend on what the test sets.
class Fate : public survivors_test::SurvivorWorld {
 protected:
  void SetUp() override {
    SurvivorWorld::SetUp();
    game = Add<GameManager>("GameManager");
    game->gameObject()->SetActive(false);  // the store and the ledger, without a game of its own
    game->ResetDay();
    base = Add<BaseManager>("BaseManager");
    EXPECT_TRUE(SetField(base, "m_SaveKey", std::string("BaseManager")));
    std::vector<bg::Ref<bg::Transform>> stands;
    // Eight stands are the places the Block has here; Admit takes its index from them, so a test
    // that keeps more residents at once needs more stands.
    for (int i = 0; i < 8; ++i) stands.emplace_back(bg::GameObject::Create("Stand")->transform());
    EXPECT_TRUE(SetField(base, "m_SurvivorStand", stands));
    // The base gets a function instead of a fixed list. It builds the pointers from the fixture's
    // vectors when called, so a test can assign new buildings between mornings; pointers kept from
    // before such an assignment would no longer be valid.
    base->SetBuildings([this] {
      BaseBuildings b;
      for (auto& g : generators) b.Generators.push_back(&g);
      for (auto& d : dining) b.DiningRooms.push_back(&d);
      for (auto& c : clinics) b.Clinics.push_back(&c);
      for (auto& c : consumers) b.Consumers.push_back(&c);
      return b;
    });
  }

  // Puts a survivor in the Block without the walk. The stand index is stored before the survivor
  // is added, and it is what a later death uses to free the stand.
  void Admit(KT_Survivor* s) {
    s->SetBlockStandIndex(base->GetStand().second);
    base->AddBlockSurvivor(s);
  }
  // Sets the flag that the end of the walk to the pen would otherwise have to bring, so the
  // survivor counts nights from the next morning on.
  void Quarantine(KT_Survivor* s) {
    s->SetInQuarantine(true);
    base->AddQuarantineSurvivor(s);
  }
  // The morning of `day`, as the start of a day runs it.
  void Morning(int day) {
    // The day has to be set first, because the morning's rules depend on it: nobody eats before
    // day 4.
    days->SetDay(day);
    base->NewDay();
  }
  // Returns the money booked today under one type and, on request, its count. A type with no
  // booking gives 0 for both, so a check on the count tells a missing row from one whose sums
  // cancel out.
  int Row(SettlementType type, int* count = nullptr) const {
    const auto& rows = game->dailySettlements();
    auto it = rows.find(type);
    if (count) *count = it == rows.end() ? 0 : it->second.Count;
    return it == rows.end() ? 0 : it->second.Money;
  }
  // Reads the colour from the material of the body part in use. When there is no such part, mesh
  // or skin slot it returns -1 in all channels, which cannot be mistaken for white or for the
  // green skin.
  static glm::vec4 Skin(KT_Survivor* s, BodyType type = BodyType::Head) {
    const KT_Survivor::BodyPart* p = s->ActivePart(type);
    if (!p || !p->Skinned || p->SkinIndex < 0) return glm::vec4(-1);
    return p->Skinned->material(p->SkinIndex)->GetColor("_BaseColor");
  }
  // Takes the count first and the day second, the reverse of Generate. The day defaults to 5, an
  // ordinary day with neither a tide nor an evacuation.
  std::vector<KT_Survivor*> People(int n, int day = 5) { return Generate(day, n); }

  GameManager* game = nullptr;
  BaseManager* base = nullptr;
  std::vector<FakeGenerator> generators;
  std::vector<FakeStore> dining, clinics;
  std::vector<FakeConsumer> consumers;
};

// ---- the Quarantine --------------------------------------------------------------------------------

TEST_F(Fate, AnInfectedSurvivorTurnsGreenThenTurnsAndThePenDiesWithoutABooking) {
  // One infected and two healthy share the pen. The first night colours the infected one, the
  // second turns it, and its turning is what kills the other two.
  std::vector<KT_Survivor*> p = People(3);
  ASSERT_EQ(p.size(), 3u);
  p[0]->Data().IsInfector = true;
  p[1]->Data().IsInfector = false;
  p[2]->Data().IsInfector = false;
  for (KT_Survivor* s : p) Quarantine(s);
  int deaths = 0;
  for (KT_Survivor* s : p) s->DeathEvent.Subscribe([&](KT_Survivor*) { ++deaths; });
  const int money = game->Money();
  const glm::vec4 before = Skin(p[1]);

  Morning(6);
  EXPECT_EQ(p[0]->StandQuarantineDay(), 1);
  EXPECT_EQ(Skin(p[0]), glm::vec4(manager->GreenSkin())) << "green after the first night";
  EXPECT_FALSE(p[0]->FallInZombie());
  EXPECT_EQ(Skin(p[1]), before) << "a healthy survivor does not change";
  EXPECT_FALSE(p[1]->IsDeath);

  Morning(7);
  EXPECT_TRUE(p[0]->FallInZombie());
  EXPECT_FALSE(p[0]->IsDeath);
  for (int i : {1, 2}) {
    EXPECT_TRUE(p[i]->IsDeath) << i;
    EXPECT_FALSE(p[i]->InQuarantine()) << i;
  }
  EXPECT_EQ(base->QuarantineSurvivorCount(), 3) << "the bodies stay in the pen until it is cleared";
  // Deaths in the pen do not raise DeathEvent and book no money, unlike a shot, which does both.
  EXPECT_EQ(deaths, 0);
  EXPECT_EQ(game->Money(), money);

  // The next morning the dead do not count nights; the turned one keeps its state.
  Morning(8);
  // The healthy counted the mornings of days 6 and 7 and stopped at 2 when they died; the turned
  // one also counts day 8 and reaches 3.
  EXPECT_EQ(p[1]->StandQuarantineDay(), 2);
  EXPECT_EQ(p[0]->StandQuarantineDay(), 3);
}

TEST_F(Fate, AHealthySurvivorStaysUnchangedForAnyNumberOfNights) {
  KT_Survivor* s = People(1).front();
  s->Data().IsInfector = false;
  Quarantine(s);
  const glm::vec4 skin = Skin(s, BodyType::Body);
  // Days 6 to 11 are six mornings, which is the count expected below. With nobody infected in the
  // pen the number of nights alone changes nothing.
  for (int day = 6; day < 12; ++day) Morning(day);
  EXPECT_EQ(s->StandQuarantineDay(), 6);
  EXPECT_FALSE(s->FallInZombie());
  EXPECT_FALSE(s->IsDeath);
  EXPECT_EQ(Skin(s, BodyType::Body), skin);
}

TEST_F(Fate, TheGuidedRedSkinFadesOnDayTwoAndStaysGoneAfterASave) {
  KT_Survivor* s = Generate(1, 1).front();
  ASSERT_TRUE(s->HasSign(NotInfector::RedSkin)) << "the guided first survivor has a red skin";
  Quarantine(s);
  Morning(2);
  EXPECT_FALSE(s->HasSign(NotInfector::RedSkin));
  // The sign must leave the survivor's record as well as the skin, or a loaded survivor could get
  // it back; the save and load below check that.
  const auto& records = s->Record().NotInfectorDatas;
  EXPECT_TRUE(std::none_of(records.begin(), records.end(),
                           [](const NotInfectorData& r) { return r.NotInfector == NotInfector::RedSkin; }));
  EXPECT_EQ(Skin(s), glm::vec4(1, 1, 1, 1));

  const SurvivorSaveData saved = s->Save();
  // The saved sex picks a body of the same kind, and Load then puts the saved state on it. The new
  // survivor is compared with the faded one, not with the one first generated.
  KT_Survivor* again = manager->GetSurvivor(saved.Sex);
  again->Load(saved);
  EXPECT_FALSE(again->HasSign(NotInfector::RedSkin));
  EXPECT_EQ(Skin(again), glm::vec4(1, 1, 1, 1));
}

// ---- shots and deaths ---------------------------------------------------------------------------------

TEST_F(Fate, AShotBooksOnceWhereverTheSurvivorIsAndTheBodyGoesFiveSecondsLater) {
  // The money depends on infection alone: 900 for an infected survivor and -1300 for a healthy
  // one, in the queue or on the way to Liquidation.
  struct Case {
    const char* what;
    bool infected;
    bool onLiquidationWalk;
    SettlementType row;
    int money;
  };
  const Case cases[] = {
      {"infected in the queue", true, false, SettlementType::LiquidationReward, 900},
      {"healthy in the queue", false, false, SettlementType::KillPenalty, -1300},
      {"infected walking to Liquidation", true, true, SettlementType::LiquidationReward, 900},
      {"healthy walking to Liquidation", false, true, SettlementType::KillPenalty, -1300},
  };
  for (const Case& c : cases) {
    // Clears the ledger between cases, since two cases book under the same type and the second
    // would otherwise read a count of 2.
    game->ResetDay();
    KT_Survivor* s = People(1).front();
    s->Data().IsInfector = c.infected;
    if (c.onLiquidationWalk) {
      s->IsMoveToLiquidation = true;
      // Stands for one walk still under way. The shot has to bring it down to 0, or whoever waits
      // for the day's walks to be settled would wait for a dead survivor.
      manager->NeedClearCount = 1;
    }
    int deaths = 0;
    s->DeathEvent.Subscribe([&](KT_Survivor*) { ++deaths; });
    const int before = game->Money();
    // Two shots and a direct Death hit the same survivor. Only the first may book, so an infected
    // one brings 900 and not 1800, and DeathEvent fires once.
    s->Bekill(glm::vec3(0, 0, 1));
    s->Bekill(glm::vec3(0, 0, 1));
    s->Death(glm::vec3(0, 1, 0));
    int count = 0;
    EXPECT_EQ(Row(c.row, &count), c.money) << c.what;
    EXPECT_EQ(count, 1) << c.what;
    EXPECT_EQ(game->Money(), before + c.money) << c.what;
    EXPECT_EQ(deaths, 1) << c.what;
    EXPECT_FALSE(s->IsMoveToLiquidation) << c.what;
    if (c.onLiquidationWalk) {
      EXPECT_EQ(manager->NeedClearCount, 0) << c.what << ": the walk settles nothing more";
    }
    EXPECT_TRUE(messages->messageShown()) << c.what;
    // A Ref turns empty when its object is destroyed, so it can still be asked after the body is
    // gone, which the raw pointer could not.
    bg::Ref<KT_Survivor> body(s);
    // The two waits stand on either side of the removal: after 120 frames the body is still there,
    // after 180 in all it is gone. FlushDestroyed carries out the pending destruction, so without
    // it the second check would come too early.
    Frames(4 * 30);
    bg::World::Get().FlushDestroyed();
    EXPECT_TRUE(body) << c.what << ": the body lies a while";
    Frames(2 * 30);
    bg::World::Get().FlushDestroyed();
    EXPECT_FALSE(body) << c.what << ": then it is taken away";
  }
}

TEST_F(Fate, ADeathTakesTheSurvivorOffTheBlockItsStandItsBedAndTheBag) {
  auto* tent = Add<KT_Tents>("Tent");
  EXPECT_TRUE(SetField(tent, "m_BedCount", std::vector<int>{4}));
  tent->Init();
  std::vector<KT_Survivor*> p = People(8);
  KT_Survivor* s = nullptr;
  // Takes the last survivor whose bag holds something; an empty bag would leave the check on the
  // bag's objects at the end with nothing to test.
  for (KT_Survivor* c : p)
    if (c->Bag() && !c->GetBagObject().empty()) s = c;
  ASSERT_NE(s, nullptr) << "a survivor with a bag";
  tent->AddSurvivor(s);
  Admit(s);
  // The stand is noted before the death, because the death gives it back and the test then asks
  // whether that same stand is free.
  const int stand = s->BlockStandIndex();
  ASSERT_TRUE(base->IsStandTaken(stand));
  // Copies the bag's objects into Refs while the owner lives, since the bag's own list cannot be
  // read once the body has been destroyed.
  std::vector<bg::Ref<KT_Object>> objects(s->GetBagObject().begin(), s->GetBagObject().end());
  s->Death(glm::vec3(0, 1, 0));
  EXPECT_EQ(base->BlockSurvivorCount(), 0);
  EXPECT_FALSE(base->IsStandTaken(stand));
  EXPECT_EQ(tent->CurrentSurvivor(), 0);
  // A bag still on the body goes down with its owner when the body is taken away.
  Frames(6 * 30);
  bg::World::Get().FlushDestroyed();
  for (auto& o : objects) EXPECT_FALSE(o) << "the bag's objects go with it";
}

// ---- the morning's balance ------------------------------------------------------------------------------

TEST_F(Fate, OnDayFourTheBlockEatsInOrderAndTheLastHungryFallsSick) {
  std::vector<KT_Survivor*> p = People(3);
  for (KT_Survivor* s : p) Admit(s);
  p[1]->SetIsSick(true);
  // Three provisions in two rooms. The first survivor eats 1 and the sick one 1.5, which leaves
  // 0.5 for the third, less than the 1 a healthy survivor needs.
  dining = {FakeStore(2), FakeStore(1)};
  Morning(4);
  EXPECT_FALSE(p[0]->IsSick());
  EXPECT_TRUE(p[1]->IsSick()) << "no medkit: the sick one stays sick";
  EXPECT_TRUE(p[2]->IsSick()) << "0.5 left was not enough";
  EXPECT_EQ(dining[0].stock, 0);
  EXPECT_EQ(dining[1].stock, 0) << "ceiling of 2.5 provisions, taken in order";
  // Counts new cases only: the second survivor was sick before the morning and is not in it,
  // though two are sick afterwards.
  EXPECT_EQ(base->LastMorning().FellSick, 1);
  EXPECT_EQ(base->BlockSurvivorCount(), 3);
}

TEST_F(Fate, SickSurvivorsLiveOrDieByFoodAndMedkits) {
  // For a sick survivor food and a medkit work separately: both are needed to recover, either one
  // keeps the survivor alive, and with neither the survivor dies. A medkit is spent even when it
  // only staves off death.
  struct Case {
    const char* what;
    int provisions;
    int medkits;
    bool alive;
    bool sick;
    int medkitsLeft;
  };
  const Case cases[] = {
      {"fed and treated recovers", 2, 1, true, false, 0},
      {"fed without a medkit stays sick", 2, 0, true, true, 0},
      {"starving with a medkit survives sick", 0, 1, true, true, 0},
      {"starving without a medkit dies", 0, 0, false, true, 0},
      {"the day before day 4 nobody eats", -1, 0, true, true, 0},
  };
  for (const Case& c : cases) {
    KT_Survivor* s = People(1).front();
    Admit(s);
    s->SetIsSick(true);
    dining = {FakeStore(std::max(c.provisions, 0))};
    clinics = {FakeStore(c.medkits)};
    // Provisions of -1 mark the case that runs on day 3. Its store holds 0, as for the starving,
    // so survival there comes from the day and not from food.
    Morning(c.provisions < 0 ? 3 : 4);
    EXPECT_EQ(!s->IsDeath, c.alive) << c.what;
    EXPECT_EQ(s->IsSick(), c.sick) << c.what;
    EXPECT_EQ(clinics[0].stock, c.medkitsLeft) << c.what;
    if (!s->IsDeath) s->Death(glm::vec3(0, 1, 0));  // out of the next case's Block
    // The next case needs an empty Block, because another resident would share its food and medkit
    // and change the result.
    ASSERT_EQ(base->BlockSurvivorCount(), 0);
  }
}

TEST_F(Fate, TheGeneratorsBurnForTheConnectedOrThePowerIsCut) {
  // 30 energy drawn wants ceiling(7.5) = 8 fuel; 2 fuel of a 40 capacity back 8 energy: enough.
  consumers = {FakeConsumer(10), FakeConsumer(20), FakeConsumer(50, false)};
  generators = {FakeGenerator(2, 40)};
  // The draw is 10 + 20; the locked building's 50 is left out although it is marked connected.
  EXPECT_EQ(base->GetEneryConsume(), 30);
  EXPECT_EQ(base->GetFuelActualConsume(), 8);
  EXPECT_EQ(base->GetEnergyActualSupply(), 8);
  Morning(4);
  // Eight fuel are wanted and two are there, so all of it goes. Supplying 8 of the 30 energy is
  // still no blackout; the power is cut when nothing at all can be supplied.
  EXPECT_EQ(generators[0].fuel, 0);
  EXPECT_TRUE(consumers[0].connected && consumers[1].connected);
  EXPECT_FALSE(base->LastMorning().Blackout);

  // No fuel left: every unlocked consumer loses power, and it stays off until reconnected.
  Morning(5);
  EXPECT_TRUE(base->LastMorning().Blackout);
  EXPECT_FALSE(consumers[0].connected || consumers[1].connected);
  EXPECT_TRUE(consumers[2].connected) << "a locked building is left alone";

  // With more than enough fuel only what the connected draw is burnt, from the first generator on.
  for (auto& c : consumers) c.connected = true;
  // The draw of 30 again wants 8 fuel: the first generator gives its 5 and the second the other 3,
  // leaving 9 - 3 = 6.
  generators = {FakeGenerator(5, 40), FakeGenerator(9, 40)};
  Morning(6);
  EXPECT_EQ(generators[0].fuel, 0);
  EXPECT_EQ(generators[1].fuel, 6);
}

TEST_F(Fate, ConnectingCutsEverythingWhileTheGeneratorsCannotCarryIt) {
  consumers = {FakeConsumer(30), FakeConsumer(20)};
  // The two draw 50 and the capacity is 40, so the check switches both off and not merely the one
  // that goes over.
  generators = {FakeGenerator(10, 40)};
  base->CheckConnect(false);
  EXPECT_FALSE(consumers[0].connected || consumers[1].connected);
  // Raising the capacity to 60 covers the 50, with the fuel left at 10. The check goes by what the
  // generators can carry, not by what is in their tanks.
  generators[0].capacity = 60;
  base->CheckConnect(false);
  EXPECT_FALSE(consumers[0].connected) << "only a free unlock connects by itself";
  base->CheckConnect(true);
  EXPECT_TRUE(consumers[0].connected && consumers[1].connected);
}

// ---- the day's end --------------------------------------------------------------------------------------

TEST_F(Fate, LyingDownTwiceTheSameDayBooksTheUpkeepOnce) {
  KT_Survivor* s = People(1).front();
  s->Data().IsInfector = false;
  Admit(s);
  const int money = game->Money();
  // The second call on the same day must do nothing, so one resident's day costs 150 + 100 = 250
  // and not 500.
  game->EndDay();
  game->EndDay();
  EXPECT_EQ(game->Money(), money - 150 - 100);
  // ResetDay is what lets the day end again; the day's number has not changed in between.
  game->ResetDay();
  game->EndDay();
  EXPECT_EQ(game->Money(), money - 2 * (150 + 100)) << "the next day ends again";
}

TEST_F(Fate, TheBlockIsSearchedContrabandIsFinedAndTheInfectedAreExecuted) {
  std::vector<KT_Survivor*> p = People(10);
  KT_Survivor* carrier = nullptr;
  for (KT_Survivor* s : p)
    if (!carrier && s->Bag()) carrier = s;
  ASSERT_NE(carrier, nullptr);
  carrier->Data().IsInfector = false;
  // Walks over a copy of the list, because forfeiting an object changes the bag while the loop
  // runs.
  for (KT_Object* o : std::vector<KT_Object*>(carrier->GetBagObject())) carrier->ForfeitObject(o);
  carrier->SpawnObject(ObjectType::Weapon, {0, 0});
  // The one weapon spawned leaves two objects in the bag, which is why the fine below is counted
  // twice: 2 x -100 = -200.
  ASSERT_EQ(carrier->GetBagObject().size(), 2u);
  KT_Survivor* infected = p[0] == carrier ? p[1] : p[0];
  infected->Data().IsInfector = true;
  Admit(carrier);
  Admit(infected);
  const int money = game->Money();
  // Calls the base's evening directly and not the game's, so no upkeep is booked and the money
  // falls by exactly 200 + 1300 = 1500.
  base->EndDay();
  int count = 0;
  EXPECT_EQ(Row(SettlementType::ContrabandMissed, &count), -200);
  EXPECT_EQ(count, 2);
  // An infected resident found in the evening is booked as a penalty, while shooting an infected
  // survivor in the queue earns the reward.
  EXPECT_EQ(Row(SettlementType::KillPenalty, &count), -1300);
  EXPECT_EQ(count, 1);
  EXPECT_EQ(game->Money(), money - 1500);
  EXPECT_TRUE(infected->IsDeath);
  EXPECT_FALSE(carrier->IsDeath);
  EXPECT_EQ(base->BlockSurvivors(), std::vector<KT_Survivor*>{carrier});
}

TEST_F(Fate, AnEvacuationDaySettlesBothTrucks) {
  std::vector<KT_Survivor*> p = People(16, 9);
  KT_Survivor *woman = nullptr, *man = nullptr, *other = nullptr;
  for (KT_Survivor* s : p) {
    // Takes the first woman and the first two men, so that the trucks get passengers of both sexes
    // whatever order they were generated in.
    if (!woman && s->Sex() == Sex::Female) woman = s;
    else if (s->Sex() == Sex::Male && !man) man = s;
    else if (s->Sex() == Sex::Male && !other) other = s;
  }
  ASSERT_TRUE(woman && man && other);
  woman->Data().IsInfector = false;
  man->Data().IsInfector = true;
  other->Data().IsInfector = false;
  for (KT_Survivor* s : {woman, man, other}) Admit(s);
  base->SelectTruck(woman, false);
  base->SelectTruck(man, false);
  base->SelectTruck(other, true);
  // Choosing a truck takes a survivor off the Block at once, so the evening's search no longer
  // finds the infected man there and he is settled with his truck.
  EXPECT_EQ(base->BlockSurvivorCount(), 0);
  days->SetDay(9);
  ASSERT_TRUE(days->IsEvacuationDay());
  base->EndDay();
  // Three passengers give three rows, two of 1500 and one of -250, and two of the three count as
  // evacuated. Both trucks must be empty afterwards, or the same people would be settled again.
  EXPECT_EQ(Row(SettlementType::EvacuationCorrectsorted), 1500);
  EXPECT_EQ(Row(SettlementType::EvacuationIncorrectsorted), -250);
  EXPECT_EQ(Row(SettlementType::EvacuationNorule), 1500);
  EXPECT_EQ(base->TodayEvacuationCount(), 2);
  EXPECT_TRUE(base->RedTruckSurvivors().empty() && base->BlueTruckSurvivors().empty());
}

// ---- the daily report over several days -----------------------------------------------------------------

namespace report_test {

using namespace KT;

// Adds the report panel to the base, so that the game's EndDay has a report to show and the tests
// can compare it with the ledger.
class Report : public Fate {
 protected:
  void SetUp() override {
    Fate::SetUp();
    report = Add<KT_DailyReportPanel>("DailyReport");
  }
  // What the report says, against the ledger: the rows listed, the sums and the money after.
  void ExpectTheLedger(int moneyBefore, const std::string& what) {
    // Costs are stored as negative amounts, so their sum is added to the money and its sign is
    // turned only for the text: -250 reads "-$250", and no costs at all read "-$0".
    const auto income = game->GetIncome(), cost = game->GetCost();
    int in = 0, out = 0;
    for (const auto& r : income) in += r.Money;
    for (const auto& r : cost) out += r.Money;
    EXPECT_EQ(report->ShownIncomeRows(), static_cast<int>(income.size())) << what;
    EXPECT_EQ(report->ShownCostRows(), static_cast<int>(cost.size())) << what;
    EXPECT_EQ(report->IncomeSum(), in) << what;
    EXPECT_EQ(report->CostSum(), out) << what;
    EXPECT_EQ(report->IncomeTotalText(), "$" + std::to_string(in)) << what;
    EXPECT_EQ(report->CostTotalText(), "-$" + std::to_string(-out)) << what;
    EXPECT_EQ(game->Money(), moneyBefore + in + out) << what << ": money after = before + income - cost";
    int shown = 0;
    // Counts the rows that are switched on. Row objects left from a longer day must be off, or a
    // short day would show yesterday's lines.
    for (const auto& item : report->IncomeItems()) shown += item.m_Root->activeSelf();
    for (const auto& item : report->CostItems()) shown += item.m_Root->activeSelf();
    EXPECT_EQ(shown, static_cast<int>(income.size() + cost.size())) << what << ": surplus rows are hidden";
  }
  KT_DailyReportPanel* report = nullptr;
};

TEST_F(Report, OverSeveralDaysTheTotalsAreTheLedgerWithConfiscationsDeathsRecoveriesAndShortages) {
  std::vector<KT_Survivor*> p = People(12, 5);
  std::vector<KT_Survivor*> bagged;
  for (KT_Survivor* s : p)
    if (s->Bag() && !s->GetBagObject().empty()) bagged.push_back(s);
  // Two days of the plan confiscate something and each uses up one owner, so two bags with
  // something in them are needed.
  ASSERT_GE(bagged.size(), 2u);
  for (KT_Survivor* s : p) s->Data().IsInfector = false;
  // A draw of 8 wants 8 / 4 = 2 fuel, just what the day's new generator holds, so a power cut
  // never mixes into the counts.
  consumers = {FakeConsumer(8)};

  struct Day {
    int day;
    int provisions, medkits;  // in the dining room and the clinic that morning
    int admit;                // survivors sent to the Block (+350 each)
    bool confiscate;          // a weapon or a harmless object taken out of a bag on the table
    bool infectedIn;          // the first admitted is infected: found in the evening
  };
  const Day plan[] = {
      {4, 0, 0, 4, true, false},   // an empty Block eats nothing
      {5, 3, 0, 2, false, true},   // four eat three: one falls sick; an infected one is executed
      {6, 10, 1, 1, true, false},  // the sick one is fed and treated: it recovers
      {7, 0, 0, 0, false, false},  // nothing to eat: everyone falls sick
      {8, 0, 0, 0, false, false},  // still nothing: the sick starve
  };
  // Runs on across the days, so nobody is admitted twice; the plan admits 4 + 2 + 1 = 7 of the
  // twelve.
  size_t next = 0;
  int fellSick = 0, cured = 0, died = 0, executed = 0;
  for (const Day& d : plan) {
    const std::string what = "day " + std::to_string(d.day);
    game->ResetDay();
    // Read after the reset and before the morning, so that whatever the whole day books lies
    // between this figure and the one the report is checked against.
    const int before = game->Money();
    dining = {FakeStore(d.provisions)};
    clinics = {FakeStore(d.medkits)};
    generators = {FakeGenerator(2, 20)};
    days->SetDay(d.day);
    base->NewDay();  // the morning: feeding, healing, fuel and what runs short
    Frames(6);
    fellSick += base->LastMorning().FellSick;
    cured += base->LastMorning().Cured;
    died += base->LastMorning().Died;
    for (int i = 0; i < d.admit && next < p.size(); ++i, ++next) {
      Admit(p[next]);
      // Admit skips the walk and its payment, so the reward is booked here by hand to give the
      // report an income row.
      game->GiveMoney(SettlementType::MoveToBlock, KT_GameHelper::Daily_MoveToBlock, 1);
      if (d.infectedIn && i == 0) p[next]->Data().IsInfector = true;
    }
    if (d.confiscate) {
      KT_Survivor* owner = bagged.back();
      bagged.pop_back();
      KT_Object* o = owner->GetBagObject().front();
      // The bag has not been opened on the table, so its object is made usable by hand; Interact
      // then confiscates it as the player's tap would.
      o->Interactable = true;
      o->Interact();
    }
    // Taken after the morning's deaths, so the drop over the evening is the number executed by the
    // search and nothing else.
    const int blocked = base->BlockSurvivorCount();
    game->EndDay();  // upkeep, the Block searched, the report up
    executed += blocked - base->BlockSurvivorCount();
    ASSERT_TRUE(report->isShown()) << what;
    ExpectTheLedger(before, what);
    report->SetActive(false);
  }
  // One of four goes hungry on day 5 and is cured on day 6. The Block then holds 4 + 1 + 1 = 6,
  // the infected one having been executed; all six fall sick on day 7 and die on day 8.
  EXPECT_EQ(fellSick, 1 + 6);
  EXPECT_EQ(cured, 1);
  EXPECT_EQ(died, 6);
  EXPECT_EQ(executed, 1);
}

TEST_F(Report, EachLabelReadsAsThePlayerExpects) {
  struct Case {
    // The sign picks the colour and stands before the dollar sign; exactly zero has a grey of its
    // own and no sign.
    int net;
    const char* text;
  };
  for (const Case& c : {Case{0, "<color=grey>[$0]</color>"}, Case{-250, "<color=red>[-$250]</color>"},
                        Case{1200, "<color=green>[$1200]</color>"}})
    EXPECT_EQ(KT_DailyReportPanel::DailyChangeFormat(c.net), c.text);

  // A day with income only: the cost side is empty and reads -$0.
  game->GiveMoney(SettlementType::MoveToBlock, 350, 1);
  // Two bookings of the same type share one row: the count becomes 2 and the money 350 + 350 =
  // 700.
  game->GiveMoney(SettlementType::MoveToBlock, 350, 1);
  report->SetActive(true);
  EXPECT_EQ(report->ShownCostRows(), 0);
  EXPECT_EQ(report->CostTotalText(), "-$0");
  ASSERT_EQ(report->ShownIncomeRows(), 1);
  EXPECT_EQ(report->IncomeItems()[0].m_CountTxt->text, "<color=green>2</color>");
  EXPECT_EQ(report->IncomeItems()[0].m_MoneyTxt->text, KT_GameHelper::MoneyFormat(700));
  EXPECT_EQ(report->IncomeItems()[0].m_ReportNameTxt->text, KT_GameHelper::GetLocalizedText("REPORT_MOVETOBLOCK"));
  EXPECT_FALSE(game->PlayBgSound()) << "the ambient sounds pause while the report is up";
  report->SetActive(false);
  EXPECT_TRUE(game->PlayBgSound());

  // A row booked with count 0 changes the money but is not listed.
  game->ResetDay();
  game->GiveMoney(SettlementType::BaseCost, -150, 1);
  // The total on the report is the sum of the listed rows, so it reads -$150 although 1450 has
  // left the purse.
  game->GiveMoney(SettlementType::KillPenalty, -1300, 0);
  report->SetActive(true);
  EXPECT_EQ(report->ShownCostRows(), 1);
  EXPECT_EQ(report->CostTotalText(), "-$150");
  EXPECT_EQ(report->CostItems()[0].m_CountTxt->text, "<color=red>1</color>");
}

// Continue decides what comes next: the tide waits at the drone console on its days (and day 3's
// guide moves on), any other day begins the next one.
TEST_F(Report, ContinueArmsTheDroneConsoleOnATideDayAndOtherwiseStartsTheNextDay) {
  const auto dir = std::filesystem::temp_directory_path() / ("bg_report_" + std::to_string(::getpid()));
  std::filesystem::create_directories(dir / "data");
  std::filesystem::create_directories(dir / "prefs");
  // Beginning the next day writes a save, so data and preferences are sent to a folder named after
  // this process before any button is pressed.
  bg::DataFolder::UseFolder((dir / "data").string());
  bg::Prefs::UseFolder((dir / "prefs").string());
  auto* console = Add<KT_ConnectDrone>("DroneConsole");
  // Finds the button by its object's name and gives null when there is none, which the assertion
  // below catches before the first click.
  auto next = [] {
    for (bg::Button* b : bg::World::Get().FindObjectsOfType<bg::Button>())
      if (b->gameObject()->name == "ReportContinue") return b;
    return static_cast<bg::Button*>(nullptr);
  };
  ASSERT_NE(next(), nullptr);
  // Days 3 and 7 are tide days: Continue arms the console and the day stays. Day 6 leaves it
  // unarmed and moves on to day 7.
  struct Case {
    int day, step, stepAfter, dayAfter;
    bool armed;
  };
  for (const Case& c : {Case{3, 9, 10, 3, true}, Case{7, 0, 0, 7, true}, Case{6, 0, 0, 7, false}}) {
    // Each round starts with the console off, since an earlier tide day has left it armed and day
    // 6 has to show that it stays off.
    console->SetInteractable(false);
    game->ResetDay();
    days->SetDay(c.day);
    days->SetDayStep(c.step);
    game->EndDay();
    ASSERT_TRUE(report->isShown());
    next()->Click();
    EXPECT_FALSE(report->isShown()) << c.day;
    EXPECT_EQ(console->Interactable(), c.armed) << c.day;
    EXPECT_EQ(days->Day(), c.dayAfter) << c.day;
    // The guide's step is compared on day 3 alone, where Continue takes it from 9 to 10.
    if (c.day == 3) {
      EXPECT_EQ(days->DayStep(), c.stepAfter);
    }
  }
  std::filesystem::remove_all(dir);
}

}  // namespace report_test

// ---- the battle panels ------------------------------------------------------------------------------------

namespace battle_test {

using namespace KT;

// The panels over a base whose next day is saved into a folder of the test's own.
class Battle : public Fate {
 protected:
  void SetUp() override {
    Fate::SetUp();
    m_dir = std::filesystem::temp_directory_path() / ("bg_battle_" + std::to_string(::getpid()));
    std::filesystem::create_directories(m_dir / "data");
    std::filesystem::create_directories(m_dir / "prefs");
    // Has to happen before a test starts a next day, because that writes the save file the tests
    // then look for.
    bg::DataFolder::UseFolder((m_dir / "data").string());
    bg::Prefs::UseFolder((m_dir / "prefs").string());
    defeat = Add<KT_DefeatPanel>("Defeat");
    victory = Add<KT_VictoryPanel>("Victory");
  }
  void TearDown() override {
    // The world goes first and the folder after it, so nothing still living can write into a
    // folder already removed.
    Fate::TearDown();
    std::filesystem::remove_all(m_dir);
  }
  KT_DefeatPanel* defeat = nullptr;
  KT_VictoryPanel* victory = nullptr;

 private:
  std::filesystem::path m_dir;
};

TEST_F(Battle, ALostTideIsPricedByTheCleanInTheBlockAndGivingUpCostsTheBlock) {
  std::vector<KT_Survivor*> p = People(6, 7);
  for (int i = 0; i < 6; ++i) {
    // The first four are clean and the last two infected. The price counts the clean alone, 4 x
    // 200 = 800, where all six would give 1200.
    p[i]->Data().IsInfector = i >= 4;
    Admit(p[i]);
  }
  days->SetDay(7);
  ASSERT_TRUE(days->IsCorpseTide());
  game->SetMoney(500);
  // Raises the event a lost fight would raise, so the panel opens without any zombies or a wall.
  GameEvents::Get().BattleLost.Invoke();
  ASSERT_TRUE(defeat->isShown());
  EXPECT_EQ(defeat->Price(), 800);
  EXPECT_FALSE(defeat->CanRevive()) << "the pay button is greyed out below the price";
  // Calls Revive directly, past the greyed-out button, to show that the price is checked again
  // inside: the purse stays at 500 and the panel stays up.
  defeat->Revive();
  EXPECT_TRUE(defeat->isShown()) << "paying without the money does nothing";
  EXPECT_EQ(game->Money(), 500);
  defeat->GiveUp();
  EXPECT_FALSE(defeat->isShown());
  EXPECT_TRUE(std::all_of(p.begin(), p.end(), [](KT_Survivor* s) { return s->IsDeath; })) << "the Block is lost";
  EXPECT_EQ(game->Money(), 500) << "giving up a tide costs no money";
  EXPECT_EQ(days->Day(), 8) << "the next day begins";
  EXPECT_TRUE(bg::DataFolder::Exists(GameManager::SaveFileName)) << "and is saved";
}

TEST_F(Battle, GivingUpAnEvacuationPaysWhatThePurseHolds) {
  // What is booked is the smaller of the purse and the price, taken away. With 300 that is -300,
  // with 5000 it is the full -1000, and a purse of -500 gets +500; the first and last of these end
  // at 0.
  struct Case {
    int money;
    int booked;
  };
  for (const Case& c : {Case{300, -300}, Case{-500, 500}, Case{5000, -1000}}) {
    game->ResetDay();
    std::vector<KT_Survivor*> p = People(5, 9);
    for (KT_Survivor* s : p) {
      s->Data().IsInfector = false;
      Admit(s);
      base->SelectTruck(s, true);
    }
    days->SetDay(9);
    // The evening settles the truck and leaves the number evacuated, from which the panel takes
    // its price: 5 x 200 = 1000.
    base->EndDay();
    ASSERT_EQ(base->TodayEvacuationCount(), 5);
    // Set after the evening, because the evacuation has just paid its own rewards and they would
    // otherwise raise the purse under test.
    game->SetMoney(c.money);
    // Clears the day's ledger but not the evacuated count, which the price below still needs.
    game->ResetDay();
    GameEvents::Get().BattleLost.Invoke();
    EXPECT_EQ(defeat->Price(), 1000);
    defeat->GiveUp();
    EXPECT_EQ(game->Money(), c.money + c.booked) << c.money;
  }
}

TEST_F(Battle, AWonBattleStartsTheNextDayWhichIsSaved) {
  days->SetDay(3);
  // The event alone shows the panel and leaves the day at 3; the click on Continue is what starts
  // day 4 and writes its save.
  GameEvents::Get().BattleWon.Invoke();
  ASSERT_TRUE(victory->isShown());
  bg::Button* go = nullptr;
  for (bg::Button* b : bg::World::Get().FindObjectsOfType<bg::Button>())
    if (b->gameObject()->name == "VictoryContinue") go = b;
  ASSERT_NE(go, nullptr);
  go->Click();
  EXPECT_FALSE(victory->isShown());
  EXPECT_EQ(days->Day(), 4);
  EXPECT_TRUE(bg::DataFolder::Exists(GameManager::SaveFileName));
}

}  // namespace battle_test

}  // namespace

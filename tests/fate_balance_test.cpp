// What happens to survivors after the player's call and what the base does with them each morning
// and evening: the Quarantine's nights, deaths and shots with their money, feeding and healing
// from the dining rooms and clinics, the generators' fuel, and the day-end search of the Block.
#include <gtest/gtest.h>

#include <algorithm>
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
#include "survivors/KT_Bag.h"
#include "survivors/KT_Object.h"
#include "survivors_fixture.h"

namespace {

using namespace KT;
using survivors_test::SetField;

// Buildings as the balance sees them, with the stock and power in plain numbers.
struct FakeStore : ISupplyStore {
  explicit FakeStore(int stock, bool unlocked = true) : stock(stock), unlocked(unlocked) {}
  bool IsUnlock() const override { return unlocked; }
  int CurrentStock() const override { return stock; }
  void UseSupply(int count) override { stock -= count; }
  int stock;
  bool unlocked;
};
struct FakeGenerator : IGenerator {
  FakeGenerator(int fuel, int capacity) : fuel(fuel), capacity(capacity) {}
  bool IsUnlock() const override { return true; }
  int CurrentStock() const override { return fuel; }
  void UseSupply(int count) override { fuel -= count; }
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
  bool connected = true;
};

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
    for (int i = 0; i < 8; ++i) stands.emplace_back(bg::GameObject::Create("Stand")->transform());
    EXPECT_TRUE(SetField(base, "m_SurvivorStand", stands));
    base->SetBuildings([this] {
      BaseBuildings b;
      for (auto& g : generators) b.Generators.push_back(&g);
      for (auto& d : dining) b.DiningRooms.push_back(&d);
      for (auto& c : clinics) b.Clinics.push_back(&c);
      for (auto& c : consumers) b.Consumers.push_back(&c);
      return b;
    });
  }

  void Admit(KT_Survivor* s) {
    s->SetBlockStandIndex(base->GetStand().second);
    base->AddBlockSurvivor(s);
  }
  void Quarantine(KT_Survivor* s) {
    s->SetInQuarantine(true);
    base->AddQuarantineSurvivor(s);
  }
  // The morning of `day`, as the start of a day runs it.
  void Morning(int day) {
    days->SetDay(day);
    base->NewDay();
  }
  int Row(SettlementType type, int* count = nullptr) const {
    const auto& rows = game->dailySettlements();
    auto it = rows.find(type);
    if (count) *count = it == rows.end() ? 0 : it->second.Count;
    return it == rows.end() ? 0 : it->second.Money;
  }
  static glm::vec4 Skin(KT_Survivor* s, BodyType type = BodyType::Head) {
    const KT_Survivor::BodyPart* p = s->ActivePart(type);
    if (!p || !p->Skinned || p->SkinIndex < 0) return glm::vec4(-1);
    return p->Skinned->material(p->SkinIndex)->GetColor("_BaseColor");
  }
  std::vector<KT_Survivor*> People(int n, int day = 5) { return Generate(day, n); }

  GameManager* game = nullptr;
  BaseManager* base = nullptr;
  std::vector<FakeGenerator> generators;
  std::vector<FakeStore> dining, clinics;
  std::vector<FakeConsumer> consumers;
};

// ---- the Quarantine --------------------------------------------------------------------------------

TEST_F(Fate, AnInfectedSurvivorTurnsGreenThenTurnsAndThePenDiesWithoutABooking) {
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
  EXPECT_EQ(deaths, 0);
  EXPECT_EQ(game->Money(), money);

  // The next morning the dead do not count nights; the turned one keeps its state.
  Morning(8);
  EXPECT_EQ(p[1]->StandQuarantineDay(), 2);
  EXPECT_EQ(p[0]->StandQuarantineDay(), 3);
}

TEST_F(Fate, AHealthySurvivorStaysUnchangedForAnyNumberOfNights) {
  KT_Survivor* s = People(1).front();
  s->Data().IsInfector = false;
  Quarantine(s);
  const glm::vec4 skin = Skin(s, BodyType::Body);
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
  const auto& records = s->Record().NotInfectorDatas;
  EXPECT_TRUE(std::none_of(records.begin(), records.end(),
                           [](const NotInfectorData& r) { return r.NotInfector == NotInfector::RedSkin; }));
  EXPECT_EQ(Skin(s), glm::vec4(1, 1, 1, 1));

  const SurvivorSaveData saved = s->Save();
  KT_Survivor* again = manager->GetSurvivor(saved.Sex);
  again->Load(saved);
  EXPECT_FALSE(again->HasSign(NotInfector::RedSkin));
  EXPECT_EQ(Skin(again), glm::vec4(1, 1, 1, 1));
}

// ---- shots and deaths ---------------------------------------------------------------------------------

TEST_F(Fate, AShotBooksOnceWhereverTheSurvivorIsAndTheBodyGoesFiveSecondsLater) {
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
    game->ResetDay();
    KT_Survivor* s = People(1).front();
    s->Data().IsInfector = c.infected;
    if (c.onLiquidationWalk) {
      s->IsMoveToLiquidation = true;
      manager->NeedClearCount = 1;
    }
    int deaths = 0;
    s->DeathEvent.Subscribe([&](KT_Survivor*) { ++deaths; });
    const int before = game->Money();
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
    bg::Ref<KT_Survivor> body(s);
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
  for (KT_Survivor* c : p)
    if (c->Bag() && !c->GetBagObject().empty()) s = c;
  ASSERT_NE(s, nullptr) << "a survivor with a bag";
  tent->AddSurvivor(s);
  Admit(s);
  const int stand = s->BlockStandIndex();
  ASSERT_TRUE(base->IsStandTaken(stand));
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
  dining = {FakeStore(2), FakeStore(1)};
  Morning(4);
  EXPECT_FALSE(p[0]->IsSick());
  EXPECT_TRUE(p[1]->IsSick()) << "no medkit: the sick one stays sick";
  EXPECT_TRUE(p[2]->IsSick()) << "0.5 left was not enough";
  EXPECT_EQ(dining[0].stock, 0);
  EXPECT_EQ(dining[1].stock, 0) << "ceiling of 2.5 provisions, taken in order";
  EXPECT_EQ(base->LastMorning().FellSick, 1);
  EXPECT_EQ(base->BlockSurvivorCount(), 3);
}

TEST_F(Fate, SickSurvivorsLiveOrDieByFoodAndMedkits) {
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
    Morning(c.provisions < 0 ? 3 : 4);
    EXPECT_EQ(!s->IsDeath, c.alive) << c.what;
    EXPECT_EQ(s->IsSick(), c.sick) << c.what;
    EXPECT_EQ(clinics[0].stock, c.medkitsLeft) << c.what;
    if (!s->IsDeath) s->Death(glm::vec3(0, 1, 0));  // out of the next case's Block
    ASSERT_EQ(base->BlockSurvivorCount(), 0);
  }
}

TEST_F(Fate, TheGeneratorsBurnForTheConnectedOrThePowerIsCut) {
  // 30 energy drawn wants ceiling(7.5) = 8 fuel; 2 fuel of a 40 capacity back 8 energy: enough.
  consumers = {FakeConsumer(10), FakeConsumer(20), FakeConsumer(50, false)};
  generators = {FakeGenerator(2, 40)};
  EXPECT_EQ(base->GetEneryConsume(), 30);
  EXPECT_EQ(base->GetFuelActualConsume(), 8);
  EXPECT_EQ(base->GetEnergyActualSupply(), 8);
  Morning(4);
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
  generators = {FakeGenerator(5, 40), FakeGenerator(9, 40)};
  Morning(6);
  EXPECT_EQ(generators[0].fuel, 0);
  EXPECT_EQ(generators[1].fuel, 6);
}

TEST_F(Fate, ConnectingCutsEverythingWhileTheGeneratorsCannotCarryIt) {
  consumers = {FakeConsumer(30), FakeConsumer(20)};
  generators = {FakeGenerator(10, 40)};
  base->CheckConnect(false);
  EXPECT_FALSE(consumers[0].connected || consumers[1].connected);
  generators[0].capacity = 60;
  base->CheckConnect(false);
  EXPECT_FALSE(consumers[0].connected) << "only a free unlock connects by itself";
  base->CheckConnect(true);
  EXPECT_TRUE(consumers[0].connected && consumers[1].connected);
}

// ---- the day's end --------------------------------------------------------------------------------------

TEST_F(Fate, TheBlockIsSearchedContrabandIsFinedAndTheInfectedAreExecuted) {
  std::vector<KT_Survivor*> p = People(10);
  KT_Survivor* carrier = nullptr;
  for (KT_Survivor* s : p)
    if (!carrier && s->Bag()) carrier = s;
  ASSERT_NE(carrier, nullptr);
  carrier->Data().IsInfector = false;
  for (KT_Object* o : std::vector<KT_Object*>(carrier->GetBagObject())) carrier->ForfeitObject(o);
  carrier->SpawnObject(ObjectType::Weapon, {0, 0});
  ASSERT_EQ(carrier->GetBagObject().size(), 2u);
  KT_Survivor* infected = p[0] == carrier ? p[1] : p[0];
  infected->Data().IsInfector = true;
  Admit(carrier);
  Admit(infected);
  const int money = game->Money();
  base->EndDay();
  int count = 0;
  EXPECT_EQ(Row(SettlementType::ContrabandMissed, &count), -200);
  EXPECT_EQ(count, 2);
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
  EXPECT_EQ(base->BlockSurvivorCount(), 0);
  days->SetDay(9);
  ASSERT_TRUE(days->IsEvacuationDay());
  base->EndDay();
  EXPECT_EQ(Row(SettlementType::EvacuationCorrectsorted), 1500);
  EXPECT_EQ(Row(SettlementType::EvacuationIncorrectsorted), -250);
  EXPECT_EQ(Row(SettlementType::EvacuationNorule), 1500);
  EXPECT_EQ(base->TodayEvacuationCount(), 2);
  EXPECT_TRUE(base->RedTruckSurvivors().empty() && base->BlueTruckSurvivors().empty());
}

}  // namespace

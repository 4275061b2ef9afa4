// The base's buildings: unlocking and upgrading through the ledger (and refusing without the
// money), per-level values, drop areas counting the right goods, shelves filling their places,
// supplies bought on the base tab, automatic restocking, one-time upgrades, and their records.
#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "base/BaseManager.h"
#include "base/KT_BaseArea.h"
#include "base/KT_Clinic.h"
#include "base/KT_DiningRoom.h"
#include "base/KT_Generator.h"
#include "base/KT_GoodsCart.h"
#include "base/KT_GoodsShelves.h"
#include "base/KT_SupplyItem.h"
#include "base/KT_Tents.h"
#include "core/GameEvents.h"
#include "core_fixture.h"
#include "platform/scene/prefab.h"
#include "platform/text/json.h"
#include "platform/ui/canvas.h"
#include "platform/ui/rect_transform.h"
#include "platform/ui/widgets/button.h"
#include "survivors_fixture.h"
#include "ui/base/KT_GoodsShelveButton.h"
#include "ui/base/KT_TabletBasePanel.h"

namespace {

using KT::SettlementType;
using KT::SupplyItemType;
using survivors_test::SetField;

// Notices shown, and the ledger rows a test cares about.
class Buildings : public core_test::CoreUnitScene {
 protected:
  // The notice handler goes in once the fixture's scene is up, and the day's ledger is reset last,
  // so the row counts and sums in each test start from nothing.
  void SetUp() override {
    CoreUnitScene::SetUp();
    m_notice = KT::GameEvents::Get().Notice.Subscribe([this](const std::string& text, float) { notices.push_back(text); });
    game->ResetDay();
  }
  // The handler captures this fixture, and the event hub is reached through a global Get(). It has
  // to be unsubscribed while the fixture still exists, or a later notice would write into a dead
  // vector.
  void TearDown() override {
    KT::GameEvents::Get().Notice.Unsubscribe(m_notice);
    CoreUnitScene::TearDown();
  }

  template <class T>
  T* Building(const char* key, int unlock, std::vector<int> upgrade) {
    // Prices are written straight into the component's fields by name, and a name that doesn't
    // match fails the test here. The upgrade list has one entry per level, each the price of
    // leaving that level: {1000, 2000, 0} means 1000 from level 0 to 1, 2000 from 1 to 2, and a
    // last entry that is not charged. Load is left to the caller, since whether the building
    // starts locked is part of what some tests check.
    T* b = Add<T>(key);
    EXPECT_TRUE(SetField(b, "m_SaveKey", std::string(key)));
    EXPECT_TRUE(SetField(b, "m_UnlockMoney", unlock));
    EXPECT_TRUE(SetField(b, "m_UpgradeMoney", std::move(upgrade)));
    return b;
  }
  KT::KT_BaseArea* Area(const char* key, KT::BaseAreaType type) {
    auto* a = Add<KT::KT_BaseArea>(key);
    EXPECT_TRUE(SetField(a, "m_SaveKey", std::string(key)));
    EXPECT_TRUE(SetField(a, "m_BaseAreaType", type));
    return a;
  }
  // A supply item lying loose (no body: the tests move it by hand).
  KT::KT_SupplyItem* Item(SupplyItemType type) {
    // The object is named "Item", while goods made from prefabs carry names such as
    // "SupplyProvision". Tests that count spawned goods by name therefore leave these out.
    auto* item = Add<KT::KT_SupplyItem>("Item");
    EXPECT_TRUE(SetField(item, "m_SupplyItemType", type));
    return item;
  }
  const KT::DailySettlement& Row(SettlementType t) { return game->dailySettlements().at(t); }
  bool NotEnoughMoneyShown() const {
    // Compares with the localized text instead of a literal, so the check holds whatever language
    // is active. It looks through every notice kept since the last clear, so a test expecting a
    // second refusal must empty the list first.
    const std::string text = KT::KT_GameHelper::GetLocalizedText("NOT_ENOUGH_MONEY");
    for (const std::string& n : notices)
      if (n == text) return true;
    return false;
  }

  std::vector<std::string> notices;

 private:
  bg::EventToken m_notice;
};

TEST_F(Buildings, UnlockingAndUpgradingPayThroughTheLedgerUpToTheTopLevel) {
  auto* clinic = Building<KT::KT_Clinic>("Clinic", 1500, {1000, 2000, 0});
  std::vector<int> levels;
  int unlocked = 0, upgraded = 0;
  // Subscribed before Load on purpose: the list checked at the end begins with the unlock's level
  // 0, which shows that loading a locked building raises no level change.
  clinic->LevelChange.Subscribe([&](int l) { levels.push_back(l); });
  clinic->UnlockEvent.Subscribe([&] { ++unlocked; });
  clinic->UpgradeEvent.Subscribe([&] { ++upgraded; });
  clinic->Load();  // no record: a new game keeps a priced building locked
  EXPECT_FALSE(clinic->IsUnlock());
  game->SetMoney(5000);

  clinic->TryUnlock();
  EXPECT_TRUE(clinic->IsUnlock());
  EXPECT_EQ(clinic->CurrentLevel(), 0);
  // 5000 less the unlock price of 1500.
  EXPECT_EQ(game->Money(), 3500);
  EXPECT_EQ(Row(SettlementType::BuildingsBuy).Count, 1);
  EXPECT_EQ(Row(SettlementType::BuildingsBuy).Money, -1500);
  clinic->TryUnlock();  // already built: nothing, and nothing said
  EXPECT_EQ(game->Money(), 3500);

  clinic->TryUpgrade();
  clinic->TryUpgrade();
  EXPECT_EQ(clinic->CurrentLevel(), 2);
  EXPECT_TRUE(clinic->IsMaxLevel());
  // 3500 less 1000 and 2000: each upgrade is charged at the price of the level being left.
  EXPECT_EQ(game->Money(), 500);
  clinic->TryUpgrade();  // the top level's price is never charged
  EXPECT_EQ(clinic->CurrentLevel(), 2);
  EXPECT_EQ(game->Money(), 500);
  // One unlock and two upgrades share a single ledger row: 3 purchases, and -(1500 + 1000 + 2000)
  // = -4500. The repeated unlock and the upgrade past the top leave no trace in it.
  EXPECT_EQ(Row(SettlementType::BuildingsBuy).Count, 3);
  EXPECT_EQ(Row(SettlementType::BuildingsBuy).Money, -4500);
  EXPECT_EQ(levels, (std::vector<int>{0, 1, 2}));
  EXPECT_EQ(unlocked, 1);
  EXPECT_EQ(upgraded, 2);
  // Trying to build twice or to go past the top level is ignored silently; neither counts as a
  // lack of money.
  EXPECT_TRUE(notices.empty());
}

TEST_F(Buildings, WithoutTheMoneyTheNoticeShowsAndNothingChanges) {
  auto* clinic = Building<KT::KT_Clinic>("Clinic", 1500, {1000, 0});
  // An unlock price of 0 makes the dining room stand open after Load, so its TryUpgrade below gets
  // as far as the price check.
  auto* dining = Building<KT::KT_DiningRoom>("DiningRoom", 0, {1200, 0});
  clinic->Load();
  dining->Load();
  // One short of the price, to pin the boundary; the same is done with 1199 against 1200 below.
  game->SetMoney(1499);
  clinic->TryUnlock();
  EXPECT_FALSE(clinic->IsUnlock());
  EXPECT_TRUE(NotEnoughMoneyShown());
  // Without this the clinic's notice would satisfy the second check even if the dining room said
  // nothing.
  notices.clear();
  game->SetMoney(1199);
  dining->TryUpgrade();
  EXPECT_EQ(dining->CurrentLevel(), 0);
  EXPECT_TRUE(NotEnoughMoneyShown());
  EXPECT_EQ(game->Money(), 1199);
  EXPECT_EQ(Row(SettlementType::BuildingsBuy).Count, 0);
}

TEST_F(Buildings, AFreeBuildingStandsAtLevelZeroAndBooksNothingEvenInDebt) {
  auto* dining = Building<KT::KT_DiningRoom>("DiningRoom", 0, {1200, 0});
  // The debt is in place before Load, so a free building that went through the ordinary money
  // check would show up here as locked or with a notice.
  game->SetMoney(-300);
  dining->Load();
  EXPECT_TRUE(dining->IsUnlock());
  EXPECT_EQ(dining->CurrentLevel(), 0);
  EXPECT_EQ(Row(SettlementType::BuildingsBuy).Count, 0);
  EXPECT_TRUE(notices.empty());
}

TEST_F(Buildings, PerLevelValuesFollowTheLevelAndOnlyUnlockedGeneratorsCount) {
  auto* gen = Building<KT::KT_Generator>("Generator", 500, {100, 100, 0});
  // One value per level, read at the current level: 10, 20 and 30 for levels 0, 1 and 2.
  gen->EnergySupply = {10, 20, 30};
  // The base adds up the generators in this list, so the component has to be registered here
  // before GetEnergySupply can see it.
  ASSERT_TRUE(SetField(base, "m_Generators", std::vector<bg::Ref<KT::KT_Generator>>{bg::Ref<KT::KT_Generator>(gen)}));
  gen->Load();
  EXPECT_EQ(gen->CuttentEnergy(), 10);  // locked: the first level's
  // The generator itself reports 10 while locked, but the base's sum leaves it out. The two
  // figures answer different questions and must not be swapped.
  EXPECT_EQ(base->GetEnergySupply(), 0);
  game->SetMoney(10000);
  gen->TryUnlock();
  // Unlocking gives level 0 and the upgrade level 1, hence 20 from both the generator and the
  // base.
  gen->TryUpgrade();
  EXPECT_EQ(gen->CuttentEnergy(), 20);
  EXPECT_EQ(base->GetEnergySupply(), 20);
  EXPECT_EQ(gen->GetPropertyValue(), (std::vector<int>{20}));
}

TEST_F(Buildings, ADropAreaCountsOnlyItsOwnGoodsAsTheBuildingsStock) {
  auto* area = Area("DiningArea", KT::BaseAreaType::DiningRoom);
  auto* dining = Building<KT::KT_DiningRoom>("DiningRoom", 0, {0});
  // The area is assigned before Awake is called by hand, so the wiring between building and area
  // has something to work on.
  ASSERT_TRUE(SetField(dining, "m_SupplyArea", bg::Ref<KT::KT_BaseArea>(area)));
  dining->Awake();  // wired as when created in a scene
  dining->Load();
  ASSERT_TRUE(SetField(base, "m_DiningRooms", std::vector<bg::Ref<KT::KT_DiningRoom>>{bg::Ref<KT::KT_DiningRoom>(dining)}));

  KT::KT_SupplyItem* medkit = Item(SupplyItemType::Medkits);
  area->TryAddSupplyItem(medkit);
  // The medkit was offered to the area as well, but a dining room's area takes no notice of goods
  // of another kind.
  EXPECT_EQ(dining->CurrentProvision(), 0);
  KT::KT_SupplyItem* food = Item(SupplyItemType::Provision);
  area->TryAddSupplyItem(food);
  area->TryAddSupplyItem(food);  // once only
  EXPECT_EQ(dining->CurrentProvision(), 1);
  EXPECT_EQ(base->DiningRoomProvision(), 1);
  area->TryRemoveSupplyItem(food);
  EXPECT_EQ(dining->CurrentProvision(), 0);

  for (int i = 0; i < 3; ++i) area->TryAddSupplyItem(Item(SupplyItemType::Provision));
  // Three portions less two leaves one. Using supplies also takes the items out of the area, so
  // the building's stock and the area's count stay equal.
  dining->UseSupply(2);
  EXPECT_EQ(dining->CurrentProvision(), 1);
  EXPECT_EQ(area->Count(), 1);
}

TEST_F(Buildings, ASavedDropAreaComesBackAsItsNumberOfNewItemsDroppedInTurn) {
  // Prefabs are looked up under the content root, so it has to be set before the first
  // Prefabs::Get.
  bg::SceneManager::SetContentRoot(std::string(BG_SOURCE_DIR) + "/content");
  ASSERT_TRUE(SetField(base, "m_SupplyPre", std::vector<bg::PrefabRef>{bg::Prefabs::Get("SupplyProvision"),
                                                                      bg::Prefabs::Get("SupplyMedkit"),
                                                                      bg::Prefabs::Get("SupplyFuel")}));
  auto* area = Area("DiningArea", KT::BaseAreaType::DiningRoom);
  auto* dining = Building<KT::KT_DiningRoom>("DiningRoom", 0, {0});
  ASSERT_TRUE(SetField(dining, "m_SupplyArea", bg::Ref<KT::KT_BaseArea>(area)));
  dining->Awake();
  dining->Load();
  for (int i = 0; i < 5; ++i) area->TryAddSupplyItem(Item(SupplyItemType::Provision));
  // Saving the building also writes its drop area's record: the area's own Save is not called
  // here, yet both records are read back below, each under its own key.
  dining->Save();
  const auto record = bg::FromJsonText<KT::KT_BaseArea::BaseAreaData>(game->GetSaveData("DiningArea"));
  ASSERT_TRUE(record);
  EXPECT_EQ(record->SupplyItemCount, 5);
  EXPECT_EQ(record->SupplyItemType, SupplyItemType::Provision);
  const auto building = bg::FromJsonText<KT::KT_Base::BaseData>(game->GetSaveData("DiningRoom"));
  ASSERT_TRUE(building);
  EXPECT_TRUE(building->IsUnlock);

  // A second area with the same save key reads the record just written. It stands in for the area
  // of a freshly loaded game.
  auto* again = Area("DiningArea", KT::BaseAreaType::DiningRoom);
  again->Load();
  auto count = [] {
    int n = 0;
    // Matches the prefab's name, so the five hand-made items still in the scene are not counted,
    // nor are objects already marked for destruction.
    for (auto& go : bg::World::Get().objects())
      if (!go->destroyRequested() && go->GetComponent<KT::KT_SupplyItem>() && go->name == "SupplyProvision") ++n;
    return n;
  };
  Frames(1);
  EXPECT_EQ(count(), 1);
  Seconds(0.5f);
  // Drops fall at about 0, 0.2 and 0.4 s, which makes three by half a second. The remaining two
  // come at 0.6 and 0.8 s, and a further second of play shows that the count stops at the saved
  // five.
  EXPECT_EQ(count(), 3);  // one every 0.2 s
  Seconds(1.0f);
  EXPECT_EQ(count(), 5);
}

// A shelf with twelve places and a capacity of five.
class Shelves : public Buildings {
 protected:
  KT::KT_GoodsShelves* Shelf(const char* key, SupplyItemType type) {
    bg::SceneManager::SetContentRoot(std::string(BG_SOURCE_DIR) + "/content");
    auto* s = Building<KT::KT_GoodsShelves>(key, 0, {0});
    // A shelf keeps two records: the building's under its own key and the number of goods under
    // this second one. They need different keys or one would overwrite the other.
    EXPECT_TRUE(SetField(s, "m_GoodsSaveKey", std::string(key) + "Goods"));
    EXPECT_TRUE(SetField(s, "m_SupplyItemType", type));
    EXPECT_TRUE(SetField(s, "m_SupplyPre", bg::Prefabs::Get(type == SupplyItemType::Provision ? "SupplyProvision"
                                                             : type == SupplyItemType::Fuel ? "SupplyFuel"
                                                                                            : "SupplyMedkit")));
    EXPECT_TRUE(SetField(s, "m_MaxGoodsCount", std::vector<int>{5}));
    // The {0} is filled in by GetDescKey according to how full the shelf is, giving
    // BASE_SHELVES_GOOD or BASE_SHELVES_BAD.
    EXPECT_TRUE(SetField(s, "m_BuildDesc", std::string("BASE_SHELVES_{0}")));
    std::vector<bg::Ref<bg::Transform>> places;
    for (int i = 0; i < 12; ++i) {
      bg::GameObject* p = bg::GameObject::Create(std::string(key) + " place " + std::to_string(i));
      // Place i stands at x = i, so a test can tell from an item's x which place it was given.
      p->transform()->SetPosition({static_cast<float>(i), 1, -14});
      places.emplace_back(p->transform());
    }
    EXPECT_TRUE(SetField(s, "m_GoodsSpawns", places));
    // Load comes after every field is set. With an unlock price of 0 it leaves the shelf standing
    // and ready for goods.
    s->Load();
    return s;
  }
};

TEST_F(Shelves, FillingAShelfUsesThePlacesInOrderAndSaysTheNewCount) {
  KT::KT_GoodsShelves* shelf = Shelf("ProvisionShelves", SupplyItemType::Provision);
  std::vector<std::pair<int, int>> counts;
  shelf->UpdateCount.Subscribe([&](int c, int m) { counts.emplace_back(c, m); });
  // The argument is the total the shelf should hold, not a number to add: 2 followed by 5 ends at
  // 5, not 7.
  shelf->CreateGoods(2);
  EXPECT_EQ(shelf->GetDescKey(), "BASE_SHELVES_GOOD");
  shelf->CreateGoods(5);
  EXPECT_EQ(shelf->CurrentCount(), 5);
  EXPECT_EQ(counts.back(), std::make_pair(5, 5));
  int placed = 0;
  for (auto& go : bg::World::Get().objects())
    if (go->name == "SupplyProvision" && !go->destroyRequested()) {
      const float x = go->transform()->position().x;
      // Five goods belong on places 0 to 4, so an x above 4.5 would mean that a place was skipped.
      EXPECT_LT(x, 4.5f) << "goods go on the first places only";
      ++placed;
    }
  EXPECT_EQ(placed, 5);
  const size_t raised = counts.size();
  shelf->CreateGoods(2);  // already holds more: nothing happens, nothing is raised
  EXPECT_EQ(counts.size(), raised);
  // The same shelf gave GOOD at 2 of 5 and gives BAD now that it is full at 5 of 5.
  EXPECT_EQ(shelf->GetDescKey(), "BASE_SHELVES_BAD");

  shelf->Save();
  const auto record = bg::FromJsonText<KT::KT_GoodsShelves::GoodsShelvesData>(game->GetSaveData("ProvisionShelvesGoods"));
  ASSERT_TRUE(record);
  EXPECT_EQ(record->Count, 5);
}

TEST_F(Shelves, WithAutoSupplyAfterDayThreeTheGoodsGoStraightToTheDropArea) {
  KT::KT_GoodsShelves* shelf = Shelf("FuelShelves", SupplyItemType::Fuel);
  auto* area = Area("GeneratorArea", KT::BaseAreaType::Generator);
  area->transform()->SetPosition({30, 0, 4});
  ASSERT_TRUE(SetField(shelf, "m_BaseArea", bg::Ref<KT::KT_BaseArea>(area)));
  shelf->CreateGoods(2);  // on the shelf while the switch is off
  KT::KT_GameHelper::SetAutoSupplyOn(true);
  // Both conditions are needed for the direct route: the switch on, and a day later than the
  // third.
  day->SetDay(4);
  // Again a total: two goods already exist, so three are made.
  shelf->CreateGoods(5);
  // Time for the goods to travel, since they do not reach the area in the same frame.
  Seconds(3.0f);
  int nearArea = 0;
  // The nearest shelf place, at x 11 and z -14, is about 26 units from the area, so goods left on
  // the shelf cannot fall inside this 2.5 radius.
  for (auto& go : bg::World::Get().objects())
    if (go->name == "SupplyFuel" && !go->destroyRequested() && glm::distance(go->transform()->position(), glm::vec3(30, 0, 4)) < 2.5f)
      ++nearArea;
  // The two on the shelf moved over, and the three more the order asked for were made there.
  EXPECT_EQ(nearArea, 5);
  // The switch is a game-wide setting and not part of this fixture, so it is put back for the
  // tests that follow. The checks above it are EXPECTs, which let the test run on to this line
  // even when they fail.
  KT::KT_GameHelper::SetAutoSupplyOn(false);
}

// The base tab's order form on a page of its own.
class BaseTab : public Shelves {
 protected:
  void SetUp() override {
    Shelves::SetUp();
    provision = Shelf("ProvisionShelves", SupplyItemType::Provision);
    medkits = Shelf("MedkitsShelves", SupplyItemType::Medkits);
    fuel = Shelf("FuelShelves", SupplyItemType::Fuel);
    // The tab is given no shelves of its own, so the base must know all three before Build makes
    // the tiles.
    ASSERT_TRUE(SetField(base, "m_ProvisionShelves", bg::Ref<KT::KT_GoodsShelves>(provision)));
    ASSERT_TRUE(SetField(base, "m_MedkitsShelves", bg::Ref<KT::KT_GoodsShelves>(medkits)));
    ASSERT_TRUE(SetField(base, "m_FuelShelves", bg::Ref<KT::KT_GoodsShelves>(fuel)));
    bg::GameObject* canvas = bg::GameObject::Create("Canvas");
    canvas->AddComponent<bg::Canvas>();
    bg::GameObject* page = bg::GameObject::Create("Page", canvas->transform());
    bg::RectTransform* rect = page->AddComponent<bg::RectTransform>();
    rect->Stretch();
    tab = Add<KT::KT_TabletBasePanel>("BaseTab");
    tab->Build(rect);
  }
  // Presses plus on a shelf tile n times.
  void Order(KT::KT_GoodsShelveButton* tile, int n) {
    for (int i = 0; i < n; ++i) Plus(tile);
  }
  static void Plus(KT::KT_GoodsShelveButton* tile) {
    // The button is found by the ending of its object's name and pressed through Click, so the
    // tile's real handler runs, with its limit on the order. Renaming the child object in the tile
    // breaks this helper.
    bg::Transform* plus = nullptr;
    for (bg::Transform* c : tile->transform()->children())
      if (c->gameObject()->name.ends_with(" Plus")) plus = c;
    ASSERT_NE(plus, nullptr);
    plus->gameObject()->GetComponent<bg::Button>()->Click();
  }
  KT::KT_GoodsShelves *provision = nullptr, *medkits = nullptr, *fuel = nullptr;
  KT::KT_TabletBasePanel* tab = nullptr;
};

TEST_F(BaseTab, AnOrderIsPricedPaidThroughTheLedgerAndFillsTheShelves) {
  KT::KT_GoodsShelveButton* foodTile = tab->ProvisionBtn();
  ASSERT_NE(foodTile, nullptr);
  // Food is ordered through its tile, while medkits and fuel are set directly on the tab; the
  // price has to cover both routes.
  Order(foodTile, 2);
  tab->SetBuyCount(SupplyItemType::Medkits, 1);
  tab->SetBuyCount(SupplyItemType::Fuel, 3);
  // 2 food at 80, 1 medkit at 200 and 3 fuel at 60: 160 + 200 + 180 = 540.
  EXPECT_EQ(tab->Price(), 540);

  game->SetMoney(500);
  tab->BuySupply();
  // An order is paid in full or refused whole: with 500 nothing is delivered, not even the part
  // that could be afforded.
  EXPECT_TRUE(NotEnoughMoneyShown());
  EXPECT_EQ(provision->CurrentCount(), 0);
  EXPECT_EQ(game->Money(), 500);

  // Exactly the price is enough, and the money may go down to 0.
  game->SetMoney(540);
  tab->BuySupply();
  EXPECT_EQ(game->Money(), 0);
  // The row counts units and not orders: 2 + 1 + 3 = 6.
  EXPECT_EQ(Row(SettlementType::ResourcesCost).Count, 6);
  EXPECT_EQ(Row(SettlementType::ResourcesCost).Money, -540);
  EXPECT_EQ(provision->CurrentCount(), 2);
  EXPECT_EQ(medkits->CurrentCount(), 1);
  EXPECT_EQ(fuel->CurrentCount(), 3);
  // Every tile's order went back to 0 with the purchase (the tiles tell the tab).
  EXPECT_EQ(foodTile->ReadyBuy(), 0);
  EXPECT_EQ(tab->FuelBtn()->ReadyBuy(), 0);
  // These two counts were set on the tab without their tiles, so they are cleared the same way.
  // Food is not cleared here, so the price of 0 also shows that its tile's reset reached the tab.
  tab->SetBuyCount(SupplyItemType::Medkits, 0);
  tab->SetBuyCount(SupplyItemType::Fuel, 0);
  EXPECT_EQ(tab->Price(), 0);

  // An empty order costs nothing and needs no money beyond zero.
  tab->BuySupply();
  EXPECT_EQ(Row(SettlementType::ResourcesCost).Count, 6);
}

TEST_F(BaseTab, PlusNeverOrdersMoreThanTheFreeRoomOnTheShelf) {
  // Three of the five places' worth of capacity is taken, which leaves room for two. The last
  // three of the five presses below change nothing, and the price stays at 2 × 80 = 160.
  provision->CreateGoods(3);
  KT::KT_GoodsShelveButton* foodTile = tab->ProvisionBtn();
  for (int i = 0; i < 5; ++i) Plus(foodTile);
  EXPECT_EQ(foodTile->ReadyBuy(), 2);
  EXPECT_EQ(tab->Price(), 160);
}

TEST_F(Buildings, AutoSupplyOrdersWhatTomorrowLacksAndChargesItAtOnce) {
  bg::SceneManager::SetContentRoot(std::string(BG_SOURCE_DIR) + "/content");
  auto* dining = Building<KT::KT_DiningRoom>("DiningRoom", 0, {0});
  dining->Load();
  ASSERT_TRUE(SetField(base, "m_DiningRooms", std::vector<bg::Ref<KT::KT_DiningRoom>>{bg::Ref<KT::KT_DiningRoom>(dining)}));
  auto* shelf = Add<KT::KT_GoodsShelves>("ProvisionShelves");
  ASSERT_TRUE(SetField(shelf, "m_SaveKey", std::string("ProvisionShelves")));
  ASSERT_TRUE(SetField(shelf, "m_GoodsSaveKey", std::string("ProvisionShelvesGoods")));
  ASSERT_TRUE(SetField(shelf, "m_SupplyPre", bg::Prefabs::Get("SupplyProvision")));
  // The capacity of 12 is well above the three needed, so it is the demand that decides the order
  // and not the room on the shelf.
  ASSERT_TRUE(SetField(shelf, "m_MaxGoodsCount", std::vector<int>{12}));
  std::vector<bg::Ref<bg::Transform>> places;
  for (int i = 0; i < 12; ++i) places.emplace_back(bg::GameObject::Create("place")->transform());
  ASSERT_TRUE(SetField(shelf, "m_GoodsSpawns", places));
  shelf->Load();
  ASSERT_TRUE(SetField(base, "m_ProvisionShelves", bg::Ref<KT::KT_GoodsShelves>(shelf)));
  // Each survivor in the block counts as one portion of demand.
  for (int i = 0; i < 3; ++i) base->AddBlockSurvivor(Add<KT::KT_Survivor>("BlockSurvivor"));
  shelf->CreateGoods(1);
  // With no money at all, the purchase below can go through only if restocking skips the check
  // that an order by hand makes.
  game->SetMoney(0);

  base->AutoSupplyItem();
  // Three mouths, nothing in the dining room, one on the shelf: two more are bought.
  EXPECT_EQ(shelf->CurrentCount(), 3);
  EXPECT_EQ(Row(SettlementType::ResourcesCost).Count, 2);
  // Two portions at 80 take the balance from 0 to -160: automatic restocking may put the player in
  // debt.
  EXPECT_EQ(game->Money(), -160);
}

TEST_F(Buildings, AnUpgradeIsBoughtOnceWithTheMoneyAndComesBackFromItsRecord) {
  ASSERT_NE(upgrade, nullptr);
  ASSERT_TRUE(SetField(upgrade, "m_UpgradePrice", 3000));
  int fired = 0;
  // Subscribed before anything is bought, so the count at the end covers both the purchase and the
  // load.
  upgrade->UpgradeEvent.Subscribe([&] { ++fired; });
  game->SetMoney(2999);
  upgrade->TryUpgrade();
  EXPECT_FALSE(upgrade->IsUpgrade());
  EXPECT_TRUE(NotEnoughMoneyShown());
  game->SetMoney(3000);
  upgrade->TryUpgrade();
  EXPECT_TRUE(upgrade->IsUpgrade());
  EXPECT_EQ(game->Money(), 0);
  EXPECT_EQ(Row(SettlementType::BuildingsUpgraded).Money, -3000);
  upgrade->Save();
  // Compared as exact text, so renaming the field or changing how it is written fails here; either
  // would change the save format.
  EXPECT_EQ(game->GetSaveData(upgrade->SaveKey()), "{\"IsUpgrade\":true}");
  // Clears the flag in memory, so the true seen after Load can only have come from the record.
  // Clearing it does not raise the event, which is why the count below is 2.
  upgrade->SetIsUpgrade(false);
  upgrade->Load();
  EXPECT_TRUE(upgrade->IsUpgrade());
  EXPECT_EQ(fired, 2);  // bought, and loaded bought
}

// Over one day with purchases of every kind: what the money did is what the ledger says.
TEST_F(BaseTab, OverADayWithPurchasesTheMoneyMovesExactlyByTheLedgersIncomeLessItsCosts) {
  auto* clinic = Building<KT::KT_Clinic>("Clinic", 1500, {1000, 0});
  clinic->Load();
  ASSERT_TRUE(SetField(upgrade, "m_UpgradePrice", 1200));
  game->SetMoney(10000);
  // The ledger is emptied after the starting money is set, so its rows cover just the movements
  // from here on.
  game->ResetDay();
  const int before = game->Money();

  game->GiveMoney(SettlementType::MoveToBlock, KT::KT_GameHelper::Daily_MoveToBlock, 1);
  clinic->TryUnlock();
  clinic->TryUpgrade();
  Plus(tab->ProvisionBtn());
  Plus(tab->ProvisionBtn());
  Plus(tab->FuelBtn());
  tab->BuySupply();
  upgrade->TryUpgrade();
  game->GiveMoney(SettlementType::LiquidationReward, KT::KT_GameHelper::Daily_LiquidationReward, 1);

  int income = 0, cost = 0;
  for (const KT::DailySettlement& row : game->GetIncome()) income += row.Money;
  // Cost rows hold negative amounts, so subtracting them gives a positive total.
  for (const KT::DailySettlement& row : game->GetCost()) cost -= row.Money;
  EXPECT_EQ(income, 350 + 900);
  EXPECT_EQ(cost, 1500 + 1000 + 2 * 80 + 60 + 1200);
  // Income is 1250 and cost 1500 + 1000 + 160 + 60 + 1200 = 3920, so 10000 ends at 7330. Money
  // that moved without a ledger row, or a row without its money, would break this equality.
  EXPECT_EQ(game->Money(), before + income - cost);
}

// Day 3's guide holds the cart and the loose goods back until their steps; other days only a driven
// cart is refused.
TEST_F(Buildings, OnDayThreeTheCartAndLooseGoodsWaitForTheirGuidedSteps) {
  auto* cart = Add<KT::KT_GoodsCart>("GoodsCart");
  KT::KT_SupplyItem* item = Item(SupplyItemType::Fuel);
  struct Case {
    int day, step;
    bool cart, item;
  };
  // The steps sit on both sides of each change on day 3: the cart opens between 5 and 6, the loose
  // goods between 8 and 9. Days 2 and 4 at step 0 show that the step has no such effect on other
  // days.
  const Case cases[] = {{3, 5, false, false}, {3, 6, true, false}, {3, 8, true, false},
                        {3, 9, true, true},   {4, 0, true, true},  {2, 0, true, true}};
  for (const Case& c : cases) {
    day->SetDay(c.day);
    day->SetDayStep(c.step);
    EXPECT_EQ(cart->CanInteract(), c.cart) << "day " << c.day << " step " << c.step;
    EXPECT_EQ(item->CanInteract(), c.item) << "day " << c.day << " step " << c.step;
  }
  // Day 4 rules out the guide, so the refusal below can come only from the cart being driven.
  day->SetDay(4);
  cart->InCart = true;
  EXPECT_FALSE(cart->CanInteract()) << "nobody gets into a driven cart";
}

TEST_F(Buildings, UnloadingAMixedLoadAtTheClinicDropsOnlyTheMedkits) {
  day->SetDay(4);
  auto* cart = Add<KT::KT_GoodsCart>("GoodsCart");
  auto* area = Area("ClinicArea", KT::BaseAreaType::Clinic);
  area->transform()->SetPosition({20, 0, -20});
  // Medkits and other goods alternate, so unloading that just took the first items or the last
  // ones would be caught.
  std::vector<KT::KT_SupplyItem*> load = {Item(SupplyItemType::Medkits), Item(SupplyItemType::Provision),
                                          Item(SupplyItemType::Medkits), Item(SupplyItemType::Fuel)};
  for (KT::KT_SupplyItem* i : load) cart->AddSupply(i);
  cart->AddSupply(load[0]);  // once only
  // Four, not five: adding an item that is already on the cart does nothing.
  EXPECT_EQ(cart->LoadCount(), 4);
  cart->Unload(area);
  // Lets the flight to the area finish before distances are measured.
  Seconds(2.0f);
  for (KT::KT_SupplyItem* i : load) {
    const bool medkit = i->GetSupplyItemType() == SupplyItemType::Medkits;
    const float away = glm::distance(i->transform()->position(), area->transform()->position());
    // One comparison checks both directions: a medkit must have landed within 2 units of the area,
    // and any other item must not have.
    EXPECT_EQ(away < 2.0f, medkit) << "only medkits fly to the clinic's area";
  }
}

}  // namespace
